#include "ui/print/StoreSettingsWindow.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "platform/UiText.h"
#include "store/JobStore.h"
#include "store/StoreSettings.h"
#include "ui/dialogs/DialogKit.h"

namespace mq {

StoreSettingsWindow::StoreSettingsWindow(const ComConfig& config, Ui& ui, QWidget* parent)
    : QDialog(parent), config_(config), ui_(ui) {
  setUpDialog(this, QCoreApplication::translate("StoreSettingsWindow", "作业存储"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  layout->addLayout(form);
  int r = 0;
  addLabelled(form, r, QCoreApplication::translate("StoreSettingsWindow", "存储地址"), url_ = new QLineEdit(this));
  addLabelled(form, r, QCoreApplication::translate("StoreSettingsWindow", "工位名称"), station_ = new QLineEdit(this));
  url_->setMinimumWidth(360);
  url_->setPlaceholderText(QString::fromStdString(chooseStoreUrl("", "")));
  station_->setPlaceholderText(QString::fromStdString(chooseStation("", "")));
  auto* hint =
      named(new QLabel(QCoreApplication::translate(
                           "StoreSettingsWindow",
                           "sqlite:文件 或 postgresql://...；空着用默认的存储。多个工位共用计数、数据行和代码池时，"
                           "填同一个 PostgreSQL 地址。"),
                       this),
            QCoreApplication::translate("StoreSettingsWindow", "提示"));
  hint->setWordWrap(true);
  layout->addWidget(hint);
  FootButtons foot =
      addFootButtons(this, layout, QString(), QCoreApplication::translate("StoreSettingsWindow", "取消"));
  connect(foot.ok, &QPushButton::clicked, this, &StoreSettingsWindow::accept);
  connect(foot.cancel, &QPushButton::clicked, this, &StoreSettingsWindow::reject);
  const StoreSettings s = StoreSettings::load(config_);
  url_->setText(QString::fromStdString(s.url));
  station_->setText(QString::fromStdString(s.station));
}

void StoreSettingsWindow::accept() {
  StoreSettings s{url_->text().trimmed().toStdString(), station_->text().trimmed().toStdString()};
  std::string why;
  if (!s.save(config_, &why)) {
    ui_.error(utf8ToGbkLossy(withArgs(uiText("StoreSettingsWindow", "作业存储的设置没有保存：%1"), {why})), uiGbk("StoreSettingsWindow", "提醒"));
    return;
  }
  QDialog::accept();
}

}  // namespace mq
