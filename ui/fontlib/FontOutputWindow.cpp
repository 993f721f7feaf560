#include "ui/fontlib/FontOutputWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "platform/UiText.h"
#include "ui/dialogs/DialogKit.h"
#include "ui/fontlib/MatrixPreview.h"

namespace mq {
namespace {

// The text box in the dialog's font: the face the engine resolves the name to (so a missing face
// shows its stand-in, as the library will), the preview size as the cell height.
QFont textBoxFont(const FontOutputDialog& d) {
  QFont f(QString::fromStdString(resolveFace(d.style()).family));
  const int cell = std::max(1, d.previewSize);
  f.setPixelSize(cell);
  f.setBold(d.bold);
  f.setItalic(d.italic);
  f.setUnderline(d.underline);
  const int shown = QFontMetrics(f).height();
  if (shown > cell) f.setPixelSize(std::max(1, cell * cell / shown));
  return f;
}

QLabel* captionFor(QWidget* field, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setBuddy(field);
  named(field, caption);
  return label;
}

}  // namespace

FontOutputWindow::FontOutputWindow(FontOutputDialog& d, Ui& ui, QWidget* parent) : QDialog(parent), d_(d), ui_(ui) {
  setUpDialog(this, QCoreApplication::translate("FontOutputWindow", "字库输出"));
  d_.open();

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Named before they are filled: assistive tools may meet a list as soon as it has entries.
  faces_ = named(new QComboBox(this), QCoreApplication::translate("FontOutputWindow", "字体"));
  for (const std::string& name : d_.faceNames) faces_->addItem(fromGbk(name));
  sizes_ = named(new QComboBox(this), QCoreApplication::translate("FontOutputWindow", "字号"));
  for (int32_t s : FontOutputDialog::previewSizes()) sizes_->addItem(QString::number(s));
  types_ = named(new QComboBox(this), QCoreApplication::translate("FontOutputWindow", "字符类型"));
  for (const std::string& name : FontOutputDialog::charTypeNames()) types_->addItem(fromGbk(name));
  grid->addWidget(captionFor(faces_, QCoreApplication::translate("FontOutputWindow", "字体"), this), 0, 0);
  grid->addWidget(faces_, 0, 1);
  grid->addWidget(captionFor(sizes_, QCoreApplication::translate("FontOutputWindow", "字号"), this), 0, 2);
  grid->addWidget(sizes_, 0, 3);
  grid->addWidget(captionFor(types_, QCoreApplication::translate("FontOutputWindow", "字符类型"), this), 1, 2);
  grid->addWidget(types_, 1, 3);
  auto* styles = new QHBoxLayout;
  bold_ = named(new QCheckBox(QCoreApplication::translate("FontOutputWindow", "粗体"), this),
                QCoreApplication::translate("FontOutputWindow", "粗体"));
  italic_ = named(new QCheckBox(QCoreApplication::translate("FontOutputWindow", "斜体"), this),
                  QCoreApplication::translate("FontOutputWindow", "斜体"));
  underline_ = named(new QCheckBox(QCoreApplication::translate("FontOutputWindow", "下划线"), this),
                     QCoreApplication::translate("FontOutputWindow", "下划线"));
  styles->addWidget(bold_);
  styles->addWidget(italic_);
  styles->addWidget(underline_);
  styles->addStretch();
  grid->addLayout(styles, 1, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);

  text_ = new QPlainTextEdit(this);
  text_->setMinimumSize(520, 170);
  text_->setTabChangesFocus(true);
  textLabel_ = captionFor(text_, QCoreApplication::translate("FontOutputWindow", "字库文字"), this);
  layout->addWidget(textLabel_);
  layout->addWidget(text_, 1);
  count_ = new QLabel(this);
  layout->addWidget(count_);

  previewBox_ = named(new QGroupBox(QCoreApplication::translate("FontOutputWindow", "点阵预览"), this),
                      QCoreApplication::translate("FontOutputWindow", "点阵预览"));
  auto* previewLayout = new QVBoxLayout(previewBox_);
  auto* scroll = new QScrollArea(previewBox_);
  scroll->setWidgetResizable(true);
  scroll->setMinimumSize(520, 240);
  preview_ = new MatrixPreview(scroll);
  scroll->setWidget(preview_);
  previewLayout->addWidget(scroll);
  layout->addWidget(previewBox_, 1);

  auto* buttons = new QHBoxLayout;
  auto* toFile = button(QCoreApplication::translate("FontOutputWindow", "输出到文件"), this);
  auto* toSerial = button(QCoreApplication::translate("FontOutputWindow", "输出到串口"), this);
  auto* cancel = button(QCoreApplication::translate("FontOutputWindow", "取消"), this);
  toFile->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(toFile);
  buttons->addWidget(toSerial);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // The keyboard goes through the window as it reads: left to right, then down.
  QWidget* order[] = {faces_, sizes_, bold_, italic_, underline_, types_, text_, scroll, toFile, toSerial, cancel};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // The choices the logic made on opening.
  const auto face = std::find(d_.faceNames.begin(), d_.faceNames.end(), d_.faceName);
  faces_->setCurrentIndex(static_cast<int>(face - d_.faceNames.begin()));
  const auto& sizes = FontOutputDialog::previewSizes();
  sizes_->setCurrentIndex(static_cast<int>(std::find(sizes.begin(), sizes.end(), d_.previewSize) - sizes.begin()));
  types_->setCurrentIndex(static_cast<int>(d_.charType()));
  text_->setFont(textBoxFont(d_));

  connect(faces_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0 || i >= static_cast<int>(d_.faceNames.size())) return;
    d_.faceName = d_.faceNames[static_cast<std::size_t>(i)];
    styleChanged();
  });
  connect(sizes_, &QComboBox::currentIndexChanged, this, [this](int i) {
    const auto& sizes = FontOutputDialog::previewSizes();
    if (i < 0 || i >= static_cast<int>(sizes.size())) return;
    d_.previewSize = sizes[static_cast<std::size_t>(i)];
    styleChanged();
  });
  connect(bold_, &QCheckBox::toggled, this, [this](bool on) {
    d_.bold = on;
    styleChanged();
  });
  connect(italic_, &QCheckBox::toggled, this, [this](bool on) {
    d_.italic = on;
    styleChanged();
  });
  connect(underline_, &QCheckBox::toggled, this, [this](bool on) {
    d_.underline = on;
    styleChanged();
  });
  connect(types_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0 || i > static_cast<int>(CharType::Matrix)) return;
    d_.setCharType(static_cast<CharType>(i));
    showType();
  });
  connect(text_, &QPlainTextEdit::textChanged, this, &FontOutputWindow::textEdited);
  connect(toFile, &QPushButton::clicked, this, [this] { press(FontOutputDialog::OutputMode::File); });
  connect(toSerial, &QPushButton::clicked, this, [this] { press(FontOutputDialog::OutputMode::Serial); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  showType();
}

void FontOutputWindow::showType() {
  const bool textShown = d_.textVisible();
  textLabel_->setVisible(textShown);
  text_->setVisible(textShown);
  text_->setReadOnly(!d_.textEditable());
  previewBox_->setVisible(d_.previewVisible());
  showText();
  if (d_.previewVisible()) preview_->showGlyphs(d_.style(), LibraryKind::Chinese, d_.previewSize, d_.libraryText());
}

void FontOutputWindow::showText() {
  restoring_ = true;
  text_->setPlainText(fromGbk(d_.text()));
  text_->moveCursor(QTextCursor::End);
  restoring_ = false;
  count_->setText(fromGbk(d_.countText()));
  count_->setAccessibleName(count_->text());
}

void FontOutputWindow::styleChanged() {
  text_->setFont(textBoxFont(d_));
  if (d_.previewVisible()) preview_->showGlyphs(d_.style(), LibraryKind::Chinese, d_.previewSize, d_.libraryText());
}

void FontOutputWindow::textEdited() {
  if (restoring_) return;
  if (d_.editUtf8(toUtf8(text_->toPlainText()))) {
    // The edit stays; the caret goes to the end as after every edit.
    text_->moveCursor(QTextCursor::End);
    count_->setText(fromGbk(d_.countText()));
    count_->setAccessibleName(count_->text());
    return;
  }
  showText();
}

void FontOutputWindow::press(FontOutputDialog::OutputMode mode) {
  if (d_.press(mode) == FontOutputDialog::Close::Stay) return;
  // A character the face cannot draw is found now, while the text can still be changed.
  if (auto why = checkLibraryText(d_.charType(), d_.libraryText(), d_.style())) {
    ui_.warning(*why, uiGbk("FontOutputWindow", "提醒"));
    return;
  }
  accept();
  emit outputChosen();
}

}  // namespace mq
