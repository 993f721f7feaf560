#include "ui/fontlib/FontTaskWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/DialogKit.h"

namespace mq {
namespace {

QProgressBar* bar(const QString& name, QWidget* parent) {
  auto* b = named(new QProgressBar(parent), name);
  b->setRange(0, 1);
  b->setValue(0);
  b->setFormat(QStringLiteral("%p%"));
  b->setMinimumWidth(260);
  return b;
}

}  // namespace

FontTaskWindow::FontTaskWindow(QWidget* parent) : QDialog(parent) {
  setUpDialog(this, QCoreApplication::translate("FontTaskWindow", "字库输出进度"));
  // The frame stays usable while the library is made and sent: this window only reports.
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setMinimumWidth(380);
  layout->addWidget(status_);

  auto* row = new QHBoxLayout;
  generation_ = bar(QCoreApplication::translate("FontTaskWindow", "生成字库"), this);
  auto* label = new QLabel(QCoreApplication::translate("FontTaskWindow", "生成字库"), this);
  label->setBuddy(generation_);
  row->addWidget(label);
  row->addWidget(generation_, 1);
  layout->addLayout(row);

  machinesBox_ = named(new QGroupBox(QCoreApplication::translate("FontTaskWindow", "下载到机器"), this),
                       QCoreApplication::translate("FontTaskWindow", "下载到机器"));
  machines_ = new QGridLayout(machinesBox_);
  machinesBox_->hide();
  layout->addWidget(machinesBox_);

  auto* buttons = new QHBoxLayout;
  button_ = button(QCoreApplication::translate("FontTaskWindow", "取消"), this);
  buttons->addStretch();
  buttons->addWidget(button_);
  layout->addLayout(buttons);
  connect(button_, &QPushButton::clicked, this, &FontTaskWindow::clicked);
}

void FontTaskWindow::startGeneration(int characters) {
  running_ = true;
  cancelling_ = false;
  generation_->setRange(0, std::max(1, characters));
  generation_->setValue(0);
  for (QLabel* l : machineLabels_) l->deleteLater();
  for (QProgressBar* b : machineBars_) b->deleteLater();
  machineLabels_.clear();
  machineBars_.clear();
  machinesBox_->hide();
  setButton(tr("取消"), true);
  show();
  raise();
}

void FontTaskWindow::startDownload(const std::vector<int32_t>& ports) {
  running_ = true;
  cancelling_ = false;
  for (std::size_t k = 0; k < ports.size(); ++k) {
    const QString name = tr("第%1台机器（串口%2）").arg(k + 1).arg(ports[k]);
    auto* b = bar(name, machinesBox_);
    auto* l = new QLabel(name, machinesBox_);
    l->setBuddy(b);
    machines_->addWidget(l, static_cast<int>(k), 0);
    machines_->addWidget(b, static_cast<int>(k), 1);
    machineLabels_.push_back(l);
    machineBars_.push_back(b);
  }
  machinesBox_->show();
  setButton(tr("取消"), true);
  show();
  raise();
}

void FontTaskWindow::waiting() { setButton(tr("取消"), false); }

void FontTaskWindow::setStatus(const QString& text) {
  status_->setText(text);
  status_->setAccessibleName(text);
}

QString FontTaskWindow::status() const { return status_->text(); }

void FontTaskWindow::progress(const FontProgress& p) {
  QProgressBar* b = p.machine < 0 ? generation_ : machineBar(p.machine);
  if (!b) return;
  b->setRange(0, std::max(1, p.total));
  b->setValue(std::clamp(p.done, 0, std::max(1, p.total)));
}

QProgressBar* FontTaskWindow::machineBar(int k) const {
  return k >= 0 && k < static_cast<int>(machineBars_.size()) ? machineBars_[static_cast<std::size_t>(k)] : nullptr;
}

QLabel* FontTaskWindow::machineLabel(int k) const {
  return k >= 0 && k < static_cast<int>(machineLabels_.size()) ? machineLabels_[static_cast<std::size_t>(k)] : nullptr;
}

void FontTaskWindow::finish(const QString& text) {
  running_ = false;
  cancelling_ = false;
  if (!text.isEmpty()) setStatus(text);
  setButton(tr("关闭"), true);
  button_->setFocus(Qt::OtherFocusReason);
}

void FontTaskWindow::setButton(const QString& caption, bool enabled) {
  button_->setText(caption);
  button_->setAccessibleName(caption);
  button_->setEnabled(enabled);
}

void FontTaskWindow::clicked() {
  if (!running_) {
    hide();
    return;
  }
  if (cancelling_) return;
  // The task stops after the step in hand; the window says so until it has.
  cancelling_ = true;
  setButton(tr("正在取消"), false);
  emit cancelRequested();
}

void FontTaskWindow::reject() {
  if (running_) {
    if (button_->isEnabled()) clicked();
    return;
  }
  QDialog::reject();
}

void FontTaskWindow::closeEvent(QCloseEvent* e) {
  if (running_) {
    e->ignore();
    if (button_->isEnabled()) clicked();
    return;
  }
  QDialog::closeEvent(e);
}

}  // namespace mq
