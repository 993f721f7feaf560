#include "tools/cli/FontOptions.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "editor/dialogs/FontOutputDialog.h"
#include "platform/EventLoop.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "tools/cli/Cli.h"

namespace mq::cli {
namespace {

std::atomic<bool> interrupted{false};

void onInterrupt(int) {
  interrupted.store(true);
  std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the program
}

// A progress text of the Part's kind ends in "%<n>".
bool isProgressText(std::string_view utf8) {
  return utf8.find("中：%") != std::string_view::npos || utf8.find("字库：%") != std::string_view::npos;
}

// The code point at a byte offset of a UTF-8 text and its position (1-based, in characters).
std::pair<int, std::string> characterAt(const std::string& utf8, std::size_t offset) {
  int position = 1;
  for (std::size_t i = 0; i < offset && i < utf8.size(); ++i)
    if ((static_cast<uint8_t>(utf8[i]) & 0xC0) != 0x80) ++position;
  std::size_t end = offset + 1;
  while (end < utf8.size() && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) ++end;
  return {position, utf8.substr(offset, end - offset)};
}

}  // namespace

void FontOptions::add(CLI::App* sub) {
  chineseOption = sub->add_option("--chinese", chinese, "make the Chinese library of exactly 100 double-byte characters");
  auto* e = sub->add_flag("--english", english, "make the English library of the 95 characters 0x20 .. 0x7E (the default)");
  auto* m = sub->add_flag("--matrix", matrix, "dot-matrix characters: the Chinese library of the default character list");
  chineseOption->excludes(e)->excludes(m);
  e->excludes(m);
  sub->add_option("--face", face, "the face to draw with (default 宋体)");
  sub->add_flag("--bold", bold, "weight 700");
  sub->add_flag("--italic", italic, "italic");
  sub->add_flag("--underline", underline, "underlined");
}

CharType FontOptions::type() const {
  if (chineseOption && chineseOption->count() > 0) return CharType::Chinese;
  if (matrix) return CharType::Matrix;
  return CharType::English;
}

void StderrProgress::status(std::string_view gbkText) {
  if (!checked_) {
    tty_ = ::isatty(STDERR_FILENO) == 1;
    checked_ = true;
  }
  std::string text = gbkToUtf8Lossy(gbkText);
  if (isProgressText(text)) {
    if (tty_) {
      std::fprintf(stderr, "\r%s\033[K", text.c_str());
      open_ = true;
    } else {
      pending_ = text;  // shown by the progress that follows, every tenth of the way
    }
    return;
  }
  endLine();
  std::fprintf(stderr, "%s\n", text.c_str());
}

void StderrProgress::progress(const FontProgress& p) {
  if (!tty_ && !pending_.empty() && p.total > 0 &&
      (p.done == p.total || p.done * 10 / p.total != (p.done - 1) * 10 / p.total))
    std::fprintf(stderr, "%s\n", pending_.c_str());
  pending_.clear();
}

void StderrProgress::finished(const FontTaskResult& r) {
  endLine();
  result_ = r;
  ended_ = true;
}

void StderrProgress::endLine() {
  if (open_) std::fprintf(stderr, "\n");
  open_ = false;
}

void TaskProgress::finished(const FontTaskResult& r) {
  StderrProgress::finished(r);
  loop_.quit();
}

void runTask(PollEventLoop& loop, TaskProgress& progress, const std::function<void()>& cancel, Msg note) {
  if (progress.ended()) return;
  interrupted.store(false);
  std::signal(SIGINT, onInterrupt);
  bool told = false;
  TimerId watch = loop.startTimer(std::chrono::milliseconds(100), [&] {
    if (!interrupted.load() || told) return;
    told = true;
    progress.endLine();
    tell(msg(note));
    cancel();
  });
  loop.run();
  loop.killTimer(watch);
  std::signal(SIGINT, SIG_DFL);
}

void generateLibrary(const FontOptions& o, FontLibraries& libs) {
  StderrUi ui;
  FontOutputDialog dialog(ui, libs);
  dialog.open();
  auto face = utf8ToGbk(o.face);
  if (!face) fail(msg(Msg::CliFaceNotGbk));
  dialog.faceName = *face;
  dialog.bold = o.bold;
  dialog.italic = o.italic;
  dialog.underline = o.underline;
  const CharType type = o.type();
  dialog.setCharType(type);
  if (type == CharType::Chinese) {
    std::size_t bad = 0;
    auto text = utf8ToGbk(o.chinese, &bad);
    if (!text) {
      auto [position, ch] = characterAt(o.chinese, bad);
      fail(msg(Msg::CliChineseNotGbk, position, ch));
    }
    if (!dialog.edit(*text)) {
      auto why = checkLibraryText(type, *text, dialog.style());
      if (why) fail(gbkToUtf8Lossy(*why));
      fail(msg(Msg::CliChineseRefused));
    }
  }
  // The output button's check: a short Chinese text is told as the dialog tells it.
  if (dialog.press(FontOutputDialog::OutputMode::File) != FontOutputDialog::Close::Closed)
    throw CLI::RuntimeError("", 1);

  ResolvedFace resolved = resolveFace(dialog.style());
  if (resolved.asked)
    tell(msg(Msg::CliFaceResolved, o.face, resolved.family, resolved.file));
  else
    tell(msg(Msg::CliFaceMissing, o.face, resolved.family, resolved.file));

  PollEventLoop loop;
  TaskProgress progress(loop);
  FontGeneration generation(loop, libs, ui, progress);
  if (!generation.start(dialog.charType(), dialog.libraryText(), dialog.style())) throw CLI::RuntimeError("", 1);
  runTask(loop, progress, [&] { generation.cancel(); }, Msg::CliStoppingTask);
  if (progress.result().outcome == FontTaskResult::Outcome::Cancelled) fail(msg(Msg::CliCancelled), 130);
  if (progress.result().outcome != FontTaskResult::Outcome::Done) fail(gbkToUtf8Lossy(progress.result().message));
}

}  // namespace mq::cli
