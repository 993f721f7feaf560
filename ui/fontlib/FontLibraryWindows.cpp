#include "ui/fontlib/FontLibraryWindows.h"

#include <QWidget>
#include <algorithm>

#include "Serial/PortMap.h"
#include "fontlib/FontGeneration.h"
#include "model/CMarquillDoc.h"
#include "model/ComConfig.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "platform/UiText.h"
#include "ui/dialogs/DialogKit.h"
#include "ui/fontlib/FontOutputWindow.h"
#include "ui/fontlib/FontTaskWindow.h"
#include "ui/fontlib/SaveFileBox.h"

namespace mq {
namespace {

// The text before a trailing "N%", when the line is one of a task's progress texts. (An ASCII
// digit is never the second byte of a GBK character.)
std::optional<std::string_view> progressStem(std::string_view line) {
  if (line.size() < 2 || line.back() != '%') return std::nullopt;
  std::size_t at = line.size() - 1;
  while (at > 0 && line[at - 1] >= '0' && line[at - 1] <= '9') --at;
  if (at == line.size() - 1) return std::nullopt;
  return line.substr(0, at);
}

// A progress text takes the place of the one before it, so the list keeps one line per stage
// ("字库文件生成中：57%", then "58%" in the same line) instead of hundreds that push the rest out
// of the pane.
void addStatusLine(std::vector<std::string>& lines, std::string_view text) {
  if (!lines.empty()) {
    auto stem = progressStem(text);
    if (stem && stem == progressStem(lines.back())) {
      lines.back() = std::string(text);
      return;
    }
  }
  lines.emplace_back(text);
}

}  // namespace

FontLibraryWindows::FontLibraryWindows(const PrintContext& context, FontLibraries& libs, QWidget* parent,
                                       FontLibraryHooks hooks)
    : ctx_(context), libs_(libs), parent_(parent), hooks_(std::move(hooks)), logic_(context.ui, libs) {
  if (!hooks_.saveBox) {
    ownSaveBox_ = std::make_unique<QtSaveFileBox>();
    hooks_.saveBox = ownSaveBox_.get();
  }
  FontTaskObserver& observer = *this;
  generation_ = std::make_unique<FontGeneration>(ctx_.loop, libs_, ctx_.ui, observer);
  download_ = std::make_unique<FontDownload>(ctx_.loop, ctx_.ui, observer,
                                             hooks_.portMap ? *hooks_.portMap : PortMap::process());
}

FontLibraryWindows::~FontLibraryWindows() {
  life_.end();
  // The download first: it closes the machines' ports and tells nobody.
  download_.reset();
  generation_.reset();
  delete dialog_.data();
  delete task_.data();
}

FontOutputWindow* FontLibraryWindows::outputWindow() const { return dialog_; }
FontTaskWindow* FontLibraryWindows::taskWindow() const { return task_; }

FontTaskWindow& FontLibraryWindows::ensureTaskWindow() {
  if (!task_) {
    task_ = new FontTaskWindow(parent_);
    connect(task_, &FontTaskWindow::cancelRequested, this, &FontLibraryWindows::cancel);
  }
  return *task_;
}

void FontLibraryWindows::open() {
  if (busy()) {
    ensureTaskWindow().show();
    task_->raise();
    task_->activateWindow();
    return;
  }
  if (dialog_ && dialog_->isVisible()) {
    dialog_->raise();
    dialog_->activateWindow();
    return;
  }
  delete dialog_.data();  // a closed one on its way out
  if (task_) task_->hide();
  dialog_ = new FontOutputWindow(logic_, ctx_.ui, parent_);
  dialog_->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog_, &FontOutputWindow::outputChosen, this, &FontLibraryWindows::outputChosen);
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

bool FontLibraryWindows::frameClosing() {
  if (!busy()) return true;
  ensureTaskWindow().show();
  task_->raise();
  ctx_.ui.warning(uiGbk("FontLibraryWindows", "字库正在输出，请等它完成或先取消！"), uiGbk("FontLibraryWindows", "提醒"));
  return false;
}

void FontLibraryWindows::outputChosen() {
  dialog_.clear();  // it has closed and deletes itself
  type_ = logic_.charType();
  mode_ = logic_.outputMode();
  const std::string text = logic_.libraryText();
  ctx_.doc.statusLines.clear();
  ctx_.output.statusChanged();
  phase_ = Phase::Generating;
  ensureTaskWindow().startGeneration(FontOutputDialog::characterCount(text));
  // A refusal is told through the Ui and reported to finished() before start returns.
  generation_->start(type_, text, logic_.style());
}

void FontLibraryWindows::cancel() {
  if (phase_ == Phase::Generating) generation_->cancel();
  else if (phase_ == Phase::Downloading) download_->cancel();
}

void FontLibraryWindows::askPath() {
  phase_ = Phase::Saving;
  ensureTaskWindow().waiting();
  hooks_.saveBox->ask(task_, tr("另存为"), gbkToUtf8Lossy(hzkFileFilter()), QStringLiteral("hzk"),
                      life_.guard([this](std::optional<std::string> path) {
                        if (phase_ != Phase::Saving) return;
                        if (path)
                          saveTo(*path);
                        else
                          end(uiGbk("FontLibraryWindows", "字库文件没有保存。"));
                      }));
}

void FontLibraryWindows::saveTo(const std::string& path) {
  if (SaveFontLibrary(libs_, type_, path, ctx_.ui, this)) {
    end({});
    return;
  }
  // The message said why; the library is still here, so the user can pick another place.
  askPath();
}

void FontLibraryWindows::startDownload() {
  phase_ = Phase::Downloading;
  const int heads = ctx_.doc.options.heads();
  std::vector<int32_t> ports;
  for (int k = 0; k < heads; ++k) ports.push_back(ctx_.doc.heads[static_cast<std::size_t>(k)].port);
  DownloadSettings settings;
  if (hooks_.downloadSettings) settings = hooks_.downloadSettings();
  else settings.baudRate = ComConfig::standard().lineSpeed();
  const bool idle = hooks_.printJobIdle ? hooks_.printJobIdle() : true;
  ensureTaskWindow().startDownload(ports);
  // As with the generation, a refusal reaches finished() before start returns.
  download_->start(libs_, type_, ports, idle, settings);
}

void FontLibraryWindows::end(const std::string& gbkText) {
  phase_ = Phase::Idle;
  if (task_) task_->finish(fromGbk(gbkText));
}

void FontLibraryWindows::status(std::string_view gbkText) {
  addStatusLine(ctx_.doc.statusLines, gbkText);
  ctx_.output.statusChanged();
  ctx_.output.showMessage(std::string(gbkText));
  if (task_) task_->setStatus(fromGbk(gbkText));
}

void FontLibraryWindows::progress(const FontProgress& p) {
  if (task_) task_->progress(p);
}

void FontLibraryWindows::finished(const FontTaskResult& result) {
  const bool done = result.outcome == FontTaskResult::Outcome::Done;
  if (phase_ == Phase::Generating) {
    if (!done) {
      end(result.message);
    } else if (mode_ == FontOutputDialog::OutputMode::Serial) {
      startDownload();
    } else {
      askPath();
    }
    return;
  }
  if (phase_ == Phase::Downloading) end(done ? std::string() : result.message);
}

}  // namespace mq
