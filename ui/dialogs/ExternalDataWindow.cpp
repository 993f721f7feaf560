#include "ui/dialogs/ExternalDataWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editor/dialogs/ExternalDataDialog.h"
#include "editor/dialogs/GbkEntry.h"
#include "editor/dialogs/Numbers.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "platform/UiText.h"
#include "ui/dialogs/Choosers.h"
#include "ui/dialogs/DialogKit.h"

namespace mq {

ExternalDataWindow::ExternalDataWindow(DialogServices& s, ExternalDataDialog& d, QWidget* parent)
    : QDialog(parent), s_(s), d_(d) {
  setUpDialog(this, QCoreApplication::translate("ExternalDataWindow", "外部数据"));
  auto* layout = new QVBoxLayout(this);
  auto* sources = new QHBoxLayout;
  workbook_ = named(new QRadioButton(QCoreApplication::translate("ExternalDataWindow", "表格文件"), this),
                    QCoreApplication::translate("ExternalDataWindow", "表格文件"));
  pool_ = named(new QRadioButton(QCoreApplication::translate("ExternalDataWindow", "代码池"), this),
                QCoreApplication::translate("ExternalDataWindow", "代码池"));
  remote_ = named(new QRadioButton(QCoreApplication::translate("ExternalDataWindow", "远程字段"), this),
                  QCoreApplication::translate("ExternalDataWindow", "远程字段"));
  remote_->setToolTip(
      QCoreApplication::translate("ExternalDataWindow", "每次喷印取喷印站为这个字段最后收到的值（批号、日期等由生产系统下发）"));
  sources->addWidget(workbook_);
  sources->addWidget(pool_);
  sources->addWidget(remote_);
  sources->addStretch();
  layout->addLayout(sources);
  auto* grid = new QGridLayout;
  int r = 0;
  auto add = [&](const QString& caption, QLineEdit* field) { addLabelled(grid, r, caption, field); };
  path_ = new QLineEdit(fromGbk(d_.path), this);
  path_->setReadOnly(true);
  path_->setMinimumWidth(300);
  add(QCoreApplication::translate("ExternalDataWindow", "加载路径："), path_);
  browse_ = button(QCoreApplication::translate("ExternalDataWindow", "浏览"), this);
  grid->addWidget(browse_, 0, 2);
  sheet_ = new QLineEdit(fromGbk(d_.sheetName), this);
  add(QCoreApplication::translate("ExternalDataWindow", "表单名："), sheet_);
  checkGbk(sheet_, kFixedTextRoom, s.ui, [this](const std::string& t) { d_.sheetName = t; });
  sheet_->installEventFilter(this);
  auto rowField = [this] {
    auto* e = new QLineEdit(this);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), e));
    return e;
  };
  sheets_ = new QListWidget(this);
  sheets_->setMaximumHeight(90);
  addLabelled(grid, r, QCoreApplication::translate("ExternalDataWindow", "表单列表"), sheets_);
  if (d_.column > 0) {
    column_ = new QComboBox(this);
    addLabelled(grid, r, QCoreApplication::translate("ExternalDataWindow", "列："), column_);
  }
  start_ = rowField();
  add(QCoreApplication::translate("ExternalDataWindow", "起始行："), start_);
  end_ = rowField();
  add(QCoreApplication::translate("ExternalDataWindow", "终止行："), end_);
  pools_ = new QListWidget(this);
  pools_->setMaximumHeight(90);
  addLabelled(grid, r, QCoreApplication::translate("ExternalDataWindow", "代码池列表"), pools_);
  // Why there is no pool to choose: the store cannot be opened, or it has none.
  poolNote_ = new QLabel(this);
  poolNote_->setWordWrap(true);
  poolNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(poolNote_, r++, 1, 1, 2);
  field_ = new QLineEdit(QString::fromStdString(d_.field), this);
  field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_.-]{0,64}")), field_));
  addLabelled(grid, r, QCoreApplication::translate("ExternalDataWindow", "字段名称："), field_);
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& t) { d_.field = t.toStdString(); });
  import_ = button(QCoreApplication::translate("ExternalDataWindow", "导入代码..."), this);
  import_->setToolTip(QCoreApplication::translate("ExternalDataWindow", "把代码文件或表格的一列导入作业存储的代码池"));
  import_->setVisible(d_.canImport());
  grid->addWidget(import_, r - 3, 2);
  layout->addLayout(grid);
  preview_ = named(new QTableWidget(this), QCoreApplication::translate("ExternalDataWindow", "预览"));
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview_->setMinimumHeight(120);
  // The rows are numbered in the header's place by the first column of the sheet itself: the
  // header and its corner button would only be one more thing to tab past.
  preview_->verticalHeader()->hide();
  layout->addWidget(preview_);
  showSheet();
  (d_.source() == ExternalDataDialog::Source::Pool    ? pool_
   : d_.source() == ExternalDataDialog::Source::Field ? remote_
                                                      : workbook_)
      ->setChecked(true);
  showSource();
  auto chosen = [this](QRadioButton* b, ExternalDataDialog::Source source) {
    connect(b, &QRadioButton::toggled, this, [this, source](bool on) {
      if (!on) return;
      d_.sourceChosen(source);
      showSource();
    });
  };
  chosen(workbook_, ExternalDataDialog::Source::Workbook);
  chosen(pool_, ExternalDataDialog::Source::Pool);
  chosen(remote_, ExternalDataDialog::Source::Field);
  connect(pools_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < d_.pools.size()) d_.poolChosen(d_.pools[static_cast<std::size_t>(row)]);
  });
  connect(sheets_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const std::string name = gbk(toUtf8(item->text()));
    sheet_->setText(item->text());
    d_.sheetChosen(name);
    showSheet();
  });

  const FootButtons foot = addFootButtons(this, layout, QCoreApplication::translate("ExternalDataWindow", "字型选择"),
                                          QCoreApplication::translate("ExternalDataWindow", "退出"));

  connect(browse_, &QPushButton::clicked, this, [this] {
    std::optional<std::string> chosen;
    if (auto picked = s_.files.openFile(this, QCoreApplication::translate("ExternalDataWindow", "打开"),
                                        gbkToUtf8Lossy(ExternalDataDialog::fileFilter())))
      chosen = acceptChosenPath(*picked, s_.ui);
    const auto focus = d_.browsed(chosen);
    path_->setText(fromGbk(d_.path));
    sheet_->setText(fromGbk(d_.sheetName));
    showSheet();
    if (focus == ExternalDataDialog::Focus::SheetName) sheet_->setFocus(Qt::OtherFocusReason);
  });
  connect(foot.font, &QPushButton::clicked, this, [this] {
    if (auto f = s_.fonts.chooseFont(this, d_.font())) d_.fontChosen(*f);
  });
  connect(import_, &QPushButton::clicked, this, &ExternalDataWindow::importCodes);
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
      showSheet();
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ExternalDataWindow::importCodes() {
  QDialog box(this);
  setUpDialog(&box, tr("导入代码"));
  auto* layout = new QVBoxLayout(&box);
  auto* grid = new QGridLayout;
  int r = 0;
  auto* name = new QLineEdit(fromGbk(d_.pool), &box);
  addLabelled(grid, r, tr("代码池名称"), name);
  auto* file = new QLineEdit(&box);
  file->setReadOnly(true);
  file->setMinimumWidth(300);
  addLabelled(grid, r, tr("代码文件"), file);
  auto* browse = button(tr("浏览"), &box);
  grid->addWidget(browse, r - 1, 2);
  auto* column = new QSpinBox(&box);
  column->setRange(1, 256);
  addLabelled(grid, r, tr("表格的列"), column);
  auto* sheet = new QLineEdit(&box);
  sheet->setPlaceholderText(tr("第一个表单"));
  addLabelled(grid, r, tr("表单名"), sheet);
  auto* note = new QLabel(tr("代码文件每行一个代码；表格取一列的代码。池中已有的代码不再导入。"), &box);
  note->setWordWrap(true);
  layout->addLayout(grid);
  layout->addWidget(note);
  const FootButtons foot = addFootButtons(&box, layout, QString(), tr("取消"));
  // The column and the sheet are a spreadsheet's.
  auto showKind = [=] {
    const QString f = file->text().toLower();
    const bool sheetFile = f.endsWith(QLatin1String(".xls")) || f.endsWith(QLatin1String(".xlsx")) || f.endsWith(QLatin1String(".csv"));
    column->setEnabled(sheetFile);
    sheet->setEnabled(sheetFile);
  };
  showKind();
  connect(browse, &QPushButton::clicked, &box, [this, &box, file, showKind] {
    const std::string filter =
        uiText("ExternalDataWindow", "代码文件(*.txt *.csv *.xls *.xlsx)|*.txt;*.csv;*.xls;*.xlsx|所有文件(*.*)|*.*|");
    if (auto picked = s_.files.openFile(&box, tr("导入代码"), filter)) file->setText(QString::fromStdString(*picked));
    showKind();
  });
  connect(foot.cancel, &QPushButton::clicked, &box, &QDialog::reject);
  connect(foot.ok, &QPushButton::clicked, &box, [this, &box, name, file, column, sheet] {
    auto poolName = utf8ToGbk(toUtf8(name->text().trimmed()));
    if (!poolName) {
      s_.ui.warning(uiGbk("ExternalDataWindow", "代码池的名称里有GBK不能表示的字符。"), uiGbk("ExternalDataWindow", "提醒"));
      return;
    }
    std::optional<std::string> sheetName;
    if (sheet->isEnabled() && !sheet->text().trimmed().isEmpty()) {
      sheetName = utf8ToGbk(toUtf8(sheet->text().trimmed()));
      if (!sheetName) {
        s_.ui.warning(uiGbk("ExternalDataWindow", "表单名里有GBK不能表示的字符。"), uiGbk("ExternalDataWindow", "提醒"));
        return;
      }
    }
    const int col = column->isEnabled() ? column->value() : 1;
    if (d_.importCodes(*poolName, toUtf8(file->text()), col, sheetName ? &*sheetName : nullptr)) box.accept();
  });
  if (box.exec() != QDialog::Accepted) return;
  pool_->setChecked(true);
  d_.sourceChosen(ExternalDataDialog::Source::Pool);
  showSource();
}

void ExternalDataWindow::showSource() {
  const bool workbook = d_.workbookFields();
  for (QWidget* w : std::initializer_list<QWidget*>{path_, browse_, sheet_, sheets_, start_, end_, preview_}) w->setEnabled(workbook);
  const bool pool = d_.source() == ExternalDataDialog::Source::Pool;
  pools_->setEnabled(pool);
  field_->setEnabled(d_.source() == ExternalDataDialog::Source::Field);
  const QSignalBlocker quiet(pools_);
  pools_->clear();
  for (const std::string& entry : d_.poolEntries) pools_->addItem(fromGbk(entry));
  for (std::size_t i = 0; i < d_.pools.size(); ++i)
    if (d_.pools[i] == d_.pool) pools_->setCurrentRow(static_cast<int>(i));
  poolNote_->setText(fromGbk(d_.poolNote));
  poolNote_->setVisible(pool && !d_.poolNote.empty());
}

void ExternalDataWindow::showRows() {
  start_->setText(QString::number(d_.startRow));
  end_->setText(QString::number(d_.endRow));
}

void ExternalDataWindow::showSheet() {
  sheets_->clear();
  for (const std::string& name : d_.sheets) sheets_->addItem(fromGbk(name));
  for (int i = 0; i < sheets_->count(); ++i)
    if (sheets_->item(i)->text() == sheet_->text()) sheets_->setCurrentRow(i);
  preview_->clear();
  preview_->setRowCount(static_cast<int>(d_.preview.size()));
  preview_->setColumnCount(d_.columns);
  QStringList letters;
  for (const std::string& l : d_.columnLetters()) letters << QString::fromStdString(l);
  preview_->setHorizontalHeaderLabels(letters);
  for (std::size_t r = 0; r < d_.preview.size(); ++r)
    for (std::size_t c = 0; c < d_.preview[r].size() && c < static_cast<std::size_t>(d_.columns); ++c)
      preview_->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(fromGbk(d_.preview[r][c])));
  if (column_) {
    column_->clear();
    column_->addItems(letters);
    column_->setCurrentIndex(d_.column - 1);
  }
  showRows();
}

bool ExternalDataWindow::readRows() {
  auto start = parseInt32(toUtf8(start_->text()));
  auto end = parseInt32(toUtf8(end_->text()));
  if (!start || !end) {
    s_.ui.warning(uiGbk("ExternalDataWindow", "起始行和终止行只能是整数。"), uiGbk("ExternalDataWindow", "提醒"));
    (start ? end_ : start_)->setFocus();
    return false;
  }
  d_.startRow = *start;
  d_.endRow = *end;
  return true;
}

void ExternalDataWindow::accept() {
  if (!readRows()) return;
  if (column_) d_.column = column_->currentIndex() + 1;
  if (d_.ok() == ExternalDataDialog::Close::Ok) QDialog::accept();
}

void ExternalDataWindow::reject() {
  if (d_.cancel() == ExternalDataDialog::Close::Cancel) QDialog::reject();
}

}  // namespace mq
