#include "ui/QuickPanelWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <functional>

#include "platform/Gbk.h"
#include "ui/Icons.h"
#include "ui/QtUi.h"
#include "ui/dialogs/Accessibility.h"
#include "ui/dialogs/DialogKit.h"

namespace mq {
namespace {

// A number field with spin arrows whose arrows and typing follow the panel's rules rather than
// the box's own range: the arrows ask the panel, typing above the limit shows the limit.
class PanelSpin final : public QSpinBox {
 public:
  PanelSpin(std::function<void(int)> spin, std::function<int()> limit, QWidget* parent)
      : QSpinBox(parent), spin_(std::move(spin)), limit_(std::move(limit)) {
    setRange(0, 1000000);
    setKeyboardTracking(true);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  }
  void stepBy(int steps) override {
    for (int i = 0; i < std::abs(steps); ++i) spin_(steps > 0 ? 1 : -1);
  }
  QValidator::State validate(QString& input, int& pos) const override {
    for (QChar c : input)
      if (!c.isDigit()) return QValidator::Invalid;
    if (input.isEmpty()) return QValidator::Intermediate;
    bool ok = false;
    const qlonglong v = input.toLongLong(&ok);
    if (!ok || v > limit_()) input = QString::number(limit_());
    pos = std::min<int>(pos, input.size());
    return QValidator::Acceptable;
  }

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

 private:
  std::function<void(int)> spin_;
  std::function<int()> limit_;
};

QLabel* iconLabel(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setPixmap(icons::pixmap(QString::fromLatin1(name), 24, 24));
  return l;
}

}  // namespace

QuickPanelWindow::QuickPanelWindow(QuickPanel& panel, QWidget* parent)
    : QDockWidget(QCoreApplication::translate("QuickPanelWindow", "快速设定"), parent), panel_(panel) {
  setObjectName(QStringLiteral("quickPanel"));
  setAccessibleName(QCoreApplication::translate("QuickPanelWindow", "快速设定"));
  setWindowIcon(icons::icon(QStringLiteral("app")));
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  setAllowedAreas(Qt::AllDockWidgetAreas);
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("quickPanelBody"));
  setWidget(body);
  QWidget* self = body;  // the controls' parent

  auto* grid = new QGridLayout(body);
  auto named = [](QWidget* w, const QString& name) {
    w->setAccessibleName(name);
    return w;
  };
  auto* faceLabel = new QLabel(QCoreApplication::translate("QuickPanelWindow", "字体"), self);
  face_ = new QComboBox(self);
  named(face_, QCoreApplication::translate("QuickPanelWindow", "字体"));
  faceLabel->setBuddy(face_);
  face_->setMinimumContentsLength(12);
  auto* sizeLabel = new QLabel(QCoreApplication::translate("QuickPanelWindow", "字号"), self);
  size_ = new QComboBox(self);
  size_->setEditable(true);
  size_->setInsertPolicy(QComboBox::NoInsert);
  size_->lineEdit()->setValidator(new QIntValidator(1, 9999, size_));
  named(size_, QCoreApplication::translate("QuickPanelWindow", "字号"));
  sizeLabel->setBuddy(size_);
  for (int32_t s : QuickPanel::sizeList()) size_->addItem(QString::number(s));
  bold_ = new QCheckBox(QCoreApplication::translate("QuickPanelWindow", "粗体"), self);
  italic_ = new QCheckBox(QCoreApplication::translate("QuickPanelWindow", "斜体"), self);
  underline_ = new QCheckBox(QCoreApplication::translate("QuickPanelWindow", "下划线"), self);
  for (QCheckBox* c : {bold_, italic_, underline_}) c->setAccessibleName(c->text());

  speed_ = new PanelSpin([this](int d) { panel_.speedSpin(d); }, [] { return 1000; }, self);
  delay_ = new PanelSpin([this](int d) { panel_.delaySpin(d); }, [] { return 2000; }, self);
  width_ = new PanelSpin([this](int d) { panel_.widthSpin(d); }, [this] { return panel_.widthLimit(); }, self);
  named(speed_, QCoreApplication::translate("QuickPanelWindow", "喷印速度"));
  named(delay_, QCoreApplication::translate("QuickPanelWindow", "喷印延迟"));
  named(width_, QCoreApplication::translate("QuickPanelWindow", "编辑区宽度"));
  // The text fields inside them are what a tool lands on when typing: they carry the name too.
  named(size_->lineEdit(), QCoreApplication::translate("QuickPanelWindow", "字号"));
  for (QSpinBox* box : {speed_, delay_, width_}) nameInnerEdit(box->findChild<QLineEdit*>());

  int row = 0;
  grid->addWidget(faceLabel, row, 0, 1, 2);
  grid->addWidget(face_, row++, 2, 1, 2);
  grid->addWidget(sizeLabel, row, 0, 1, 2);
  grid->addWidget(size_, row++, 2, 1, 2);
  auto* styles = new QHBoxLayout;
  styles->addWidget(bold_);
  styles->addWidget(italic_);
  styles->addWidget(underline_);
  grid->addLayout(styles, row++, 0, 1, 4);
  struct Field {
    const char* icon;
    const char* caption;
    QSpinBox* box;
    const char* unit;
  } fields[] = {{"speed", QT_TRANSLATE_NOOP("QuickPanelWindow", "喷印速度"), speed_,
                 QT_TRANSLATE_NOOP("QuickPanelWindow", "毫米/秒")},
                {"delay", QT_TRANSLATE_NOOP("QuickPanelWindow", "喷印延迟"), delay_, "mm"},
                {"width", QT_TRANSLATE_NOOP("QuickPanelWindow", "编辑区宽度"), width_, "mm"}};
  for (const Field& f : fields) {
    auto* caption = new QLabel(QCoreApplication::translate("QuickPanelWindow", f.caption), self);
    caption->setBuddy(f.box);
    grid->addWidget(iconLabel(f.icon, self), row, 0);
    grid->addWidget(caption, row, 1);
    grid->addWidget(f.box, row, 2);
    if (*f.unit) grid->addWidget(new QLabel(QCoreApplication::translate("QuickPanelWindow", f.unit), self), row, 3);
    ++row;
  }
  // Docked beside a tall canvas, the fields stay together at the top.
  grid->setRowStretch(row, 1);

  connect(face_, &QComboBox::activated, this, [this](int i) {
    if (i >= 0 && static_cast<std::size_t>(i) < panel_.faces().size()) panel_.faceChosen(panel_.faces()[i]);
  });
  connect(size_, &QComboBox::activated, this, [this](int i) {
    if (i >= 0 && static_cast<std::size_t>(i) < QuickPanel::sizeList().size()) panel_.sizeChosen(QuickPanel::sizeList()[i]);
  });
  connect(size_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { panel_.sizeTyped(t.toStdString()); });
  // Checked state is read on every change, so a press through an assistive tool counts too.
  connect(bold_, &QCheckBox::clicked, this, [this](bool on) { panel_.boldClicked(on); });
  connect(italic_, &QCheckBox::clicked, this, [this](bool on) { panel_.italicClicked(on); });
  connect(underline_, &QCheckBox::clicked, this, [this](bool on) { panel_.underlineClicked(on); });
  auto typed = [this](QSpinBox* box, auto&& onTyped) {
    connect(box->findChild<QLineEdit*>(), &QLineEdit::textEdited, this, [box, onTyped](const QString& t) {
      bool ok = false;
      const qlonglong v = t.toLongLong(&ok);
      if (ok) onTyped(v, false);
      (void)box;
    });
    connect(box, &QSpinBox::editingFinished, this, [box, onTyped] { onTyped(box->value(), true); });
  };
  typed(speed_, [this](qlonglong v, bool leaving) { panel_.speedTyped(v, leaving); });
  typed(delay_, [this](qlonglong v, bool leaving) { panel_.delayTyped(v, leaving); });
  typed(width_, [this](qlonglong v, bool) { panel_.widthTyped(v); });

  panel_.setView(this);
  refresh();
}

QuickPanelWindow::~QuickPanelWindow() { panel_.setView(nullptr); }

void QuickPanelWindow::refillFaces() {
  QSignalBlocker b(face_);
  face_->clear();
  for (const auto& f : panel_.faces()) face_->addItem(fromGbk(f));
  shownFaces_ = static_cast<int>(panel_.faces().size());
}

void QuickPanelWindow::refresh() {
  if (shownFaces_ != static_cast<int>(panel_.faces().size())) refillFaces();
  const bool on = panel_.fontsEnabled();
  for (QWidget* w : std::initializer_list<QWidget*>{face_, size_, bold_, italic_, underline_}) w->setEnabled(on);
  {
    QSignalBlocker b1(face_), b2(size_), b3(bold_), b4(italic_), b5(underline_);
    int face = -1;
    for (std::size_t i = 0; i < panel_.faces().size(); ++i)
      if (panel_.faces()[i] == panel_.face()) {
        face = static_cast<int>(i);
        break;
      }
    // A face the list lacks is shown all the same, marked, after the installed ones.
    const std::string missing = panel_.missingFace();
    if (!missing.empty()) {
      if (face_->count() == shownFaces_) face_->addItem(fromGbk(missing));
      else face_->setItemText(shownFaces_, fromGbk(missing));
      face = shownFaces_;
    } else if (face_->count() > shownFaces_) {
      face_->removeItem(shownFaces_);
    }
    face_->setCurrentIndex(face);
    const QString size = QString::number(panel_.sizePoints());
    const int at = size_->findText(size);
    if (at >= 0) size_->setCurrentIndex(at);
    if (size_->currentText() != size && !size_->lineEdit()->hasFocus()) size_->setEditText(size);
    bold_->setChecked(panel_.bold());
    italic_->setChecked(panel_.italic());
    underline_->setChecked(panel_.underline());
  }
  for (auto [box, value] : {std::pair{speed_, panel_.speed()}, std::pair{delay_, panel_.delay()}, std::pair{width_, panel_.width()}}) {
    if (box->hasFocus() && box->value() == value) continue;
    QSignalBlocker b(box);
    box->setValue(value);
  }
}

void QuickPanelWindow::keyPressEvent(QKeyEvent* e) {
  // Enter does nothing here; Esc closes like the close box.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDockWidget::keyPressEvent(e);
}

void QuickPanelWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  hide();
  panel_.closed();
}

}  // namespace mq
