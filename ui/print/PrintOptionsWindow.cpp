#include "ui/print/PrintOptionsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/CMarquillDoc.h"
#include "platform/Gbk.h"
#include "ui/dialogs/DialogKit.h"
#include "ui/print/StoreSettingsWindow.h"

namespace mq {
namespace {

QString headName(int k) { return QCoreApplication::translate("PrintOptionsWindow", "喷印头%1").arg(k + 1); }

QLineEdit* numberField(QWidget* parent) {
  auto* f = new QLineEdit(parent);
  f->setMaxLength(12);
  f->setMinimumWidth(70);
  return f;
}

QString text(const std::string& ascii) { return QString::fromStdString(ascii); }
std::string text(const QLineEdit* f) { return f->text().toStdString(); }

}  // namespace

PrintOptionsWindow::PrintOptionsWindow(CMarquillDoc& doc, Ui& ui, const std::vector<int32_t>& ports, QWidget* parent)
    : QDialog(parent), doc_(doc), logic_(doc.options, doc.heads, ui) {
  setUpDialog(this, QCoreApplication::translate("PrintOptionsWindow", "喷印选项"));
  // Modal to the main frame alone: a print job's window is not held up by the options.
  setWindowModality(Qt::WindowModal);
  logic_.initDialog(ports);
  logic_.setScanners(doc.config().scanners());

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  layout->addLayout(top);

  // The line's options, as caption and field.
  auto* line = new QGridLayout;
  top->addLayout(line);
  int r = 0;
  addLabelled(line, r, QCoreApplication::translate("PrintOptionsWindow", "编辑区宽度(mm)"), width_ = numberField(this));
  addLabelled(line, r, QCoreApplication::translate("PrintOptionsWindow", "喷印延迟(mm)"), delay_ = numberField(this));
  addLabelled(line, r, QCoreApplication::translate("PrintOptionsWindow", "喷印速度(mm)"), speed_ = numberField(this));
  addLabelled(line, r, QCoreApplication::translate("PrintOptionsWindow", "吐墨次数"), spits_ = numberField(this));
  addLabelled(line, r, QCoreApplication::translate("PrintOptionsWindow", "待机(mm)清喷头"),
              idleClean_ = numberField(this));
  // The check box is the caption of its field.
  continuousOn_ = named(new QCheckBox(QCoreApplication::translate("PrintOptionsWindow", "连续喷印(mm)"), this),
                        QCoreApplication::translate("PrintOptionsWindow", "连续喷印(mm)"));
  continuous_ = named(numberField(this), QCoreApplication::translate("PrintOptionsWindow", "连续喷印(mm)"));
  line->addWidget(continuousOn_, r, 0);
  line->addWidget(continuous_, r, 1);
  ++r;
  addLabelled(line, r, QCoreApplication::translate("PrintOptionsWindow", "加速喷印率(%)"), accel_ = numberField(this));

  auto* flags = new QVBoxLayout;
  top->addLayout(flags);
  encoder_ = named(new QCheckBox(QCoreApplication::translate("PrintOptionsWindow", "编码器"), this),
                   QCoreApplication::translate("PrintOptionsWindow", "编码器"));
  autoUpdate_ = named(new QCheckBox(QCoreApplication::translate("PrintOptionsWindow", "自动更新喷印内容"), this),
                      QCoreApplication::translate("PrintOptionsWindow", "自动更新喷印内容"));
  reverse_ = named(new QCheckBox(QCoreApplication::translate("PrintOptionsWindow", "上下颠倒喷印"), this),
                   QCoreApplication::translate("PrintOptionsWindow", "上下颠倒喷印"));
  for (QCheckBox* c : {encoder_, autoUpdate_, reverse_}) flags->addWidget(c);
  // Where the print runs are recorded: a setting of the program, not of the document.
  storeButton_ = button(QCoreApplication::translate("PrintOptionsWindow", "作业存储..."), this);
  flags->addWidget(storeButton_);
  connect(storeButton_, &QPushButton::clicked, this, [this, &ui] {
    auto* w = new StoreSettingsWindow(ComConfig::standard(), ui, this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::WindowModal);
    w->open();
  });
  auto* headsRow = new QHBoxLayout;
  // Named before its entries go in: assistive tools take its name from the first look.
  heads_ = named(new QComboBox(this), QCoreApplication::translate("PrintOptionsWindow", "选择喷印头"));
  for (const auto& e : PrintOptionsDialog::headConfigEntries()) heads_->addItem(text(e));
  auto* headsLabel = new QLabel(QCoreApplication::translate("PrintOptionsWindow", "选择喷印头"), this);
  headsLabel->setBuddy(heads_);
  headsRow->addWidget(headsLabel);
  headsRow->addWidget(heads_);
  flags->addLayout(headsRow);
  flags->addStretch();

  // One row per head; a row's controls are named by the head and the column they stand in.
  auto* table = new QGridLayout;
  layout->addLayout(table);
  const QString columns[] = {QCoreApplication::translate("PrintOptionsWindow", "上下颠倒"),
                             QCoreApplication::translate("PrintOptionsWindow", "左右相反"),
                             QCoreApplication::translate("PrintOptionsWindow", "喷印偏移(mm)"),
                             QCoreApplication::translate("PrintOptionsWindow", "Com口"),
                             QCoreApplication::translate("PrintOptionsWindow", "扫描器"),
                             QCoreApplication::translate("PrintOptionsWindow", "距离"),
                             QCoreApplication::translate("PrintOptionsWindow", "读取失败字符串"),
                             QCoreApplication::translate("PrintOptionsWindow", "连续失败停机")};
  for (int c = 0; c < 8; ++c) table->addWidget(new QLabel(columns[c], this), 0, c + 1, Qt::AlignCenter);
  table->setHorizontalSpacing(12);
  for (int k = 0; k < 8; ++k) {
    Row& row = rows_[static_cast<std::size_t>(k)];
    const QString head = headName(k);
    row.label = new QLabel(head, this);
    row.upsideDown = named(new QCheckBox(this), head + QStringLiteral(" ") + columns[0]);
    row.mirror = named(new QCheckBox(this), head + QStringLiteral(" ") + columns[1]);
    row.offset = named(numberField(this), head + QStringLiteral(" ") + columns[2]);
    row.port = named(new QComboBox(this), head + QStringLiteral(" ") + columns[3]);
    for (const auto& p : logic_.portEntries) row.port->addItem(text(p));
    row.scanner = named(new QLineEdit(this), head + QStringLiteral(" ") + columns[4]);
    row.scanner->setToolTip(QCoreApplication::translate(
        "PrintOptionsWindow", "喷印头后面的扫描器：串口号（经端口映射），或扫描器自己的服务器 tcp:主机:端口；空着就是没有扫描器"));
    row.scanner->setMinimumWidth(90);
    row.distance = named(numberField(this), head + QStringLiteral(" ") + columns[5]);
    row.distance->setToolTip(QCoreApplication::translate("PrintOptionsWindow", "喷印头和扫描器之间有几个产品"));
    row.noRead = named(new QLineEdit(this), head + QStringLiteral(" ") + columns[6]);
    row.stopAfter = named(numberField(this), head + QStringLiteral(" ") + columns[7]);
    row.stopAfter->setToolTip(QCoreApplication::translate("PrintOptionsWindow", "连续这么多个产品没有通过校验就停机；0 为不停机"));
    table->addWidget(row.label, k + 1, 0);
    table->addWidget(row.upsideDown, k + 1, 1, Qt::AlignCenter);
    table->addWidget(row.mirror, k + 1, 2, Qt::AlignCenter);
    table->addWidget(row.offset, k + 1, 3);
    table->addWidget(row.port, k + 1, 4);
    table->addWidget(row.scanner, k + 1, 5);
    table->addWidget(row.distance, k + 1, 6);
    table->addWidget(row.noRead, k + 1, 7);
    table->addWidget(row.stopAfter, k + 1, 8);
  }
  note_ = named(new QLabel(this), QCoreApplication::translate("PrintOptionsWindow", "提示"));
  note_->setWordWrap(true);
  note_->hide();
  layout->addWidget(note_);
  FootButtons foot = addFootButtons(this, layout, QString(), QCoreApplication::translate("PrintOptionsWindow", "取消"));
  connect(foot.ok, &QPushButton::clicked, this, &PrintOptionsWindow::accept);
  connect(foot.cancel, &QPushButton::clicked, this, &PrintOptionsWindow::reject);

  load();

  // The width is limited as it is typed, and again when "自动更新喷印内容" changes; the note says so.
  auto showNote = [this] {
    note_->setText(fromGbk(logic_.limitNote));
    note_->setVisible(!logic_.limitNote.empty());
  };
  connect(width_, &QLineEdit::textEdited, this, [this, showNote](const QString& t) {
    logic_.editWidthText = t.toStdString();
    logic_.editWidthChanged();
    if (text(logic_.editWidthText) != t) width_->setText(text(logic_.editWidthText));
    showNote();
  });
  connect(autoUpdate_, &QCheckBox::clicked, this, [this, showNote](bool on) {
    logic_.editWidthText = text(width_);
    logic_.autoUpdateClicked(on);
    width_->setText(text(logic_.editWidthText));
    showNote();
  });
  connect(encoder_, &QCheckBox::clicked, this, [this](bool on) {
    logic_.encoderClicked(on);
    speed_->setEnabled(logic_.speedEnabled());
  });
  connect(heads_, &QComboBox::activated, this, [this](int index) {
    readBack();  // what the rows hold goes with them
    logic_.headConfigChanged(index);
    showRows();
  });
}

void PrintOptionsWindow::load() {
  width_->setText(text(logic_.editWidthText));
  delay_->setText(text(logic_.delayText));
  speed_->setText(text(logic_.speedText));
  spits_->setText(text(logic_.spitText));
  idleClean_->setText(text(logic_.idleCleanText));
  continuous_->setText(text(logic_.continuousText));
  accel_->setText(text(logic_.accelText));
  continuousOn_->setChecked(logic_.continuousOn);
  encoder_->setChecked(logic_.encoder);
  autoUpdate_->setChecked(logic_.autoUpdate);
  reverse_->setChecked(logic_.reverseHeadOrder);
  speed_->setEnabled(logic_.speedEnabled());
  // A configuration the list does not offer (a document may hold any) shows no entry.
  const int index = logic_.headConfigIndex;
  heads_->setCurrentIndex(index >= 0 && index < heads_->count() ? index : -1);
  showRows();
  for (std::size_t k = 0; k < 8; ++k) rows_[k].port->setCurrentIndex(logic_.rows[k].portIndex);
}

void PrintOptionsWindow::showRows() {
  for (std::size_t k = 0; k < 8; ++k) {
    const PrintOptionsDialog::HeadRow& h = logic_.rows[k];
    Row& row = rows_[k];
    row.upsideDown->setChecked(h.upsideDown);
    row.mirror->setChecked(h.mirror);
    row.offset->setText(text(h.offsetText));
    row.scanner->setText(fromGbk(h.scannerPort));
    row.distance->setText(text(h.scanDistanceText));
    row.noRead->setText(fromGbk(h.noReadText));
    row.stopAfter->setText(text(h.stopAfterText));
    for (QWidget* w : std::initializer_list<QWidget*>{row.label, row.upsideDown, row.mirror, row.offset, row.port,
                                                      row.scanner, row.distance, row.noRead, row.stopAfter}) {
      w->setVisible(h.visible);
      w->setEnabled(h.enabled);
    }
  }
}

void PrintOptionsWindow::readBack() {
  logic_.editWidthText = text(width_);
  logic_.delayText = text(delay_);
  logic_.speedText = text(speed_);
  logic_.spitText = text(spits_);
  logic_.idleCleanText = text(idleClean_);
  logic_.continuousText = text(continuous_);
  logic_.accelText = text(accel_);
  logic_.continuousOn = continuousOn_->isChecked();
  logic_.encoder = encoder_->isChecked();
  logic_.autoUpdate = autoUpdate_->isChecked();
  logic_.reverseHeadOrder = reverse_->isChecked();
  for (std::size_t k = 0; k < 8; ++k) {
    logic_.rows[k].upsideDown = rows_[k].upsideDown->isChecked();
    logic_.rows[k].mirror = rows_[k].mirror->isChecked();
    logic_.rows[k].offsetText = text(rows_[k].offset);
    logic_.rows[k].portIndex = rows_[k].port->currentIndex();
    logic_.rows[k].scannerPort = utf8ToGbkLossy(rows_[k].scanner->text().toStdString());
    logic_.rows[k].scanDistanceText = text(rows_[k].distance);
    logic_.rows[k].noReadText = utf8ToGbkLossy(rows_[k].noRead->text().toStdString());
    logic_.rows[k].stopAfterText = text(rows_[k].stopAfter);
  }
}

void PrintOptionsWindow::accept() {
  readBack();
  if (!logic_.ok(doc_.config())) {
    refused_ = true;
    // The dialog stays open on the field the message named, with what was typed.
    load();
    if (logic_.refused) {
      QLineEdit* f = logic_.refused->head >= 0 ? rows_[static_cast<std::size_t>(logic_.refused->head)].offset
                                                : field(logic_.refused->field);
      if (f) {
        f->setFocus();
        f->selectAll();
      }
    }
    return;
  }
  const PrintOptions options = doc_.options;
  const HeadSettings heads = doc_.heads;
  logic_.apply(doc_.options, doc_.heads);
  if (doc_.options != options || doc_.heads != heads) doc_.changed = 1;
  QDialog::accept();
}

QLineEdit* PrintOptionsWindow::field(PrintOptionField f) const {
  switch (f) {
    case PrintOptionField::EditWidth: return width_;
    case PrintOptionField::Delay: return delay_;
    case PrintOptionField::Speed: return speed_;
    case PrintOptionField::SpitCount: return spits_;
    case PrintOptionField::IdleClean: return idleClean_;
    case PrintOptionField::Continuous: return continuous_;
    case PrintOptionField::Accel: return accel_;
    case PrintOptionField::HeadOffset: break;
  }
  return nullptr;
}

void PrintOptionsWindow::reject() {
  // A refused OK had already stored the head rows and their ports.
  if (refused_ && doc_.heads != logic_.heads()) {
    doc_.heads = logic_.heads();
    doc_.changed = 1;
  }
  QDialog::reject();
}

}  // namespace mq
