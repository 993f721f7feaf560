#include "ui/dialogs/BarcodeWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/dialogs/GbkEntry.h"
#include "editor/dialogs/Preview.h"
#include "ui/dialogs/Choosers.h"
#include "ui/dialogs/DialogKit.h"
#include "ui/dialogs/Panels.h"

namespace mq {
namespace {

// OK (id 1 "确定") and cancel ("退出") at the foot of a segment or data window.
void addButtons(QDialog* d, QBoxLayout* layout) {
  const FootButtons b = addFootButtons(d, layout, QString(), QCoreApplication::translate("BarcodeWindows", "退出"));
  QObject::connect(b.ok, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(b.cancel, &QPushButton::clicked, d, &QDialog::reject);
}

}  // namespace

TextSegmentWindow::TextSegmentWindow(DialogServices& s, TextSegmentDialog& d, QWidget* parent) : QDialog(parent) {
  setUpDialog(this, QCoreApplication::translate("BarcodeWindows", "文本"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QCoreApplication::translate("BarcodeWindows", "文本"), this);
  auto* text = named(new QLineEdit(fromGbk(d.text), this), QCoreApplication::translate("BarcodeWindows", "文本"));
  label->setBuddy(text);
  text->setMinimumWidth(260);
  checkGbk(text, kSegmentTextRoom, s.ui, [&d](const std::string& t) { d.text = t; });
  layout->addWidget(label);
  layout->addWidget(text);
  addButtons(this, layout);
}

CounterSegmentWindow::CounterSegmentWindow(DialogServices& s, CounterSegmentDialog& d, QWidget* parent) : QDialog(parent) {
  setUpDialog(this, QCoreApplication::translate("BarcodeWindows", "流水号"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new CounterPanel(d.counter, kSegmentSuffixRoom, s.ui, this));
  addButtons(this, layout);
}

DateSegmentWindow::DateSegmentWindow(DialogServices&, DateSegmentDialog& d, QWidget* parent) : QDialog(parent) {
  setUpDialog(this, QCoreApplication::translate("BarcodeWindows", "时间"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new DatePanel(d.date, this));
  addButtons(this, layout);
}

ExternalPartWindow::ExternalPartWindow(DialogServices&, ExternalPartDialog& d, QWidget* parent) : QDialog(parent) {
  setUpDialog(this, QCoreApplication::translate("BarcodeWindows", "外部数据元素"));
  auto* layout = new QVBoxLayout(this);
  const FootButtons b = addFootButtons(this, layout, QString(), QCoreApplication::translate("BarcodeWindows", "退出"));
  QObject::connect(b.cancel, &QPushButton::clicked, this, &QDialog::reject);
  if (d.sources.empty()) {
    auto* note = named(new QLabel(fromGbk(ExternalPartDialog::emptyNote()), this),
                       QCoreApplication::translate("BarcodeWindows", "没有外部数据元素"));
    note->setWordWrap(true);
    note->setMinimumWidth(320);
    layout->insertWidget(0, note);
    b.ok->setEnabled(false);
    return;
  }
  // Each entry says what the element reads: the part takes what that element prints.
  auto* label = new QLabel(QCoreApplication::translate("BarcodeWindows", "元素列表"), this);
  auto* list = named(new QListWidget(this), QCoreApplication::translate("BarcodeWindows", "元素列表"));
  label->setBuddy(list);
  for (const ExternalSource& source : d.sources) list->addItem(fromGbk(source.caption()));
  list->setMinimumWidth(360);
  list->setCurrentRow(d.chosen);
  layout->insertWidget(0, label);
  layout->insertWidget(1, list);
  b.ok->setEnabled(d.chosen >= 0);
  connect(list, &QListWidget::currentRowChanged, this, [&d, ok = b.ok](int row) {
    d.chosen = row;
    ok->setEnabled(row >= 0);
  });
  connect(list, &QListWidget::itemActivated, this, &QDialog::accept);
  connect(b.ok, &QPushButton::clicked, this, &QDialog::accept);
}

bool QtSegmentRunner::runText(TextSegmentDialog& d) { return TextSegmentWindow(s_, d, parent_).exec() == QDialog::Accepted; }
bool QtSegmentRunner::runCounter(CounterSegmentDialog& d) {
  return CounterSegmentWindow(s_, d, parent_).exec() == QDialog::Accepted;
}
bool QtSegmentRunner::runDate(DateSegmentDialog& d) { return DateSegmentWindow(s_, d, parent_).exec() == QDialog::Accepted; }
bool QtSegmentRunner::runExternal(ExternalPartDialog& d) {
  return ExternalPartWindow(s_, d, parent_).exec() == QDialog::Accepted;
}

BarcodeDataWindow::BarcodeDataWindow(DialogServices& s, BarcodeDataDialog& d, QWidget* parent)
    : QDialog(parent), s_(s), d_(d) {
  setUpDialog(this, QCoreApplication::translate("BarcodeWindows", "条码数据类型"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QCoreApplication::translate("BarcodeWindows", "数据类型"), this), 0, 1);
  grid->addWidget(new QLabel(QCoreApplication::translate("BarcodeWindows", "数据"), this), 0, 2);
  grid->addWidget(new QLabel(QCoreApplication::translate("BarcodeWindows", "属性"), this), 0, 3);
  for (int row = 0; row < 3; ++row) {
    // Each control is named by its column heading and the row number shown beside it.
    const QString n = QString::number(row + 1);
    grid->addWidget(new QLabel(n, this), row + 1, 0);
    auto* kind = named(new QComboBox(this), QCoreApplication::translate("BarcodeWindows", "数据类型 ") + n);
    for (int k = 0; k < BarcodeDataDialog::kKindCount; ++k) kind->addItem(fromGbk(BarcodeDataDialog::kindText(k)));
    auto* text = named(new QLineEdit(this), QCoreApplication::translate("BarcodeWindows", "数据 ") + n);
    text->setReadOnly(true);
    text->setEnabled(false);
    text->setMinimumWidth(220);
    auto* more =
        named(new QPushButton(QStringLiteral("..."), this), QCoreApplication::translate("BarcodeWindows", "属性 ") + n);
    kinds_[static_cast<std::size_t>(row)] = kind;
    texts_[static_cast<std::size_t>(row)] = text;
    grid->addWidget(kind, row + 1, 1);
    grid->addWidget(text, row + 1, 2);
    grid->addWidget(more, row + 1, 3);
    connect(kind, &QComboBox::activated, this, [this, row](int k) {
      d_.kindChosen(row, k);
      refresh();
    });
    connect(more, &QPushButton::clicked, this, [this, row] {
      QtSegmentRunner run(s_, this);
      d_.pressRow(row, run, s_.clock);
      refresh();
    });
  }
  layout->addLayout(grid);
  addButtons(this, layout);
  refresh();
}

void BarcodeDataWindow::refresh() {
  for (std::size_t i = 0; i < 3; ++i) {
    kinds_[i]->setCurrentIndex(d_.listKind[i]);
    texts_[i]->setText(fromGbk(d_.rows[i].text));
  }
}

BarcodeWindow::BarcodeWindow(DialogServices& s, BarcodeDialog& d, QWidget* parent) : QDialog(parent), s_(s), d_(d) {
  setUpDialog(this, QCoreApplication::translate("BarcodeWindows", "条码属性编辑框"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int r = 0;
  auto add = [&](const QString& caption, QWidget* field) { addLabelled(grid, r, caption, field); };
  auto* symbology = named(new QComboBox(this), QCoreApplication::translate("BarcodeWindows", "条码类型"));
  for (int i = 0; i < BarcodeDialog::listCount(); ++i)
    symbology->addItem(QString::fromLatin1(BarcodeDialog::listedCaption(i).c_str()));
  symbology->setCurrentIndex(BarcodeDialog::listPosition(d_.symbology));
  add(QCoreApplication::translate("BarcodeWindows", "条码类型"), symbology);
  auto numberField = [this](const QString& name, BarcodeDialog::Field f) {
    auto* e = named(new QLineEdit(QString::fromStdString(d_.fieldText(f)), this), name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    connect(e, &QLineEdit::textEdited, this, [this, e, f](const QString& text) {
      d_.typed(f, toUtf8(text));
      const QString shown = QString::fromStdString(d_.fieldText(f));
      if (shown != text) e->setText(shown);
      if (f == BarcodeDialog::Field::Height) runPreview(false);
    });
    return e;
  };
  height_ = numberField(QCoreApplication::translate("BarcodeWindows", "条码高度"), BarcodeDialog::Field::Height);
  grid->addWidget(new QLabel(QCoreApplication::translate("BarcodeWindows", "像素"), this), r, 2);
  add(QCoreApplication::translate("BarcodeWindows", "条码高度"), height_);
  data_ = named(new QLineEdit(fromGbk(d_.data), this), QCoreApplication::translate("BarcodeWindows", "条码数据"));
  data_->setReadOnly(true);
  data_->setEnabled(false);
  data_->setMinimumWidth(260);
  add(QCoreApplication::translate("BarcodeWindows", "条码数据"), data_);
  frame_ = numberField(QCoreApplication::translate("BarcodeWindows", "框线宽度"), BarcodeDialog::Field::FrameWidth);
  grid->addWidget(new QLabel(QCoreApplication::translate("BarcodeWindows", "像素"), this), r, 2);
  add(QCoreApplication::translate("BarcodeWindows", "框线宽度"), frame_);
  auto* dataFormat = button(QCoreApplication::translate("BarcodeWindows", "数据格式"), this);
  grid->addWidget(dataFormat, 2, 2);
  // libzint's symbologies: the module in printed dots, QR Code's error correction, Data Matrix's shape.
  module_ = named(new QSpinBox(this), QCoreApplication::translate("BarcodeWindows", "模块点数"));
  module_->setRange(1, kMaxModuleDots);
  module_->setValue(d_.zint.moduleDots);
  add(QCoreApplication::translate("BarcodeWindows", "模块点数"), module_);
  level_ = named(new QComboBox(this), QCoreApplication::translate("BarcodeWindows", "纠错等级"));
  for (const char* l : {"L (7%)", "M (15%)", "Q (25%)", "H (30%)"}) level_->addItem(QString::fromLatin1(l));
  level_->setCurrentIndex(d_.zint.qrLevel - 1);
  add(QCoreApplication::translate("BarcodeWindows", "纠错等级"), level_);
  rectangular_ = named(new QCheckBox(QCoreApplication::translate("BarcodeWindows", "长方形"), this),
                       QCoreApplication::translate("BarcodeWindows", "长方形"));
  rectangular_->setChecked(d_.zint.rectangular);
  grid->addWidget(rectangular_, r++, 1);
  layout->addLayout(grid);

  parts_ = named(new QTreeWidget(this), QCoreApplication::translate("BarcodeWindows", "数据组成"));
  parts_->setHeaderLabels({QCoreApplication::translate("BarcodeWindows", "数据类型"),
                           QCoreApplication::translate("BarcodeWindows", "数据"),
                           QCoreApplication::translate("BarcodeWindows", "属性")});
  parts_->setRootIsDecorated(false);
  parts_->setMaximumHeight(100);
  parts_->setToolTip(QCoreApplication::translate("BarcodeWindows", "双击一行打开这一部分的设置"));
  layout->addWidget(parts_);
  connect(parts_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    QtSegmentRunner run(s_, this);
    d_.editPart(item->data(0, Qt::UserRole).toInt(), run, s_.clock);
    data_->setText(fromGbk(d_.data));
    showParts();
    runPreview(true);
  });
  showParts();

  auto* box = named(new QGroupBox(QCoreApplication::translate("BarcodeWindows", "预览"), this),
                    QCoreApplication::translate("BarcodeWindows", "预览"));
  auto* boxLayout = new QVBoxLayout(box);
  preview_ = new PreviewArea(kBarcodePreviewWidth, kBarcodePreviewHeight,
                             QCoreApplication::translate("BarcodeWindows", "条码预览"), box);
  boxLayout->addWidget(preview_);
  layout->addWidget(box);

  controls_ = new ElementControlsBox(this);
  controls_->load(d_.controls);
  layout->addWidget(controls_);

  // "字型" is the caption's font: the caption is a text element of its own.
  const FootButtons foot = addFootButtons(this, layout, QCoreApplication::translate("BarcodeWindows", "字型"),
                                          QCoreApplication::translate("BarcodeWindows", "退出"));

  connect(symbology, &QComboBox::activated, this, [this](int i) {
    d_.symbology = BarcodeDialog::listedSymbology(i);
    showSymbolOptions();
    runPreview(true);
  });
  connect(module_, &QSpinBox::valueChanged, this, [this](int v) {
    d_.zint.moduleDots = v;
    runPreview(false);
  });
  connect(level_, &QComboBox::activated, this, [this](int i) {
    d_.zint.qrLevel = i + 1;
    runPreview(false);
  });
  connect(rectangular_, &QCheckBox::toggled, this, [this](bool on) {
    d_.zint.rectangular = on;
    runPreview(false);
  });
  showSymbolOptions();
  connect(dataFormat, &QPushButton::clicked, this, [this] {
    BarcodeDataDialog data = d_.dataDialog();
    if (BarcodeDataWindow(s_, data, this).exec() != QDialog::Accepted) return;
    d_.dataAccepted(data);
    data_->setText(fromGbk(d_.data));
    showParts();
    runPreview(true);
  });
  connect(foot.font, &QPushButton::clicked, this, [this] {
    if (auto f = s_.fonts.chooseFont(this, d_.captionFont)) d_.captionFont = *f;
  });
  connect(foot.ok, &QPushButton::clicked, this, &BarcodeWindow::accept);
  connect(foot.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void BarcodeWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (shown_) return;
  shown_ = true;
  // The first preview once the window is up, so a refusal message stands over it.
  QTimer::singleShot(0, this, [this] { runPreview(true); });
}

void BarcodeWindow::showParts() {
  parts_->clear();
  for (const BarcodeDialog::PartRow& r : d_.partRows()) {
    auto* item = new QTreeWidgetItem(parts_, {fromGbk(r.kind), fromGbk(r.value), fromGbk(r.format)});
    item->setData(0, Qt::UserRole, r.part);
  }
  parts_->resizeColumnToContents(0);
  parts_->resizeColumnToContents(1);
  parts_->setVisible(parts_->topLevelItemCount() > 0);
}

void BarcodeWindow::showSymbolOptions() {
  const bool flat = !BarcodeDialog::twoDimensional(d_.symbology);
  height_->setEnabled(flat);
  frame_->setEnabled(flat);
  const QString why = flat ? QString() : tr("二维码的大小由数据和模块点数决定");
  height_->setToolTip(why);
  frame_->setToolTip(why);
  module_->setEnabled(isZintSymbology(d_.symbology));
  level_->setEnabled(hasQrLevel(d_.symbology));
  rectangular_->setEnabled(hasDataMatrixShape(d_.symbology));
}

void BarcodeWindow::runPreview(bool tell) {
  const auto result = d_.preview(s_.renderer, s_.ui, tell);
  preview_->setPicture(d_.previewPicture());
  preview_->setNote(result == BarcodeDialog::Preview::NoLibrary
                        ? tr("条码库不可用，无法预览")
                        : fromGbk(d_.refusal().empty() ? d_.note() : d_.refusal()));
}

void BarcodeWindow::accept() {
  d_.controls = controls_->read();
  if (!d_.ok(s_.ui)) return;
  const std::string question = d_.setBackQuestion();
  if (question.empty()) {
    QDialog::accept();
    return;
  }
  // Numbers that were printed would print again: only on the operator's word. The box does not
  // wait; the dialog closes when it is answered with 继续.
  auto* box = new QMessageBox(QMessageBox::Question, tr("提醒"), fromGbk(question), QMessageBox::NoButton, this);
  frameAsDialog(box);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAccessibleName(tr("提醒"));
  QPushButton* go = box->addButton(tr("继续"), QMessageBox::YesRole);
  QPushButton* keep = box->addButton(tr("取消"), QMessageBox::RejectRole);
  go->setAccessibleName(go->text());
  keep->setAccessibleName(keep->text());
  box->setDefaultButton(keep);
  box->setEscapeButton(keep);
  question_ = box;
  connect(box, &QMessageBox::finished, this, [this, box, go](int) {
    if (box->clickedButton() == go) QDialog::accept();
  });
  box->open();
}

}  // namespace mq
