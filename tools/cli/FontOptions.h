#pragma once
// The font options that fontlib, fontlib-preview and download share, and the generation they
// run: the library as the font output dialog makes it, with progress on standard error.
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "fontlib/FontGeneration.h"
#include "fontlib/FontLibrary.h"
#include "fontlib/FontTask.h"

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

// Runs the dialog's checks and the generation on a loop; fails (exit 1) with the dialog's message
// or the reason a text is refused. Says on standard error which face is used.
void generateLibrary(const FontOptions& o, FontLibraries& libs);

// Ctrl-C asks the running task to stop (a second one ends the program): installed while a task runs.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  static bool requested();
};

}  // namespace mq::cli
