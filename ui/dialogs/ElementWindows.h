#pragma once
// The windows of the element dialogs "固定文本", "日期时间", "计数器", "图形图片" and "度量衡控件". Each
// shows and edits its dialog's logic object; the caller stores it into the element after OK.
#include <QDialog>

#include "ui/dialogs/DialogServices.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace mq {

class CounterDialog;
class DateTimeDialog;
class ElementControlsBox;
class ElementDialog;
class FixedTextDialog;
class MeasureDialog;
class PictureDialog;
class PreviewArea;
class StepField;

// The parts every element window has: the rotation, mirror and lock block, "字型" (unless the
// dialog hides it), OK "确定" and cancel "退出".
class ElementWindow : public QDialog {
  Q_OBJECT
 public:
  void accept() override;
  QPushButton* okButton() const { return ok_; }

 protected:
  ElementWindow(DialogServices& s, ElementDialog& logic, const QString& caption, bool fontButton,
                const QString& cancelCaption, QWidget* parent);
  // Adds the common block and the buttons below what the window put into body().
  void finish();
  QVBoxLayout* body() const { return body_; }

  DialogServices& services_;

 private:
  ElementDialog& logic_;
  bool fontButton_;
  QString cancelCaption_;
  QVBoxLayout* body_;
  ElementControlsBox* controls_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class FixedTextWindow : public ElementWindow {
  Q_OBJECT
 public:
  FixedTextWindow(DialogServices& s, FixedTextDialog& d, QWidget* parent = nullptr);
};

class DateTimeWindow : public ElementWindow {
  Q_OBJECT
 public:
  DateTimeWindow(DialogServices& s, DateTimeDialog& d, QWidget* parent = nullptr);
};

class CounterWindow : public ElementWindow {
  Q_OBJECT
 public:
  CounterWindow(DialogServices& s, CounterDialog& d, QWidget* parent = nullptr);
};

class PictureWindow : public ElementWindow {
  Q_OBJECT
 public:
  PictureWindow(DialogServices& s, PictureDialog& d, QWidget* parent = nullptr);
  PreviewArea* preview() const { return preview_; }

 private:
  PictureDialog& d_;
  PreviewArea* preview_;
};

class MeasureWindow : public ElementWindow {
  Q_OBJECT
 public:
  MeasureWindow(DialogServices& s, MeasureDialog& d, QWidget* parent = nullptr);
  void accept() override;

 private:
  MeasureDialog& d_;
};

}  // namespace mq
