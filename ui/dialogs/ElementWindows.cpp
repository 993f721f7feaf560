#include "ui/dialogs/ElementWindows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/dialogs/ElementDialogs.h"
#include "editor/dialogs/GbkEntry.h"
#include "editor/dialogs/Preview.h"
#include "platform/Ui.h"
#include "ui/dialogs/Choosers.h"
#include "ui/dialogs/DialogKit.h"
#include "ui/dialogs/Panels.h"

namespace mq {

ElementWindow::ElementWindow(DialogServices& s, ElementDialog& logic, const QString& caption, bool fontButton,
                             const QString& cancelCaption, QWidget* parent)
    : QDialog(parent), services_(s), logic_(logic), fontButton_(fontButton), cancelCaption_(cancelCaption) {
  setUpDialog(this, caption);
  body_ = new QVBoxLayout(this);
}

void ElementWindow::finish() {
  controls_ = new ElementControlsBox(this);
  controls_->load(logic_.controls);
  body_->addWidget(controls_);
  const FootButtons foot = addFootButtons(this, body_, fontButton_ ? tr("字型") : QString(), cancelCaption_);
  if (foot.font)
    connect(foot.font, &QPushButton::clicked, this, [this] {
      if (auto f = services_.fonts.chooseFont(this, logic_.font)) logic_.font = *f;
    });
  ok_ = foot.ok;
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(foot.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ElementWindow::accept() {
  logic_.controls = controls_->read();
  QDialog::accept();
}

FixedTextWindow::FixedTextWindow(DialogServices& s, FixedTextDialog& d, QWidget* parent)
    : ElementWindow(s, d, QCoreApplication::translate("ElementWindows", "固定文本"), true,
                    QCoreApplication::translate("ElementWindows", "退出"), parent) {
  auto* label = new QLabel(QCoreApplication::translate("ElementWindows", "文本"), this);
  auto* text = named(new QPlainTextEdit(this), QCoreApplication::translate("ElementWindows", "文本"));
  label->setBuddy(text);
  text->setPlainText(QString::fromStdString(fromModelLines(shownText(d.text))));
  text->setTabChangesFocus(true);
  text->setMinimumSize(360, 120);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  checkGbkLines(text, kFixedTextRoom, s.ui, [&d](const std::string& t) { d.text = t; });
  body()->addWidget(label);
  body()->addWidget(text);
  finish();
  text->setFocus();
}

DateTimeWindow::DateTimeWindow(DialogServices& s, DateTimeDialog& d, QWidget* parent)
    : ElementWindow(s, d, QCoreApplication::translate("ElementWindows", "日期时间"), true,
                    QCoreApplication::translate("ElementWindows", "退出"), parent) {
  body()->addWidget(new DatePanel(d.date, this));
  finish();
}

CounterWindow::CounterWindow(DialogServices& s, CounterDialog& d, QWidget* parent)
    : ElementWindow(s, d, QCoreApplication::translate("ElementWindows", "计数器"), true,
                    QCoreApplication::translate("ElementWindows", "退出"), parent) {
  body()->addWidget(new CounterPanel(d.counter, kCounterSuffixRoom, s.ui, this));
  finish();
}

PictureWindow::PictureWindow(DialogServices& s, PictureDialog& d, QWidget* parent)
    : ElementWindow(s, d, QCoreApplication::translate("ElementWindows", "图形图片"), false,
                    QCoreApplication::translate("ElementWindows", "退出"), parent),
      d_(d) {
  auto* row = new QHBoxLayout;
  auto* frame = new QGroupBox(this);
  auto* frameLayout = new QVBoxLayout(frame);
  preview_ = new PreviewArea(kPicturePreviewWidth, kPicturePreviewHeight,
                             QCoreApplication::translate("ElementWindows", "图片预览"), frame);
  preview_->setPicture(d_.preview());
  frameLayout->addWidget(preview_);
  auto* side = new QVBoxLayout;
  auto* add = button(QCoreApplication::translate("ElementWindows", "添加图片"), this);
  auto* clear = button(QCoreApplication::translate("ElementWindows", "清除"), this);
  side->addWidget(add);
  side->addWidget(clear);
  side->addStretch();
  row->addWidget(frame);
  row->addLayout(side);
  body()->addLayout(row);
  connect(add, &QPushButton::clicked, this, [this] {
    auto chosen = services_.files.openFile(this, QCoreApplication::translate("ElementWindows", "打开"),
                                           PictureDialog::fileFilter());
    if (!chosen) return;
    auto path = acceptChosenPath(*chosen, services_.ui);
    if (!path) return;
    d_.chosen(*path, services_.ui);
    preview_->setPicture(d_.preview());
  });
  connect(clear, &QPushButton::clicked, this, [this] {
    d_.clear();
    preview_->setPicture(d_.preview());
  });
  finish();
}

MeasureWindow::MeasureWindow(DialogServices& s, MeasureDialog& d, QWidget* parent)
    : ElementWindow(s, d, QCoreApplication::translate("ElementWindows", "度量衡控件"), true,
                    QCoreApplication::translate("ElementWindows", "关闭"), parent),
      d_(d) {
  auto* grid = new QGridLayout;
  body()->addLayout(grid);
  int r = 0;
  auto* port = new QComboBox(this);
  addLabelled(grid, r, QCoreApplication::translate("ElementWindows", "串口选择:"), port);
  for (int i = 1; i <= MeasureDialog::kPortCount; ++i) port->addItem(QString::number(i));
  port->setCurrentIndex(d.port);
  connect(port, &QComboBox::currentIndexChanged, this, [&d](int i) { d.port = i; });
  addLabelled(grid, r, QCoreApplication::translate("ElementWindows", "测量数据位数"),
              new StepField(
                  MeasureDialog::kDigitsRange, [&d] { return d.digits; }, [&d](bool up) { d.spinDigits(up); },
                  [&d](int32_t n) { d.setDigits(n); }, this));
  finish();
}

void MeasureWindow::accept() {
  if (!d_.ok(services_.ui)) return;
  ElementWindow::accept();
}

}  // namespace mq
