#pragma once
// The pieces every dialog window is built from: the dialog font, GBK at the edge of each field,
// number fields with spin arrows, the rotation/mirror/lock block and the preview areas.
#include <QAbstractSpinBox>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/dialogs/ElementControls.h"
#include "editor/dialogs/Numbers.h"
#include "platform/Raster.h"
#include "platform/Ui.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace mq {

// The program's one face for every window: a CJK face (Noto Sans CJK SC, else WenQuanYi Zen
// Hei) at the desktop's size.
QFont dialogFont();
// Makes that face the application's, so menus, panes and Qt's own boxes use it too.
void useProgramFont();
// The property that marks a dialog sized by its controls (see setUpDialog).
inline constexpr const char* kFixedDialog = "marquillFixedDialog";

// GBK bytes of the model as a QString, and back to UTF-8 for the engine.
QString fromGbk(std::string_view gbk);
std::string toUtf8(const QString& s);

// A dialog window with its caption, the dialog font and the caption as its accessible name.
void setUpDialog(QDialog* d, const QString& caption);
// A message box's frame as a dialog's: a title and a close button, no minimise or maximise.
void frameAsDialog(QWidget* box);
// The icon a message box shows for a message of `severity`.
QMessageBox::Icon messageIcon(Severity severity);
// A widget's accessible name (its visible caption); returns the widget.
template <class W>
W* named(W* w, const QString& name) {
  w->setAccessibleName(name);
  return w;
}

// A line field whose every edit is checked on its way into the model (GBK, at most `room`
// bytes): an edit that fails is taken back after the message, and `store` receives the GBK text
// of every edit that passes. Call it once the field shows its first text.
void checkGbk(QLineEdit* field, std::size_t room, Ui& ui, std::function<void(const std::string&)> store);
// The same for a multi-line field; the model's lines are separated by CR LF.
void checkGbkLines(QPlainTextEdit* field, std::size_t room, Ui& ui, std::function<void(const std::string&)> store);

// A number field with spin arrows over a value the dialog's logic keeps. Each press of an arrow
// (buttons, keys, wheel) is handed to `onStep` (true for up); a number typed within `range` is
// handed to `onTyped` as soon as it is whole, and a keystroke that cannot lead to one is refused.
// The field shows `value`, again when it is left with an unfinished text. Assistive tools read
// the value and the range, and may set the value.
class StepField : public QAbstractSpinBox {
  Q_OBJECT
  Q_PROPERTY(int value READ value WRITE setValue)
  Q_PROPERTY(int minimum READ minimum)
  Q_PROPERTY(int maximum READ maximum)
  Q_PROPERTY(int stepSize READ stepSize)
 public:
  StepField(SpinRange range, std::function<int32_t()> value, std::function<void(bool up)> onStep,
            std::function<void(int32_t)> onTyped, QWidget* parent = nullptr);
  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  void refresh();

  int value() const { return value_(); }
  void setValue(int v);
  int minimum() const { return range_.min; }
  int maximum() const { return range_.max; }
  int stepSize() const { return 1; }

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

 private:
  void typed(const QString& text);

  SpinRange range_;
  std::function<int32_t()> value_;
  std::function<void(bool)> onStep_;
  std::function<void(int32_t)> onTyped_;
  bool refreshing_ = false;
};

// "旋转" with "0度" .. "270度", "镜像" with "垂直" and "水平", and "锁定".
class ElementControlsBox : public QWidget {
  Q_OBJECT
 public:
  explicit ElementControlsBox(QWidget* parent = nullptr);
  void load(const ElementControls& c);
  ElementControls read() const;

 private:
  QButtonGroup* rotation_;
  QRadioButton* angles_[4];
  QCheckBox *vertical_, *horizontal_, *lock_;
};

// A picture laid over the area's background as the dialogs draw it: black stays, white lets the
// background through. Nothing is drawn while there is no picture.
class PreviewArea : public QWidget {
  Q_OBJECT
 public:
  PreviewArea(int w, int h, const QString& name, QWidget* parent = nullptr);
  void setPicture(const std::optional<ColorBitmap>& picture);
  void setNote(const QString& note);  // shown when there is no picture
  bool hasPicture() const { return !image_.isNull(); }
  const QImage& image() const { return image_; }
  const QString& note() const { return note_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage image_;
  QString note_;
};

// A button with its caption as its accessible name.
QPushButton* button(const QString& caption, QWidget* parent = nullptr);

// A caption and its field on the next row of a form; the field takes the caption as its name.
void addLabelled(QGridLayout* grid, int& row, const QString& caption, QWidget* field);

// The row of buttons at the foot of a dialog: an optional font button on the left ("字型" or
// "字型选择"; none when `fontCaption` is empty), then OK "确定" (the default button) and the
// cancel button. OK and cancel are not connected: each window decides what they do.
struct FootButtons {
  QPushButton *font = nullptr, *ok = nullptr, *cancel = nullptr;
};
FootButtons addFootButtons(QDialog* d, QBoxLayout* layout, const QString& fontCaption, const QString& cancelCaption);

}  // namespace mq
