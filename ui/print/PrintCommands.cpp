#include "ui/print/PrintCommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "Serial/PortMap.h"
#include "editor/dialogs/PrintOptionsDialog.h"
#include "model/CMarquillDoc.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "platform/UiText.h"
#include "print/NoReplyWatch.h"
#include "print/PrintData.h"
#include "print/PrintFile.h"
#include "print/PrintJob.h"
#include "print/PrintJournal.h"
#include "print/RunPanel.h"
#include "render/Renderer.h"
#include "store/JobRecorder.h"
#include "store/JobStore.h"
#include "store/PrintRun.h"
#include "ui/Profile.h"
#include "ui/fontlib/FontLibraryWindows.h"
#include "ui/fontlib/SaveFileBox.h"
#include "ui/print/PrintJobWindow.h"
#include "ui/print/PrintOptionsWindow.h"
#include "ui/print/RunPanelWindow.h"
#include "ui/print/WindowMessages.h"

namespace mq {

// Says at a run's end what its record found: prints sent and never confirmed, by value, and a
// record that could not be written.
// The run panel, when there is one, lists the unconfirmed prints instead of a box that would
// stand over the question whether to keep the position.
class PrintCommands::RecordNotes final : public PrintJobObserver {
 public:
  RecordNotes(JobRecorder& recorder, Ui& ui, RunPanel* panel, std::function<void()> repeats)
      : recorder_(recorder), ui_(ui), panel_(panel), repeats_(std::move(repeats)) {}
  void jobEnded(JobEnd how) override {
    if (how == JobEnd::Refused) {
      // A start that would print again what the label printed is asked about, after the job's turn.
      if (recorder_.refusal() == JobRecorder::Refusal::Repeats && repeats_) repeats_();
      return;
    }
    std::string text;
    if (recorder_.journalFailed() && recorder_.journal())
      text = withArgs(uiText("PrintCommands", "喷印记录写不进文件，喷印已停止：%1"), {recorder_.journal()->error()}) + "\n";
    else if (!recorder_.failure().empty())
      text = withArgs(uiText("PrintCommands", "喷印记录写不进作业存储，喷印已停止：%1"), {recorder_.failure()}) + "\n";
    if (panel_) {
      panel_->setUnconfirmed(recorder_.uncertain());
    } else if (!recorder_.uncertain().empty()) {
      text += uiText("PrintCommands", "以下喷印已发送，但机器没有确认，请检查这些产品：");
      for (const auto& u : recorder_.uncertain()) text += "\n" + u;
    }
    if (!text.empty()) ui_.warning(utf8ToGbkLossy(text), uiGbk("PrintCommands", "提醒"));
  }

 private:
  JobRecorder& recorder_;
  Ui& ui_;
  RunPanel* panel_;
  std::function<void()> repeats_;
};

// A run that ends moves where the next one begins.
class PrintCommands::ViewNotes final : public PrintJobObserver {
 public:
  explicit ViewNotes(PrintCommands& owner) : owner_(owner) {}
  void jobEnded(JobEnd) override { owner_.tellNextStartChanged(); }
  // A start from the document's values on purpose says so where the operator reads it.
  void jobStarted() override {
    if (owner_.recorder_ && owner_.recorder_->restarted()) {
      const std::string text = uiGbk("PrintCommands", "计数器和表格行已从文档里的数值重新开始，作业存储记下了这是有意的。");
      owner_.ctx_.output.showMessage(text);
      if (owner_.runPanel_) owner_.runPanel_->message(text);
    }
  }

 private:
  PrintCommands& owner_;
};

// The job's messages: in the run panel's banner while it shows, rather than one box on another;
// else (and to a recorder the caller gave) as the other print windows' messages go.
class PrintCommands::JobMessages final : public Ui {
 public:
  JobMessages(PrintCommands& owner) : owner_(owner) {}
  void message(std::string_view text, std::string_view caption, Severity severity) override {
    RunPanelWindow* w = owner_.runWindow_.data();
    if (w && owner_.runPanel_ && w->isVisible()) {
      const bool shown = owner_.runPanel_->message(text);
      if (!owner_.hooks_.messages) return;
      if (!shown) return;
    }
    owner_.messages_->message(text, caption, severity);
  }

 private:
  PrintCommands& owner_;
};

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
  jobMessages_ = std::make_unique<JobMessages>(*this);
  job_ = std::make_unique<PrintJob>(ctx_.loop, ctx_.doc, renderer_, *dots_, *hooks_.clock, *jobMessages_, hooks_.geometry,
                                    map);
  // Seconds a machine holding data may stay silent before the status says so; 0: never.
  const int noReply = openProfile()
                          .value(QStringLiteral("Print/NoReplyWarningSeconds"),
                                 static_cast<int>(NoReplyWatch::kDefaultLimit.count()))
                          .toInt();
  job_->setNoReplyWarning(std::chrono::seconds(std::clamp(noReply, 0, 86400)));
  PrintJobWindow::Hooks w;
  w.linesFree = [this] { return !fonts_ || !fonts_->busy(); };
  w.keepPosition = [this] { keepJobPosition(); };
  w.recorded = [this] { return recorder_ != nullptr; };
  w.openPrints = [this] { return recorder_ ? recorder_->openBefore() : int64_t{0}; };
  w.listOpen = [this] { return recorder_ ? recorder_->openPrints() : std::vector<std::pair<int64_t, std::string>>(); };
  w.check = [this](int64_t print, bool printed) { return recorder_ && recorder_->checked(print, printed); };
  w.journalToRecord = [this](PrintJournal* j) {
    if (!run_) return false;
    run_->setJournal(j);
    return true;
  };
  w.frame = hooks_.frame;
  window_ = std::make_unique<PrintJobWindow>(*job_, ctx_.doc, ctx_.output, *messages_, *saveBox_, *hooks_.clock, w);
  if (auto* main = qobject_cast<QMainWindow*>(hooks_.frame)) {
    // Beside the print-job window, which steps aside on start: the line's controls stay in view.
    runPanel_ = std::make_unique<RunPanel>(*job_, ctx_.doc);
    runWindow_ = new RunPanelWindow(
        *runPanel_, [this] { window_->startClicked(); }, [this] { job_->stop(); }, main);
    // Without a record every run starts from the document's values: nothing to restart from.
    if (hooks_.storeUrl) runWindow_->setRestart([this] { askAboutRestart(); });
    main->addDockWidget(Qt::RightDockWidgetArea, runWindow_);
    runWindow_->hide();
  }

  viewNotes_ = std::make_unique<ViewNotes>(*this);
  job_->addObserver(viewNotes_.get());

  FontLibraryHooks f;
  f.printJobIdle = [this] { return job_->idle(); };
  f.portMap = hooks_.portMap;
  f.saveBox = hooks_.saveBox;
  PrintContext fontContext = ctx_;
  fonts_ = std::make_unique<FontLibraryWindows>(fontContext, libraries_, hooks_.frame, f);
}

PrintCommands::~PrintCommands() {
  life_.end();
  if (viewNotes_) job_->removeObserver(viewNotes_.get());
  if (notes_) job_->removeObserver(notes_.get());
  notes_.reset();
  recorder_ = nullptr;
  run_.reset();
  delete options_.data();
  fonts_.reset();
  delete runWindow_.data();
  runPanel_.reset();
  window_.reset();
  job_.reset();
}

RunPanelWindow* PrintCommands::runWindow() const { return runWindow_.data(); }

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
  QObject::connect(w, &QDialog::finished, w, life_.guard([this, w](int result) {
    options_.clear();  // the next command opens a dialog of its own
    if (result == QDialog::Accepted) {
      optionsAnswer_ = true;
      if (hooks_.optionsAccepted) hooks_.optionsAccepted();
      optionsAnswer_ = false;
    } else if (w->keptHeadRows() && hooks_.documentChanged) {
      // A refused OK kept its head rows and ports.
      hooks_.documentChanged(uiGbk("PrintCommands", "喷印选项"));
    }
    // The preview follows the new width and head count, the run panel the heads and their ports.
    window_->previewChanged();
    if (runWindow_) runWindow_->refresh();
  }));
  w->open();
  return false;
}

bool PrintCommands::resolutionChanged(int32_t ppi) {
  if (!job_->setGeometry(LabelGeometry{double(ppi), double(ppi)})) {
    messages_->warning(uiGbk("PrintCommands", "设备打印中，请终止设备打印！"), uiGbk("PrintCommands", "提醒"));
    return false;
  }
  window_->previewChanged();
  return true;
}

// --- "打印" ---

void PrintCommands::print() {
  if (job_->idle() && !openStore()) return;
  if (run_ && job_->idle()) {
    // A file that held no identity keeps the one the store knows it by: its copies and links are
    // the same label from now on. The document takes it too, for its next save.
    run_->setDocument(ctx_.doc, hooks_.documentPath ? hooks_.documentPath() : std::string(), [this](const std::string& why) {
      ctx_.output.showMessage(
          utf8ToGbkLossy(withArgs(uiText("PrintCommands", "标签的标识没有写进文件，作业存储按路径认它：%1"), {why})));
    });
    if (hooks_.storeDeadline) recorder_->setDeadline(hooks_.storeDeadline());
  }
  job_->printCommand();
  if (runWindow_) {
    runWindow_->show();
    runWindow_->refresh();
  }
}

bool PrintCommands::openStore(bool quiet) {
  if (!hooks_.storeUrl) return true;
  const std::string url = hooks_.storeUrl();
  if (run_ && url == run_->url()) return true;
  if (quiet) {
    // A store that would not open for the views is not tried again for them: the next "打印" says why.
    if (url == quietFailed_) return false;
    const auto where = StoreUrl::parse(url, nullptr);
    std::error_code ec;
    if (!where || where->kind != StoreUrl::Kind::Sqlite || !std::filesystem::is_regular_file(where->target, ec)) return false;
  }
  if (notes_) job_->removeObserver(notes_.get());
  notes_.reset();
  recorder_ = nullptr;
  run_.reset();
  // The print window's station shows among the store's stations while it is open.
  PrintRunSetup setup{url, hooks_.station ? hooks_.station() : std::string("station"),
                      hooks_.storeDeadline ? hooks_.storeDeadline() : std::chrono::milliseconds(1000), &ctx_.loop, {},
                      QCoreApplication::applicationVersion().toStdString()};
  std::string error;
  run_ = PrintRun::open(*job_, *hooks_.clock, setup, &error);
  if (!run_) {
    if (quiet) {
      quietFailed_ = url;
      return false;
    }
    messages_->error(utf8ToGbkLossy(withArgs(uiText("PrintCommands", "作业存储打不开，不能喷印：%1"), {error})), uiGbk("PrintCommands", "提醒"));
    return false;
  }
  recorder_ = &run_->recorder();
  if (window_) run_->setJournal(window_->journal());
  notes_ = std::make_unique<RecordNotes>(*recorder_, *messages_, runPanel_.get(), [this] { askAboutRepeats(); });
  job_->addObserver(notes_.get());
  tellNextStartChanged();
  return true;
}

void PrintCommands::askAboutRepeats() {
  if (!recorder_) return;
  const QString text =
      QCoreApplication::translate("PrintCommands",
                                  "本次喷印会重复这个标签已经喷印过的内容：%1。\n要从作业存储记下的位置接着往下印吗？")
          .arg(QString::fromStdString(JobRecorder::listRepeats(recorder_->repeats(), true)));
  QWidget* owner = window_->isVisible() ? static_cast<QWidget*>(window_.get()) : hooks_.frame;
  repeatsAsk_ = askWithoutWaiting(owner, QCoreApplication::translate("PrintCommands", "提醒"), text,
                                  QCoreApplication::translate("PrintCommands", "接着往下印"),
                                  QCoreApplication::translate("PrintCommands", "不印"), life_.guard([this](bool go) {
                                    if (!go || !recorder_ || !job_->idle()) return;
                                    recorder_->setStartFrom(StartFrom::Continue, true);
                                    job_->start();
                                  }));
}

// --- "打印到文件" ---

void PrintCommands::printToFile() {
  if (fileBoxUp_) return;
  const int32_t width = ctx_.doc.options.editWidthMm;
  PrintFile file(*job_, ctx_.doc, *messages_);
  const bool go = file.begin();
  if (ctx_.doc.options.editWidthMm != width && hooks_.widthLimited) hooks_.widthLimited(ctx_.doc.options.editWidthMm);
  if (!go) return;
  fileBoxUp_ = true;
  saveBox_->ask(hooks_.frame, QCoreApplication::translate("PrintCommands", "打印到文件"), uiText("PrintFile", kPrintFileFilter), QStringLiteral("hdx"),
                life_.guard([this](std::optional<std::string> path) {
                  fileBoxUp_ = false;
                  // A job may have started while the box was up: its copies are not this file's.
                  if (path && !job_->idle()) {
                    messages_->warning(uiGbk("PrintCommands", "设备打印中，请终止设备打印！"), uiGbk("PrintCommands", "提醒"));
                    return;
                  }
                  if (path) job_->loadElements(ctx_.doc.printList);
                  PrintFile f(*job_, ctx_.doc, *messages_);
                  std::string why;
                  const bool written = f.finish(path, &why);
                  ctx_.output.statusChanged();
                  if (written) {
                    ctx_.output.showMessage(uiGbk("PrintCommands", "文件保存完毕！"));
                  } else if (path) {
                    const std::string text = why.empty() ? uiGbk("PrintCommands", "文件没有保存。") : utf8ToGbkLossy(why);
                    ctx_.output.showMessage(text);
                    messages_->error(text, uiGbk("PrintCommands", "提醒"));
                  }
                }));
}

// --- "输出文字文件" ---

void PrintCommands::fontLibrary() { fonts_->open(); }

// --- keeping the job's position ---

void PrintCommands::keepJobPosition() {
  CMarquillDoc& doc = ctx_.doc;
  // With a record, the document takes what the store holds: after the last print sent.
  std::string why;
  if (!recorder_) {
    carryJobState(job_->elements(), doc);
  } else if (!recorder_->keepPosition(job_->elements(), doc, why)) {
    messages_->error(utf8ToGbkLossy(withArgs(uiText("PrintCommands", "喷印位置没有保留：%1"), {why})), uiGbk("PrintCommands", "提醒"));
    return;
  }
  // The carried texts are drawn again, as the document shows them when it is opened next.
  for (ElementList* list : {&doc.printList, &doc.displayList})
    for (auto& e : *list)
      if (e->kind == kKindCounter || e->kind == kKindCaption || e->kind == kKindBarcode) {
        auto fresh = CText::clone(*e, renderer_);
        e->raster = std::move(fresh->raster);
      }
  if (hooks_.documentChanged) hooks_.documentChanged(uiGbk("PrintCommands", "保留喷印位置"));
  if (hooks_.saveDocument && hooks_.saveDocument() && recorder_ && !recorder_->positionSaved(doc))
    messages_->error(utf8ToGbkLossy(withArgs(uiText("PrintCommands", "作业存储没有记下保存的喷印位置：%1"), {recorder_->error()})), uiGbk("PrintCommands", "提醒"));
  tellNextStartChanged();
}

// --- restarting the counters on purpose ---

void PrintCommands::askAboutRestart() {
  if (!job_->idle() || restartAsk_) return;
  const QString text = QCoreApplication::translate(
      "PrintCommands",
      "计数器和表格行将从文档里的数值重新开始，不接着作业存储记下的位置：已经喷印过的序号会再喷印一次。"
      "作业存储会记下这是有意重新开始的。继续？");
  QWidget* owner = runWindow_ ? static_cast<QWidget*>(runWindow_.data()) : hooks_.frame;
  restartAsk_ = askWithoutWaiting(owner, QCoreApplication::translate("PrintCommands", "提醒"), text,
                                  QCoreApplication::translate("PrintCommands", "重新开始"),
                                  QCoreApplication::translate("PrintCommands", "取消"), life_.guard([this](bool go) {
                                    if (!go || !job_->idle()) return;
                                    print();
                                    if (!recorder_ || !job_->idle()) return;
                                    recorder_->setStartFrom(StartFrom::Document, true);
                                    window_->startClicked();
                                  }));
}

// --- the next start, for the editor's views ---

std::optional<NextStart> PrintCommands::nextStart(const ElementList& elements) {
  if (!job_->idle()) return std::nullopt;
  if (!recorder_) openStore(true);
  if (recorder_) recorder_->setDocument(hooks_.documentPath ? hooks_.documentPath() : std::string(), ctx_.doc.labelId());
  return job_->nextStartOf(elements);
}

void PrintCommands::tellNextStartChanged() {
  if (!nextStartChanged_) return;
  // After the turn that changed it: the job has gone idle, the windows have settled.
  QTimer::singleShot(0, hooks_.frame ? static_cast<QObject*>(hooks_.frame) : QCoreApplication::instance(),
                     life_.guard([this] {
                       if (nextStartChanged_) nextStartChanged_();
                     }));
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
    window_->statusLabel()->setText(
        QCoreApplication::translate("PrintCommands", "正在等待机器停止喷印，然后关闭程序。。。"));
    window_->show();
  }
  return *shutDown_;
}

}  // namespace mq
