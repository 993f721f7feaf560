#include "ui/dialogs/DialogKit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <memory>

#include "editor/dialogs/GbkEntry.h"
#include "platform/Gbk.h"

namespace mq {

QFont dialogFont() {
  // The desktop's size, taken before the program sets its own face.
  static const int points = [] {
    const int p = QApplication::font().pointSize();
    return p > 0 ? p : 10;
  }();
  QFont f;
  f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("AR PL UMing CN")});
  f.setPointSize(points);
  return f;
}

namespace {
// Sizes a dialog by its layout when it first shows (its layout is made after setUpDialog).
class FixedSize final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Polish || e->type() == QEvent::Show)
      if (auto* w = qobject_cast<QWidget*>(o); w && w->layout() && w->layout()->sizeConstraint() != QLayout::SetFixedSize) {
        w->layout()->setSizeConstraint(QLayout::SetFixedSize);
        w->layout()->activate();
      }
    return false;
  }
};
}  // namespace

void useProgramFont() { QApplication::setFont(dialogFont()); }

QString fromGbk(std::string_view gbk) { return QString::fromStdString(shownText(gbk)); }
std::string toUtf8(const QString& s) { return s.toStdString(); }

void setUpDialog(QDialog* d, const QString& caption) {
  d->setWindowTitle(caption);
  d->setAccessibleName(caption);
  d->setFont(dialogFont());
  d->setModal(true);
  // A dialog is as large as its controls need, nothing cut, with no minimise or maximise
  // button: a window manager keeps those for a normal dialog whatever the hints say, and leaves
  // them off a tool window, which stays over its parent as a dialog does.
  frameAsDialog(d);
  d->setProperty(kFixedDialog, true);
  d->installEventFilter(new FixedSize(d));
}

void frameAsDialog(QWidget* box) {
  box->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

QMessageBox::Icon messageIcon(Severity severity) {
  switch (severity) {
    case Severity::error: return QMessageBox::Critical;
    case Severity::warning: return QMessageBox::Warning;
    case Severity::information: break;
  }
  return QMessageBox::Information;
}

void checkGbk(QLineEdit* field, std::size_t room, Ui& ui, std::function<void(const std::string&)> store) {
  // The field holds the program's text already: every edit from here on is the user's.
  auto accepted = std::make_shared<QString>(field->text());
  QObject::connect(field, &QLineEdit::textEdited, field, [field, room, &ui, store, accepted](const QString& text) {
    if (auto gbkText = acceptTyped(toUtf8(text), room, ui)) {
      *accepted = text;
      store(*gbkText);
      return;
    }
    const int at = std::max(0, field->cursorPosition() - static_cast<int>(text.size() - accepted->size()));
    field->setText(*accepted);
    field->setCursorPosition(std::min(at, static_cast<int>(accepted->size())));
  });
}

void checkGbkLines(QPlainTextEdit* field, std::size_t room, Ui& ui, std::function<void(const std::string&)> store) {
  // The field holds the program's text already: every change from here on is the user's.
  auto accepted = std::make_shared<QString>(field->toPlainText());
  auto restoring = std::make_shared<bool>(false);
  QObject::connect(field, &QPlainTextEdit::textChanged, field, [=, &ui]() {
    if (*restoring) return;
    const QString text = field->toPlainText();
    if (text == *accepted) return;
    if (auto gbkText = acceptTyped(toModelLines(toUtf8(text)), room, ui)) {
      *accepted = text;
      store(*gbkText);
      return;
    }
    const int at = field->textCursor().position() - static_cast<int>(text.size() - accepted->size());
    *restoring = true;
    field->setPlainText(*accepted);
    QTextCursor c = field->textCursor();
    c.setPosition(std::clamp(at, 0, static_cast<int>(accepted->size())));
    field->setTextCursor(c);
    *restoring = false;
  });
}

StepField::StepField(SpinRange range, std::function<int32_t()> value, std::function<void(bool)> onStep,
                     std::function<void(int32_t)> onTyped, QWidget* parent)
    : QAbstractSpinBox(parent),
      range_(range),
      value_(std::move(value)),
      onStep_(std::move(onStep)),
      onTyped_(std::move(onTyped)) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setFocusPolicy(Qt::StrongFocus);
  // Every text the field comes to hold, typed or set by an assistive tool, goes through the range.
  connect(lineEdit(), &QLineEdit::textChanged, this, &StepField::typed);
  connect(this, &QAbstractSpinBox::editingFinished, this, &StepField::refresh);
  refresh();
}

void StepField::stepBy(int steps) {
  const bool up = steps > 0;
  for (int i = 0; i < std::abs(steps); ++i) onStep_(up);
  refresh();
}

QValidator::State StepField::validate(QString& input, int&) const {
  switch (checkTyped(input.toStdString(), range_)) {
    case TypedNumber::Whole: return QValidator::Acceptable;
    case TypedNumber::Partial: return QValidator::Intermediate;
    case TypedNumber::Refused: break;
  }
  return QValidator::Invalid;
}

void StepField::fixup(QString& input) const { input = QString::number(value_()); }

void StepField::typed(const QString& text) {
  if (refreshing_) return;
  int32_t v = 0;
  if (checkTyped(text.toStdString(), range_, &v) != TypedNumber::Whole || v == value_()) return;
  onTyped_(v);
}

void StepField::setValue(int v) {
  if (range_.contains(v) && v != value_()) onTyped_(v);
  refresh();
}

void StepField::refresh() {
  const QString shown = QString::number(value_());
  if (lineEdit()->text() == shown) return;
  refreshing_ = true;
  lineEdit()->setText(shown);
  refreshing_ = false;
}

ElementControlsBox::ElementControlsBox(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* turn = named(new QGroupBox(QCoreApplication::translate("DialogKit", "旋转"), this),
                     QCoreApplication::translate("DialogKit", "旋转"));
  auto* turnLayout = new QHBoxLayout(turn);
  rotation_ = new QButtonGroup(this);
  const QString angles[4] = {
      QCoreApplication::translate("DialogKit", "0度"), QCoreApplication::translate("DialogKit", "90度"),
      QCoreApplication::translate("DialogKit", "180度"), QCoreApplication::translate("DialogKit", "270度")};
  for (int i = 0; i < 4; ++i) {
    angles_[i] = named(new QRadioButton(angles[i], turn), angles[i]);
    rotation_->addButton(angles_[i], i);
    turnLayout->addWidget(angles_[i]);
  }
  auto* mirror = named(new QGroupBox(QCoreApplication::translate("DialogKit", "镜像"), this),
                       QCoreApplication::translate("DialogKit", "镜像"));
  auto* mirrorLayout = new QHBoxLayout(mirror);
  vertical_ = named(new QCheckBox(QCoreApplication::translate("DialogKit", "垂直"), mirror),
                    QCoreApplication::translate("DialogKit", "垂直"));
  horizontal_ = named(new QCheckBox(QCoreApplication::translate("DialogKit", "水平"), mirror),
                      QCoreApplication::translate("DialogKit", "水平"));
  mirrorLayout->addWidget(vertical_);
  mirrorLayout->addWidget(horizontal_);
  lock_ = named(new QCheckBox(QCoreApplication::translate("DialogKit", "锁定"), this),
                QCoreApplication::translate("DialogKit", "锁定"));
  layout->addWidget(turn);
  layout->addWidget(mirror);
  layout->addWidget(lock_);
  layout->addStretch();
}

void ElementControlsBox::load(const ElementControls& c) {
  // No button checked is a state of its own: the group lets go of the last one first.
  rotation_->setExclusive(false);
  for (int i = 0; i < 4; ++i) angles_[i]->setChecked(i == c.checkedRotation);
  rotation_->setExclusive(true);
  vertical_->setChecked(c.vertical);
  horizontal_->setChecked(c.horizontal);
  lock_->setChecked(c.lock);
}

ElementControls ElementControlsBox::read() const {
  ElementControls c;
  c.checkedRotation = rotation_->checkedId();
  c.vertical = vertical_->isChecked();
  c.horizontal = horizontal_->isChecked();
  c.lock = lock_->isChecked();
  return c;
}

PreviewArea::PreviewArea(int w, int h, const QString& name, QWidget* parent) : QWidget(parent) {
  setFixedSize(w, h);
  setAccessibleName(name);
}

void PreviewArea::setPicture(const std::optional<ColorBitmap>& picture) {
  image_ = QImage();
  if (picture) {
    image_ = QImage(picture->width(), picture->height(), QImage::Format_ARGB32);
    for (int32_t y = 0; y < picture->height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
      const uint32_t* src = picture->row(y);
      for (int32_t x = 0; x < picture->width(); ++x)
        line[x] = (src[x] & 0xFFFFFF) == kColorWhite ? qRgba(255, 255, 255, 0) : (0xFF000000u | src[x]);
    }
  }
  update();
}

void PreviewArea::setNote(const QString& note) {
  note_ = note;
  setAccessibleDescription(note);
  update();
}

void PreviewArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!image_.isNull()) {
    p.drawImage(rect(), image_);
  } else if (!note_.isEmpty()) {
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, note_);
  }
}

QPushButton* button(const QString& caption, QWidget* parent) { return named(new QPushButton(caption, parent), caption); }

void addLabelled(QGridLayout* grid, int& row, const QString& caption, QWidget* field) {
  auto* label = new QLabel(caption, field->parentWidget());
  label->setBuddy(field);
  field->setAccessibleName(caption);
  grid->addWidget(label, row, 0);
  grid->addWidget(field, row, 1);
  ++row;
}

FootButtons addFootButtons(QDialog* d, QBoxLayout* layout, const QString& fontCaption, const QString& cancelCaption) {
  FootButtons b;
  auto* row = new QHBoxLayout;
  if (!fontCaption.isEmpty()) {
    b.font = button(fontCaption, d);
    row->addWidget(b.font);
  }
  row->addStretch();
  b.ok = button(QCoreApplication::translate("DialogKit", "确定"), d);
  b.ok->setDefault(true);
  b.cancel = button(cancelCaption, d);
  row->addWidget(b.ok);
  row->addWidget(b.cancel);
  layout->addLayout(row);
  return b;
}

}  // namespace mq
