#include "ui/dialogs/Choosers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/dialogs/FileFilter.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "platform/UiText.h"
#include "ui/dialogs/DialogKit.h"

namespace mq {

std::optional<std::string> QtFileChooser::openFile(QWidget* parent, const QString& caption, const std::string& filter) {
  QFileDialog box(parent, caption);
  box.setAcceptMode(QFileDialog::AcceptOpen);
  // A name typed for a file that is not there reaches the dialog, which says so in its own words.
  box.setFileMode(QFileDialog::AnyFile);
  box.setOption(QFileDialog::HideNameFilterDetails, true);
  // Qt reads the patterns from the parentheses at the end and, with the details hidden, shows
  // the description as it is written.
  QStringList filters;
  for (const FileFilter& f : parseFileFilter(filter)) {
    QStringList patterns;
    for (const std::string& p : f.patterns) patterns << QString::fromStdString(p);
    filters << QString::fromStdString(f.description) + " (" + patterns.join(' ') + ")";
  }
  box.setNameFilters(filters);
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
  return toUtf8(box.selectedFiles().first());
}

namespace {

const char* const kStyles[4] = {QT_TRANSLATE_NOOP("Choosers", "常规"), QT_TRANSLATE_NOOP("Choosers", "斜体"),
                                QT_TRANSLATE_NOOP("Choosers", "粗体"), QT_TRANSLATE_NOOP("Choosers", "粗斜体")};

}  // namespace

FontChooserDialog::FontChooserDialog(const LogFont& start, Ui& ui, QWidget* parent, int32_t ppi)
    : QDialog(parent), ui_(ui), start_(start), chosen_(start), ppi_(ppi) {
  setUpDialog(this, QCoreApplication::translate("Choosers", "字体"));
  const FontChoice c = fontChoiceOf(start, ppi_);
  auto* grid = new QGridLayout(this);

  auto* faceLabel = new QLabel(QCoreApplication::translate("Choosers", "字体"), this);
  faces_ = named(new QListWidget(this), QCoreApplication::translate("Choosers", "字体"));
  faceLabel->setBuddy(faces_);
  for (const std::string& f : fontFaces(installedFontFamilies(), c.face)) faces_->addItem(QString::fromStdString(f));
  const auto found = faces_->findItems(QString::fromStdString(c.face), Qt::MatchExactly);
  if (!found.isEmpty()) faces_->setCurrentItem(found.first());

  auto* styleLabel = new QLabel(QCoreApplication::translate("Choosers", "字形"), this);
  styles_ = named(new QListWidget(this), QCoreApplication::translate("Choosers", "字形"));
  styleLabel->setBuddy(styles_);
  for (const char* s : kStyles) styles_->addItem(QCoreApplication::translate("Choosers", s));
  styles_->setCurrentRow((c.bold ? 2 : 0) + (c.italic ? 1 : 0));

  auto* sizeLabel = new QLabel(QCoreApplication::translate("Choosers", "大小"), this);
  size_ = named(new QComboBox(this), QCoreApplication::translate("Choosers", "大小"));
  size_->setEditable(true);
  size_->lineEdit()->setValidator(new QIntValidator(1, kMaxFontPoints, size_));
  sizeLabel->setBuddy(size_);
  for (int32_t p : fontPointSizes()) size_->addItem(QString::number(p));
  size_->setCurrentText(QString::number(c.points));

  auto* effects = named(new QGroupBox(QCoreApplication::translate("Choosers", "效果"), this),
                        QCoreApplication::translate("Choosers", "效果"));
  auto* effectsLayout = new QVBoxLayout(effects);
  strikeOut_ = named(new QCheckBox(QCoreApplication::translate("Choosers", "删除线"), effects),
                     QCoreApplication::translate("Choosers", "删除线"));
  underline_ = named(new QCheckBox(QCoreApplication::translate("Choosers", "下划线"), effects),
                     QCoreApplication::translate("Choosers", "下划线"));
  strikeOut_->setChecked(c.strikeOut);
  underline_->setChecked(c.underline);
  effectsLayout->addWidget(strikeOut_);
  effectsLayout->addWidget(underline_);

  auto* sampleBox = named(new QGroupBox(QCoreApplication::translate("Choosers", "示例"), this),
                          QCoreApplication::translate("Choosers", "示例"));
  auto* sampleLayout = new QVBoxLayout(sampleBox);
  sample_ = named(new QLabel(QCoreApplication::translate("Choosers", "AaBbYyZz 喷码标签"), sampleBox),
                  QCoreApplication::translate("Choosers", "示例"));
  sample_->setMinimumHeight(60);
  sample_->setAlignment(Qt::AlignCenter);
  sampleLayout->addWidget(sample_);

  auto* ok = button(QCoreApplication::translate("Choosers", "确定"), this);
  auto* cancel = button(QCoreApplication::translate("Choosers", "取消"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  grid->addWidget(faceLabel, 0, 0);
  grid->addWidget(styleLabel, 0, 1);
  grid->addWidget(sizeLabel, 0, 2);
  grid->addWidget(faces_, 1, 0);
  grid->addWidget(styles_, 1, 1);
  grid->addWidget(size_, 1, 2, Qt::AlignTop);
  grid->addWidget(effects, 2, 0);
  grid->addWidget(sampleBox, 2, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 3, 0, 1, 3);

  connect(faces_, &QListWidget::currentRowChanged, this, &FontChooserDialog::updateSample);
  connect(styles_, &QListWidget::currentRowChanged, this, &FontChooserDialog::updateSample);
  connect(size_, &QComboBox::currentTextChanged, this, &FontChooserDialog::updateSample);
  connect(strikeOut_, &QCheckBox::toggled, this, &FontChooserDialog::updateSample);
  connect(underline_, &QCheckBox::toggled, this, &FontChooserDialog::updateSample);
  updateSample();
}

FontChoice FontChooserDialog::current() const {
  FontChoice c = fontChoiceOf(start_, ppi_);
  if (auto* item = faces_->currentItem()) c.face = toUtf8(item->text());
  const int style = std::max(0, styles_->currentRow());
  c.italic = style % 2 == 1;
  c.bold = style >= 2;
  bool ok = false;
  const int points = size_->currentText().toInt(&ok);
  if (ok && points >= 1) c.points = points;
  c.strikeOut = strikeOut_->isChecked();
  c.underline = underline_->isChecked();
  return c;
}

void FontChooserDialog::updateSample() {
  const FontChoice c = current();
  QFont f(QString::fromStdString(c.face));
  f.setPointSize(std::min(c.points, 72));
  f.setBold(c.bold);
  f.setItalic(c.italic);
  f.setUnderline(c.underline);
  f.setStrikeOut(c.strikeOut);
  sample_->setFont(f);
}

void FontChooserDialog::accept() {
  if (!applyFontChoice(current(), start_, chosen_, ppi_)) {
    ui_.warning(uiGbk("FontChooserDialog", "这个字体的名称太长或含有GBK无法表示的字符，不能用作标签的字体，请选择其他字体。"), uiGbk("FontChooserDialog", "提醒"));
    return;
  }
  QDialog::accept();
}

std::optional<LogFont> QtFontChooser::chooseFont(QWidget* parent, const LogFont& start) {
  FontChooserDialog d(start, ui_, parent, ppi_ ? ppi_() : 96);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.chosen();
}

}  // namespace mq
