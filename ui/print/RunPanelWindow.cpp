#include "ui/print/RunPanelWindow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/dialogs/DialogKit.h"

namespace mq {
namespace {

QFont largeFont(int pixels, bool bold) {
  QFont f = dialogFont();
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

}  // namespace

RunPanelWindow::RunPanelWindow(RunPanel& panel, std::function<void()> start, std::function<void()> stop,
                               QWidget* parent)
    : QDockWidget(QCoreApplication::translate("RunPanelWindow", "运行"), parent), panel_(panel) {
  setObjectName(QStringLiteral("runPanel"));
  setAccessibleName(QCoreApplication::translate("RunPanelWindow", "运行"));
  setFont(dialogFont());
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);

  auto* buttons = new QHBoxLayout;
  start_ = button(QCoreApplication::translate("RunPanelWindow", "开始打印"), body);
  stop_ = button(QCoreApplication::translate("RunPanelWindow", "停止"), body);
  for (QPushButton* b : {start_, stop_}) {
    b->setFont(largeFont(22, true));
    b->setMinimumHeight(56);
    buttons->addWidget(b);
  }
  start_->setStyleSheet(QStringLiteral("QPushButton:enabled { background: #2e8b3c; color: white; }"));
  stop_->setStyleSheet(QStringLiteral("QPushButton:enabled { background: #c0392b; color: white; }"));
  layout->addLayout(buttons);
  restart_ = button(QCoreApplication::translate("RunPanelWindow", "重新计数…"), body);
  restart_->setToolTip(QCoreApplication::translate(
      "RunPanelWindow", "从文档里的计数器和表格行重新开始喷印，不接着作业存储记下的位置；作业存储会记下这是有意的"));
  restart_->hide();
  layout->addWidget(restart_, 0, Qt::AlignLeft);

  auto* row = new QHBoxLayout;
  auto* quantityCaption = new QLabel(QCoreApplication::translate("RunPanelWindow", "打印数量"), body);
  quantity_ = named(new QSpinBox(body), QCoreApplication::translate("RunPanelWindow", "打印数量"));
  quantity_->setRange(0, 99999999);
  quantity_->setSpecialValueText(QCoreApplication::translate("RunPanelWindow", "不限"));
  quantity_->setToolTip(QCoreApplication::translate("RunPanelWindow", "喷印这么多个产品后自动停止；0 为不限"));
  quantityCaption->setBuddy(quantity_);
  row->addWidget(quantityCaption);
  row->addWidget(quantity_, 1);
  layout->addLayout(row);

  confirmed_ = named(new QLabel(body), QCoreApplication::translate("RunPanelWindow", "已确认"));
  confirmed_->setFont(largeFont(36, true));
  confirmed_->setToolTip(QCoreApplication::translate("RunPanelWindow", "每台机器都确认喷印了的产品数"));
  layout->addWidget(confirmed_);

  for (int k = 0; k < kMachines; ++k) {
    auto* l = new QLabel(body);
    heads_[static_cast<std::size_t>(k)] = l;
    layout->addWidget(l);
  }

  scanners_ = named(new QLabel(body), QCoreApplication::translate("RunPanelWindow", "扫描器"));
  scanners_->setWordWrap(true);
  layout->addWidget(scanners_);

  banner_ = named(new QLabel(body), QCoreApplication::translate("RunPanelWindow", "消息"));
  banner_->setWordWrap(true);
  banner_->setMinimumHeight(40);
  banner_->setFont(largeFont(16, true));
  layout->addWidget(banner_);

  unconfirmedTitle_ =
      new QLabel(QCoreApplication::translate("RunPanelWindow", "已发送、机器没有确认的喷印，请检查这些产品："), body);
  unconfirmedTitle_->setWordWrap(true);
  unconfirmed_ = named(new QListWidget(body), QCoreApplication::translate("RunPanelWindow", "未确认的喷印"));
  unconfirmed_->setMinimumHeight(60);
  layout->addWidget(unconfirmedTitle_);
  layout->addWidget(unconfirmed_, 1);
  layout->addStretch();
  setWidget(body);

  connect(start_, &QPushButton::clicked, this, [start] { start(); });
  connect(stop_, &QPushButton::clicked, this, [stop] { stop(); });
  connect(quantity_, &QSpinBox::valueChanged, this, [this](int v) { panel_.setQuantity(v); });
  panel_.onChange = [this] { refresh(); };
  refresh();
}

void RunPanelWindow::setRestart(std::function<void()> restart) {
  restart_->disconnect(this);
  connect(restart_, &QPushButton::clicked, this, [restart] { restart(); });
  restart_->show();
}

void RunPanelWindow::refresh() {
  const bool running = panel_.running();
  start_->setEnabled(!running);
  restart_->setEnabled(!running);
  stop_->setEnabled(running);
  confirmed_->setText(tr("已确认：%1").arg(panel_.confirmed()));
  confirmed_->setAccessibleDescription(confirmed_->text());
  const auto heads = panel_.heads();
  for (int k = 0; k < kMachines; ++k) {
    QLabel* l = heads_[static_cast<std::size_t>(k)];
    if (static_cast<std::size_t>(k) >= heads.size()) {
      l->hide();
      continue;
    }
    const RunPanel::Head& h = heads[static_cast<std::size_t>(k)];
    const QString text = fromGbk(RunPanel::headText(h));
    l->setText(text);
    l->setAccessibleName(text);
    const bool bad = h.state == RunPanel::HeadState::Lost || h.state == RunPanel::HeadState::Silent;
    const bool busy = h.state != RunPanel::HeadState::Idle && !bad;
    l->setStyleSheet(bad    ? QStringLiteral("color: white; background: #c0392b; padding: 2px;")
                     : busy ? QStringLiteral("color: #1e6b2a; padding: 2px;")
                            : QStringLiteral("color: #606060; padding: 2px;"));
    l->show();
  }
  QStringList scans;
  for (const std::string& line : panel_.scannerLines()) scans << fromGbk(line);
  scanners_->setText(scans.join(QLatin1Char('\n')));
  scanners_->setAccessibleDescription(scanners_->text());
  scanners_->setVisible(!scans.isEmpty());
  const QString banner = fromGbk(panel_.banner());
  banner_->setText(banner);
  banner_->setAccessibleDescription(banner);
  banner_->setStyleSheet(panel_.alarm() ? QStringLiteral("color: white; background: #c0392b; padding: 4px;")
                                        : QStringLiteral("color: #1e6b2a; padding: 4px;"));
  banner_->setVisible(!banner.isEmpty());
  unconfirmed_->clear();
  for (const std::string& u : panel_.unconfirmed()) unconfirmed_->addItem(QString::fromStdString(u));
  const bool any = !panel_.unconfirmed().empty();
  unconfirmed_->setVisible(any);
  unconfirmedTitle_->setVisible(any);
}

}  // namespace mq
