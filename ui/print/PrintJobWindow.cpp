#include "ui/print/PrintJobWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editor/PrintEntryPoints.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "platform/UiText.h"
#include "print/PrintJournal.h"
#include "print/ReplyWords.h"
#include "print/RunPanel.h"
#include "render/LabelBounds.h"
#include "ui/dialogs/DialogKit.h"
#include "ui/fontlib/SaveFileBox.h"
#include "ui/print/JobPreview.h"
#include "ui/print/WindowMessages.h"

namespace mq {
namespace {

// The reply log keeps the latest replies only: a day's run must not grow it without end.
constexpr int kLogLines = 1000;

// The large count text: the program's face, 50 pixels tall.
QFont countFont() {
  QFont f = dialogFont();
  f.setPixelSize(50);
  return f;
}

// A reply as it came, with the bytes that are not printable shown as \xNN.
QString replyText(std::string_view reply) {
  QString out;
  for (unsigned char c : reply) {
    if (c >= 0x20 && c < 0x7F) out += QChar(c);
    else out += QStringLiteral("\\x%1").arg(c, 2, 16, QChar('0'));
  }
  return out;
}

// Whether the copies hold anything a job moves on: counters, spreadsheet rows, counting captions.
bool movesOn(const ElementList& list) {
  for (const auto& e : list) {
    if (e->kind == kKindCounter || e->kind == kKindExternal) return true;
    if (e->kind == kKindCaption && std::count(e->partKind.begin(), e->partKind.end(), 2) > 0) return true;
  }
  return false;
}

}  // namespace

PortLamp::PortLamp(int machine, QWidget* parent)
    : QWidget(parent), caption_(QCoreApplication::translate("PrintJobWindow", "喷印头%1").arg(machine + 1)) {
  setAccessibleName(caption_);
  setOpen(false);
}

void PortLamp::setOpen(bool open) {
  open_ = open;
  const QString state = open ? tr("串口已打开") : tr("串口未打开");
  setAccessibleDescription(state);
  setToolTip(caption_ + tr("：") + state);
  update();
}

void PortLamp::paintEvent(QPaintEvent*) {
  // A plug: grey with a red bar across while the port is closed, green while it is open.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int s = std::min(height() - 4, 24);
  const QRectF body(2, (height() - s) / 2.0, s, s);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(open_ ? QColor(40, 170, 60) : QColor(170, 170, 170));
  p.drawRoundedRect(body.adjusted(s * 0.15, s * 0.3, -s * 0.15, 0), 3, 3);
  p.drawRect(QRectF(body.left() + s * 0.3, body.top() + s * 0.05, s * 0.12, s * 0.25));
  p.drawRect(QRectF(body.left() + s * 0.58, body.top() + s * 0.05, s * 0.12, s * 0.25));
  if (!open_) {
    p.setPen(QPen(QColor(200, 30, 30), 3));
    p.drawLine(body.bottomLeft() + QPointF(2, -2), body.topRight() + QPointF(-2, 2));
  }
  p.setPen(palette().windowText().color());
  p.drawText(QRectF(s + 8, 0, width() - s - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, caption_);
}

PrintJobWindow::PrintJobWindow(PrintJob& job, CMarquillDoc& doc, StatusOutput& output, Ui& ui, SaveFileBox& saveBox,
                               const Clock& clock, Hooks hooks)
    : QWidget(nullptr, Qt::Window),
      job_(job),
      doc_(doc),
      output_(output),
      ui_(ui),
      saveBox_(saveBox),
      clock_(clock),
      hooks_(std::move(hooks)) {
  setWindowTitle(QCoreApplication::translate("PrintJobWindow", "打印预览"));
  setAccessibleName(QCoreApplication::translate("PrintJobWindow", "打印预览"));
  setFont(dialogFont());

  // The job's part above, the reply log below in a splitter of its own: the log takes its room
  // from the screen first (the window grows) and only then from the preview.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  split_ = new QSplitter(Qt::Vertical, this);
  split_->setChildrenCollapsible(false);
  outer->addWidget(split_);
  auto* top = new QWidget(split_);
  auto* layout = new QVBoxLayout(top);
  auto* upper = new QHBoxLayout;
  layout->addLayout(upper, 1);
  auto* left = new QVBoxLayout;
  upper->addLayout(left, 1);
  preview_ = new JobPreview(top);
  left->addWidget(preview_, 1);
  count_ = new QLabel(top);
  count_->setFont(countFont());
  count_->setMinimumHeight(60);
  left->addWidget(count_);
  scans_ = named(new QLabel(top), QCoreApplication::translate("PrintJobWindow", "扫描器"));
  scans_->setWordWrap(true);
  scans_->hide();
  left->addWidget(scans_);

  auto* machines = named(new QGroupBox(QCoreApplication::translate("PrintJobWindow", "机器状态"), top),
                         QCoreApplication::translate("PrintJobWindow", "机器状态"));
  auto* column = new QVBoxLayout(machines);
  for (int k = 0; k < kMachines; ++k) {
    lamps_[static_cast<std::size_t>(k)] = new PortLamp(k, machines);
    column->addWidget(lamps_[static_cast<std::size_t>(k)]);
  }
  column->addStretch();
  upper->addWidget(machines);

  outside_ = named(new QLabel(top), QCoreApplication::translate("PrintJobWindow", "超出喷印区域"));
  outside_->setObjectName(QStringLiteral("outsideWarning"));
  outside_->setWordWrap(true);
  outside_->setStyleSheet(QStringLiteral("color: #c00000;"));
  outside_->hide();
  layout->addWidget(outside_);
  open_ = named(new QLabel(top), QCoreApplication::translate("PrintJobWindow", "未核对的喷印"));
  open_->setObjectName(QStringLiteral("openPrints"));
  open_->setWordWrap(true);
  open_->hide();
  auto* openRow = new QHBoxLayout;
  openRow->addWidget(open_, 1);
  check_ = button(QCoreApplication::translate("PrintJobWindow", "核对..."), top);
  check_->hide();
  openRow->addWidget(check_);
  layout->addLayout(openRow);
  connect(check_, &QPushButton::clicked, this, &PrintJobWindow::checkClicked);

  auto* buttons = new QHBoxLayout;
  start_ = button(QCoreApplication::translate("PrintJobWindow", "开始打印"), top);
  stop_ = button(QCoreApplication::translate("PrintJobWindow", "停止"), top);
  reset_ = button(QCoreApplication::translate("PrintJobWindow", "复位"), top);
  reset_->setEnabled(false);  // the machines have no reset command
  hide_ = button(QCoreApplication::translate("PrintJobWindow", "隐藏"), top);
  logToggle_ = button(QCoreApplication::translate("PrintJobWindow", "回复记录"), top);
  logToggle_->setCheckable(true);
  journalButton_ = button(QCoreApplication::translate("PrintJobWindow", "记录到文件..."), top);
  journalButton_->setToolTip(QCoreApplication::translate("PrintJobWindow", "把每次喷印的内容逐条记录到一个文件里"));
  for (QPushButton* b : {start_, stop_, reset_, hide_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(logToggle_);
  buttons->addWidget(journalButton_);
  layout->addLayout(buttons);
  journalNote_ = named(new QLabel(top), QCoreApplication::translate("PrintJobWindow", "喷印记录"));
  journalNote_->setWordWrap(true);
  journalNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  journalNote_->hide();
  layout->addWidget(journalNote_);
  status_ = new QLabel(top);
  status_->setMinimumWidth(300);
  layout->addWidget(status_);
  split_->addWidget(top);
  log_ = named(new QListWidget(split_), QCoreApplication::translate("PrintJobWindow", "回复记录"));
  log_->setMinimumHeight(90);
  log_->hide();
  split_->addWidget(log_);
  split_->setStretchFactor(0, 1);
  split_->setStretchFactor(1, 0);

  connect(start_, &QPushButton::clicked, this, &PrintJobWindow::startClicked);
  connect(stop_, &QPushButton::clicked, this, [this] { job_.stop(); });
  connect(hide_, &QPushButton::clicked, this, &QWidget::hide);
  connect(logToggle_, &QPushButton::toggled, this, &PrintJobWindow::showLog);
  connect(journalButton_, &QPushButton::clicked, this, &PrintJobWindow::journalClicked);

  showHeads();
  start_->setEnabled(job_.idle());
  job_.addObserver(this);
}

PrintJobWindow::~PrintJobWindow() {
  life_.end();
  job_.removeObserver(this);
  if (journal_) job_.removeObserver(journal_.get());
  delete offer_.data();
}

QMessageBox* PrintJobWindow::keepOffer() const { return offer_.data(); }

void PrintJobWindow::showHeads() {
  const int heads = std::clamp(doc_.options.headCount, 1, static_cast<int>(kMachines));
  for (int k = 0; k < kMachines; ++k) {
    PortLamp* l = lamps_[static_cast<std::size_t>(k)];
    l->setVisible(k < heads);
    l->setOpen(job_.portOpen(k));
  }
}

void PrintJobWindow::refreshPreview() {
  const LabelGeometry& g = job_.geometry();
  const int32_t heads = std::clamp(doc_.options.headCount, 1, static_cast<int32_t>(kMachines));
  preview_->setImage(job_.previewImage(), g.labelPx(doc_.options.editWidthMm), g.bandPx(heads));
  previewStale_ = false;
  // Read with the preview: the record's word on the label before a run, not only after it.
  showOpen(job_.idle() && hooks_.openPrints ? hooks_.openPrints() : 0);
}

void PrintJobWindow::showOpen(int64_t open) {
  open_->setText(open > 0 ? tr("这个标签有%1个喷印已发送但没有确认，还没有核对，请检查这些产品。").arg(open)
                          : QString());
  open_->setVisible(open > 0);
  check_->setVisible(open > 0 && hooks_.listOpen && hooks_.check);
}

void PrintJobWindow::checkClicked() {
  if (checkDialog_ || !hooks_.listOpen || !hooks_.check) return;
  auto* d = new QDialog(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(tr("核对喷印"));
  d->setFont(dialogFont());
  auto* v = new QVBoxLayout(d);
  v->addWidget(new QLabel(tr("选中在产品上核对过的喷印，说明它印上了没有："), d));
  auto* list = named(new QListWidget(d), tr("待核对的喷印"));
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  v->addWidget(list, 1);
  auto* row = new QHBoxLayout;
  QPushButton* made = button(tr("已喷印"), d);
  QPushButton* notMade = button(tr("未喷印"), d);
  QPushButton* close = button(tr("关闭"), d);
  for (QPushButton* b : {made, notMade}) row->addWidget(b);
  row->addStretch();
  row->addWidget(close);
  v->addLayout(row);
  auto fill = [this, list] {
    list->clear();
    for (const auto& [id, text] : hooks_.listOpen()) {
      auto* item = new QListWidgetItem(QString::fromStdString(text), list);
      item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(id));
    }
    showOpen(list->count());
  };
  auto mark = [this, list, fill](bool printed) {
    for (QListWidgetItem* item : list->selectedItems())
      if (!hooks_.check(item->data(Qt::UserRole).toLongLong(), printed))
        ui_.error(uiGbk("PrintJobWindow", "作业存储没有记下这次核对"), uiGbk("PrintJobWindow", "提醒"));
    fill();
  };
  connect(made, &QPushButton::clicked, d, [mark] { mark(true); });
  connect(notMade, &QPushButton::clicked, d, [mark] { mark(false); });
  connect(close, &QPushButton::clicked, d, &QDialog::close);
  fill();
  checkDialog_ = d;
  d->open();
}

void PrintJobWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  showHeads();
  if (previewStale_) refreshPreview();
  showOutside();
  keepOnScreen();
}

void PrintJobWindow::showOutside() {
  // Before Start: what would not print, or not scan, as the label stands.
  std::string text = labelWarning(doc_.printList, doc_.options, job_.geometry());
  if (const double made = doc_.madeAtPpi(); made > 0 && std::lround(made) != std::lround(job_.geometry().dpiY))
    text = resolutionRefusal(made, job_.geometry().dpiY) +
           (text.empty() ? std::string() : uiGbk("PrintJobWindow", "；") + text);
  const QString warning = fromGbk(text);
  outside_->setText(warning);
  outside_->setVisible(!warning.isEmpty() && job_.idle());
}

QRect PrintJobWindow::placeWithin(const QRect& frame, const QRect& available) {
  QRect r = frame;
  r.setWidth(std::min(r.width(), available.width()));
  r.setHeight(std::min(r.height(), available.height()));
  if (r.right() > available.right()) r.moveRight(available.right());
  if (r.bottom() > available.bottom()) r.moveBottom(available.bottom());
  if (r.left() < available.left()) r.moveLeft(available.left());
  if (r.top() < available.top()) r.moveTop(available.top());
  return r;
}

void PrintJobWindow::keepOnScreen() {
  QScreen* s = screen();
  if (!s) return;
  const QRect available = s->availableGeometry();
  // The window manager's frame, where it is known yet; else room for a title bar.
  const QRect inner = geometry(), outer = frameGeometry();
  const QMargins frame = outer != inner ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                                   outer.right() - inner.right(), outer.bottom() - inner.bottom())
                                        : QMargins(4, 30, 4, 4);
  const QRect placed = placeWithin(inner + frame, available);
  if (placed == inner + frame) return;
  setGeometry(placed - frame);
}

void PrintJobWindow::showLog(bool shown) {
  if (shown == log_->isVisible()) return;
  const int room = std::max(log_->minimumHeight(), lastLogHeight_);
  if (shown) {
    // The window grows by the log's height as far as the screen allows; the splitter takes the
    // rest from the part above.
    const int topHeight = split_->widget(0)->height();
    log_->show();
    if (isVisible()) {
      resize(width(), height() + room);
      keepOnScreen();
      const int top = std::max(split_->widget(0)->minimumSizeHint().height(), std::min(topHeight, split_->height() - room));
      split_->setSizes({top, split_->height() - top});
    }
  } else {
    lastLogHeight_ = log_->height();
    log_->hide();
    if (isVisible()) resize(width(), std::max(minimumSizeHint().height(), height() - lastLogHeight_ - split_->handleWidth()));
  }
}

void PrintJobWindow::closeEvent(QCloseEvent* e) {
  // Closing the window hides it; a job goes on until it is stopped.
  e->ignore();
  hide();
}

void PrintJobWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(e);
}

void PrintJobWindow::startClicked() {
  if (hooks_.linesFree && !hooks_.linesFree()) {
    ui_.warning(uiGbk("PrintJobWindow", "字库正在输出，请等它完成或先取消！"), uiGbk("PrintJobWindow", "提醒"));
    return;
  }
  job_.start();
}

// --- what the job tells ---

void PrintJobWindow::statusLineChanged(std::string_view text) {
  status_->setText(fromGbk(text));
  output_.showMessage(std::string(text));
}

void PrintJobWindow::statusListChanged() { output_.statusChanged(); }

void PrintJobWindow::countTextChanged(std::string_view text) {
  count_->setText(fromGbk(text));
  output_.statusChanged();
}

void PrintJobWindow::titleChanged(std::string_view text) {
  setWindowTitle(fromGbk(text));
  setAccessibleName(windowTitle());
}

void PrintJobWindow::replyLogged(int machine, std::string_view reply) {
  while (log_->count() >= kLogLines) delete log_->takeItem(0);
  QString line = tr("喷印头%1：").arg(machine + 1) + replyText(reply);
  if (const std::string words = replyWords(reply); !words.empty()) line += tr("（%1）").arg(fromGbk(words));
  log_->addItem(line);
  if (log_->isVisible()) log_->scrollToBottom();
}

void PrintJobWindow::portStateChanged(int machine, bool open) {
  if (machine >= 0 && machine < kMachines) lamps_[static_cast<std::size_t>(machine)]->setOpen(open);
}

void PrintJobWindow::previewChanged() {
  // Drawn after the job's handler has returned, so the data frame of a new print goes out first;
  // changes that come together are drawn once. A hidden window draws it when it is shown again.
  previewStale_ = true;
  if (!isVisible() || refreshPosted_) return;
  refreshPosted_ = true;
  QMetaObject::invokeMethod(
      this,
      life_.guard([this] {
        refreshPosted_ = false;
        if (previewStale_ && isVisible()) refreshPreview();
      }),
      Qt::QueuedConnection);
}

void PrintJobWindow::visibilityRequested(bool show) {
  if (!show) {
    hide();
    return;
  }
  this->show();
  raise();
  activateWindow();
}

void PrintJobWindow::startEnabledChanged(bool enabled) {
  start_->setEnabled(enabled);
  showOutside();
}

void PrintJobWindow::scanned(const ScanResult&) { showScans(); }

void PrintJobWindow::showScans() {
  QStringList lines;
  for (int k = 0; k < kMachines; ++k)
    if (const ScanMatcher* m = job_.scanner(k)) lines << fromGbk(RunPanel::scannerText(*m, k));
  scans_->setText(lines.join(QLatin1Char('\n')));
  scans_->setAccessibleDescription(scans_->text());
  scans_->setVisible(!lines.isEmpty());
}

void PrintJobWindow::jobStarted() {
  showScans();
  offered_ = false;
  delete offer_.data();
  log_->clear();
  setWindowTitle(tr("打印预览"));
  setAccessibleName(windowTitle());
  showHeads();
}

void PrintJobWindow::jobEnded(JobEnd how) {
  // A journal that could not be written stopped the run (the record said so): it ends here.
  if (journal_ && journalRecorded_ && !journal_->ok()) QTimer::singleShot(0, this, [this] { stopJournal(); });
  if (how == JobEnd::Refused || how == JobEnd::PortNotOpened) return;
  offerToKeep();
}

void PrintJobWindow::printPrepared(int32_t, const ElementList&) {
  // The journal wrote its line before this observer heard of the print.
  if (journal_ && !journalRecorded_ && !journal_->ok() && !journalFailed_) {
    journalFailed_ = true;
    ui_.error(uiGbk("PrintJobWindow", "喷印记录写不进文件，以后的喷印不再记录：") + utf8ToGbkLossy(journal_->error()), uiGbk("PrintJobWindow", "提醒"));
    // Not while the job walks its observers.
    QTimer::singleShot(0, this, [this] { stopJournal(); });
  }
}

// --- keeping the position ---

void PrintJobWindow::offerToKeep() {
  if (offered_ || job_.preparedCount() <= 0 || !movesOn(job_.elements()) || !hooks_.keepPosition) return;
  offered_ = true;
  // With a job store the next run goes on from its record either way: the offer is only whether
  // the document takes that position too, and never says that declining it starts anew.
  const bool recorded = hooks_.recorded && hooks_.recorded();
  const QString text = recorded ? tr("本次喷印准备了%1个喷印内容。作业存储已记下计数器和外部数据的位置，"
                                     "下次喷印从那里接着往下，不重复序号。要把这个位置也写进文档吗？")
                                      .arg(job_.preparedCount())
                                : tr("本次喷印准备了%1个喷印内容。要把计数器和外部数据的位置留在文档里，"
                                     "下次喷印接着往下、不重复序号吗？")
                                      .arg(job_.preparedCount());
  QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : hooks_.frame;
  offer_ = askWithoutWaiting(owner, tr("提示"), text, tr("保留"), recorded ? tr("不写进文档") : tr("不保留"),
                             life_.guard([this](bool keep) {
                               if (keep && hooks_.keepPosition) hooks_.keepPosition();
                             }));
}

// --- the journal ---

void PrintJobWindow::journalClicked() {
  if (journal_) {
    stopJournal();
    return;
  }
  // Over the frame: the box keeps this window free, so a running job can still be stopped.
  saveBox_.ask(hooks_.frame, tr("记录到文件"), uiText("PrintJobWindow", "喷印记录(*.jsonl)|*.jsonl||"), QStringLiteral("jsonl"),
               life_.guard([this](std::optional<std::string> path) {
                 if (!path || journal_) return;
                 auto j = std::make_unique<PrintJournal>(clock_);
                 std::string error;
                 if (!j->open(*path, &error)) {
                   ui_.error(uiGbk("PrintJobWindow", "喷印记录文件打不开：") + utf8ToGbkLossy(error), uiGbk("PrintJobWindow", "提醒"));
                   return;
                 }
                 journal_ = std::move(j);
                 journalPath_ = *path;
                 journalFailed_ = false;
                 journalRecorded_ = hooks_.journalToRecord && hooks_.journalToRecord(journal_.get());
                 if (journalRecorded_) {
                   journalChanged();
                   return;
                 }
                 // Before this window among the observers: its line is written before the window
                 // checks how the writing went.
                 job_.removeObserver(this);
                 job_.addObserver(journal_.get());
                 job_.addObserver(this);
                 journalChanged();
               }));
}

void PrintJobWindow::stopJournal() {
  if (!journal_) return;
  if (journalRecorded_) hooks_.journalToRecord(nullptr);
  else job_.removeObserver(journal_.get());
  journalRecorded_ = false;
  journal_.reset();
  journalPath_.clear();
  journalChanged();
}

void PrintJobWindow::journalChanged() {
  const QString caption = journal_ ? tr("停止记录") : tr("记录到文件...");
  journalButton_->setText(caption);
  journalButton_->setAccessibleName(caption);
  const QString path = QString::fromStdString(journalPath_);
  journalButton_->setToolTip(journal_ ? tr("正在记录到 %1").arg(path) : tr("把每次喷印的内容逐条记录到一个文件里"));
  // Said where it is read: that every print is being recorded, and into which file.
  journalNote_->setText(journal_ ? tr("每次喷印的内容正在记录到：%1").arg(path) : QString());
  journalNote_->setAccessibleDescription(journalNote_->text());
  journalNote_->setVisible(journal_ != nullptr);
}

}  // namespace mq
