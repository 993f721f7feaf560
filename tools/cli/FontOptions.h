#pragma once
// The font options that fontlib, fontlib-preview and download share, and the generation they
// run: the library as the font output dialog makes it, with progress on standard error.
#include <functional>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/Message.h"
#include "fontlib/FontGeneration.h"
#include "fontlib/FontLibrary.h"
#include "fontlib/FontTask.h"
#include "platform/EventLoop.h"

namespace mq::cli {

struct FontOptions {
  std::string chinese;  // UTF-8; used when given
  bool english = false;
  bool matrix = false;
  std::string face = "宋体";
  bool bold = false, italic = false, underline = false;
  CLI::Option* chineseOption = nullptr;

  void add(CLI::App* sub);
  CharType type() const;
};

// Writes status texts to standard error as they come: the progress texts rewrite one line on a
// terminal and show every tenth step otherwise.
class StderrProgress : public FontTaskObserver {
 public:
  void status(std::string_view gbkText) override;
  void progress(const FontProgress& p) override;
  void finished(const FontTaskResult& r) override;
  void endLine();
  const FontTaskResult& result() const { return result_; }
  bool ended() const { return ended_; }

 private:
  bool tty_ = false, open_ = false, ended_ = false, checked_ = false;
  std::string pending_;
  FontTaskResult result_;
};

// Standard-error progress that ends the loop when the task has finished.
class TaskProgress : public StderrProgress {
 public:
  explicit TaskProgress(EventLoop& loop) : loop_(loop) {}
  void finished(const FontTaskResult& r) override;

 private:
  EventLoop& loop_;
};

// Runs the loop until the task has finished (at once when it already has). The first Ctrl-C
// prints `note` and calls `cancel`; a second one ends the program.
void runTask(PollEventLoop& loop, TaskProgress& progress, const std::function<void()>& cancel, Msg note);

// Runs the dialog's checks and the generation on a loop; fails (exit 1) with the dialog's message
// or the reason a text is refused. Says on standard error which face is used.
void generateLibrary(const FontOptions& o, FontLibraries& libs);

}  // namespace mq::cli
