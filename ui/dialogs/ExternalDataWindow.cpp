#include "ui/dialogs/ExternalDataWindow.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "editor/dialogs/GbkEntry.h"
#include "editor/dialogs/Numbers.h"
#include "exceldata/ExternalDataDialog.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "ui/dialogs/Choosers.h"
#include "ui/dialogs/DialogKit.h"

namespace mq {

ExternalDataWindow::ExternalDataWindow(DialogServices& s, ExternalDataDialog& d, QWidget* parent)
    : QDialog(parent), s_(s), d_(d) {
  setUpDialog(this, QStringLiteral("外部数据"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int r = 0;
  auto add = [&](const QString& caption, QLineEdit* field) { addLabelled(grid, r, caption, field); };
  path_ = new QLineEdit(fromGbk(d_.path), this);
  path_->setReadOnly(true);
  path_->setMinimumWidth(300);
  add(QStringLiteral("加载路径："), path_);
  auto* browse = button(QStringLiteral("浏览"), this);
  grid->addWidget(browse, 0, 2);
  sheet_ = new QLineEdit(fromGbk(d_.sheetName), this);
  add(QStringLiteral("表单名："), sheet_);
  checkGbk(sheet_, kFixedTextRoom, s.ui, [this](const std::string& t) { d_.sheetName = t; });
  sheet_->installEventFilter(this);
  auto rowField = [this] {
    auto* e = new QLineEdit(this);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), e));
    return e;
  };
  start_ = rowField();
  add(QStringLiteral("起始行："), start_);
  end_ = rowField();
  add(QStringLiteral("终止行："), end_);
  showRows();
  layout->addLayout(grid);

  const FootButtons foot = addFootButtons(this, layout, QStringLiteral("字型选择"), QStringLiteral("退出"));

  connect(browse, &QPushButton::clicked, this, [this] {
    std::optional<std::string> chosen;
    if (auto picked = s_.files.openFile(this, QStringLiteral("打开"), gbkToUtf8Lossy(ExternalDataDialog::fileFilter())))
      chosen = acceptChosenPath(*picked, s_.ui);
    const auto focus = d_.browsed(chosen);
    path_->setText(fromGbk(d_.path));
    if (focus == ExternalDataDialog::Focus::SheetName) sheet_->setFocus(Qt::OtherFocusReason);
  });
  connect(foot.font, &QPushButton::clicked, this, [this] {
    if (auto f = s_.fonts.chooseFont(this, d_.font())) d_.fontChosen(*f);
  });
  connect(foot.ok, &QPushButton::clicked, this, &ExternalDataWindow::accept);
  connect(foot.cancel, &QPushButton::clicked, this, &ExternalDataWindow::reject);
}

bool ExternalDataWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sheet_ && event->type() == QEvent::FocusOut) {
    // Leaving the field for another control of this window; a message box or another window
    // taking the focus is not leaving it.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      d_.sheetNameLeft();
      showRows();
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ExternalDataWindow::showRows() {
  start_->setText(QString::number(d_.startRow));
  end_->setText(QString::number(d_.endRow));
}

bool ExternalDataWindow::readRows() {
  auto start = parseInt32(toUtf8(start_->text()));
  auto end = parseInt32(toUtf8(end_->text()));
  if (!start || !end) {
    s_.ui.messageBox(gbk("起始行和终止行只能是整数。"), gbk("提醒"));
    (start ? end_ : start_)->setFocus();
    return false;
  }
  d_.startRow = *start;
  d_.endRow = *end;
  return true;
}

void ExternalDataWindow::accept() {
  if (!readRows()) return;
  if (d_.ok() == ExternalDataDialog::Close::Ok) QDialog::accept();
}

void ExternalDataWindow::reject() {
  if (d_.cancel() == ExternalDataDialog::Close::Cancel) QDialog::reject();
}

}  // namespace mq
