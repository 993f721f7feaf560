#include "ui/print/PrintCommands.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "Serial/PortMap.h"
#include "model/CMarquillDoc.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PrintData.h"
#include "print/PrintFile.h"
#include "print/PrintJob.h"
#include "print/PrintOptionsDialog.h"
#include "render/Renderer.h"
#include "ui/fontlib/FontLibraryWindows.h"
#include "ui/fontlib/SaveFileBox.h"
#include "ui/print/PrintJobWindow.h"
#include "ui/print/PrintOptionsWindow.h"
#include "ui/print/WindowMessages.h"

namespace mq {

PrintCommands::PrintCommands(const PrintContext& context, Renderer& renderer, PrintHooks hooks)
    : ctx_(context), renderer_(renderer), hooks_(std::move(hooks)) {
  if (!hooks_.messages) {
    // A box goes over the print-job window while it is shown, else over the frame.
    ownMessages_ = std::make_unique<WindowMessages>([this]() -> QWidget* {
      // Over a modal dialog that is up (the options), or it could not be answered.
      if (QWidget* modal = QApplication::activeModalWidget()) return modal;
      if (window_ && window_->isVisible()) return window_.get();
      return hooks_.frame;
    });
  }
  messages_ = hooks_.messages ? hooks_.messages : ownMessages_.get();
  if (!hooks_.saveBox) ownSaveBox_ = std::make_unique<QtSaveFileBox>();
  saveBox_ = hooks_.saveBox ? hooks_.saveBox : ownSaveBox_.get();
  const PortMap& map = hooks_.portMap ? *hooks_.portMap : PortMap::process();

  dots_ = std::make_unique<DotBuffer>();
  job_ = std::make_unique<PrintJob>(ctx_.loop, ctx_.doc, renderer_, *dots_, *hooks_.clock, *messages_, hooks_.geometry,
                                    map);
  PrintJobWindow::Hooks w;
  w.linesFree = [this] { return !fonts_ || !fonts_->busy(); };
  w.keepPosition = [this] { keepJobPosition(); };
  w.frame = hooks_.frame;
  window_ = std::make_unique<PrintJobWindow>(*job_, ctx_.doc, ctx_.output, *messages_, *saveBox_, *hooks_.clock, w);

  FontLibraryHooks f;
  f.printJobIdle = [this] { return job_->idle(); };
  f.portMap = hooks_.portMap;
  f.saveBox = hooks_.saveBox;
  PrintContext fontContext = ctx_;
  fonts_ = std::make_unique<FontLibraryWindows>(fontContext, libraries_, hooks_.frame, f);
}

PrintCommands::~PrintCommands() {
  *alive_ = false;
  delete options_.data();
  fonts_.reset();
  window_.reset();
  job_.reset();
}

bool PrintCommands::available(Command c) const {
  if (c == Command::PrintToFile) return !fileBoxUp_;
  return true;
}

// --- "喷印选项" ---

bool PrintCommands::printOptions() {
  if (optionsAnswer_) {
    // The editor takes the OK of the dialog that has just closed.
    optionsAnswer_ = false;
    return true;
  }
  if (options_) {
    options_->raise();
    options_->activateWindow();
    return false;
  }
  const std::vector<int32_t> ports = hooks_.listPorts
                                         ? hooks_.listPorts()
                                         : PrintOptionsDialog::portsToList(hooks_.portMap ? *hooks_.portMap : PortMap::process());
  auto* w = new PrintOptionsWindow(ctx_.doc, *messages_, ports, hooks_.frame);
  w->setAttribute(Qt::WA_DeleteOnClose);
  options_ = w;
  auto alive = alive_;
  QObject::connect(w, &QDialog::finished, w, [this, alive, w](int result) {
    if (!*alive) return;
    options_.clear();  // the next command opens a dialog of its own
    if (result == QDialog::Accepted) {
      optionsAnswer_ = true;
      if (hooks_.optionsAccepted) hooks_.optionsAccepted();
      optionsAnswer_ = false;
    } else if (w->keptHeadRows() && hooks_.documentChanged) {
      // A refused OK kept its head rows and ports.
      hooks_.documentChanged(gbk("喷印选项"));
    }
    // The preview follows the new width and head count.
    window_->previewChanged();
  });
  w->open();
  return false;
}

bool PrintCommands::resolutionChanged(int32_t ppi) {
  if (!job_->setGeometry(LabelGeometry{double(ppi), double(ppi)})) {
    messages_->messageBox(gbk("设备打印中，请终止设备打印！"), gbk("提醒"));
    return false;
  }
  window_->previewChanged();
  return true;
}

// --- "打印" ---

void PrintCommands::print() { job_->printCommand(); }

// --- "打印到文件" ---

void PrintCommands::printToFile() {
  if (fileBoxUp_) return;
  const int32_t width = ctx_.doc.options.editWidthMm;
  PrintFile file(*job_, ctx_.doc, *messages_);
  const bool go = file.begin();
  if (ctx_.doc.options.editWidthMm != width && hooks_.widthLimited) hooks_.widthLimited(ctx_.doc.options.editWidthMm);
  if (!go) return;
  fileBoxUp_ = true;
  auto alive = alive_;
  saveBox_->ask(hooks_.frame, QStringLiteral("打印到文件"), kPrintFileFilter, QStringLiteral("hdx"),
                [this, alive](std::optional<std::string> path) {
                  if (!*alive) return;
                  fileBoxUp_ = false;
                  // A job may have started while the box was up: its copies are not this file's.
                  if (path && !job_->idle()) {
                    messages_->messageBox(gbk("设备打印中，请终止设备打印！"), gbk("提醒"));
                    return;
                  }
                  if (path) job_->loadElements(ctx_.doc.printList);
                  PrintFile f(*job_, ctx_.doc, *messages_);
                  std::string why;
                  const bool written = f.finish(path, &why);
                  ctx_.output.statusChanged();
                  if (written) {
                    ctx_.output.showMessage(gbk("文件保存完毕！"));
                  } else if (path) {
                    const std::string text = why.empty() ? gbk("文件没有保存。") : utf8ToGbkLossy(why);
                    ctx_.output.showMessage(text);
                    messages_->messageBox(text, gbk("提醒"));
                  }
                });
}

// --- "输出文字文件" ---

void PrintCommands::fontLibrary() { fonts_->open(); }

// --- keeping the job's position ---

void PrintCommands::keepJobPosition() {
  CMarquillDoc& doc = ctx_.doc;
  carryJobState(job_->elements(), doc);
  // The carried texts are drawn again, as the document shows them when it is opened next.
  for (ElementList* list : {&doc.printList, &doc.displayList})
    for (auto& e : *list)
      if (e->kind == kKindCounter || e->kind == kKindCaption || e->kind == kKindBarcode) {
        auto fresh = CText::clone(*e, renderer_);
        e->raster = std::move(fresh->raster);
      }
  if (hooks_.documentChanged) hooks_.documentChanged(gbk("保留喷印位置"));
  if (hooks_.saveDocument) hooks_.saveDocument();
}

// --- the frame closes ---

bool PrintCommands::frameClosing() {
  if (!fonts_->frameClosing()) return false;
  if (*shutDown_) return true;
  if (shuttingDown_) return false;
  shuttingDown_ = true;
  auto done = shutDown_;
  auto inside = std::make_shared<bool>(true);
  QWidget* frame = hooks_.frame;
  job_->shutdown([done, inside, frame] {
    *done = true;
    // Ended later (a machine was given time to stop): the frame closes now.
    if (!*inside && frame) QTimer::singleShot(0, frame, [frame] { frame->close(); });
  });
  *inside = false;
  if (!*shutDown_) {
    window_->statusLabel()->setText(QStringLiteral("正在等待机器停止喷印，然后关闭程序。。。"));
    window_->show();
  }
  return *shutDown_;
}

}  // namespace mq
