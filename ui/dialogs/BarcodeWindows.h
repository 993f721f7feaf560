#pragma once
// The windows of the barcode dialogs: "条码属性编辑框", "条码数据类型" and the segment dialogs "文本",
// "流水号", "时间" and "外部数据". Each shows and edits its dialog's logic object.
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <array>

#include "editor/dialogs/BarcodeDialogs.h"
#include "ui/dialogs/DialogServices.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QSpinBox;
class QTreeWidget;
class QLineEdit;
class QPushButton;

namespace mq {

class ElementControlsBox;
class PreviewArea;

class TextSegmentWindow : public QDialog {
  Q_OBJECT
 public:
  TextSegmentWindow(DialogServices& s, TextSegmentDialog& d, QWidget* parent = nullptr);
};

class CounterSegmentWindow : public QDialog {
  Q_OBJECT
 public:
  CounterSegmentWindow(DialogServices& s, CounterSegmentDialog& d, QWidget* parent = nullptr);
};

class DateSegmentWindow : public QDialog {
  Q_OBJECT
 public:
  DateSegmentWindow(DialogServices& s, DateSegmentDialog& d, QWidget* parent = nullptr);
};

// The label's external-data elements to choose from, or the note that there are none.
class ExternalPartWindow : public QDialog {
  Q_OBJECT
 public:
  ExternalPartWindow(DialogServices& s, ExternalPartDialog& d, QWidget* parent = nullptr);
};

// Runs the segment windows modally over `parent`.
class QtSegmentRunner : public SegmentDialogRunner {
 public:
  QtSegmentRunner(DialogServices& s, QWidget* parent) : s_(s), parent_(parent) {}
  bool runText(TextSegmentDialog& d) override;
  bool runCounter(CounterSegmentDialog& d) override;
  bool runDate(DateSegmentDialog& d) override;
  bool runExternal(ExternalPartDialog& d) override;

 private:
  DialogServices& s_;
  QWidget* parent_;
};

class BarcodeDataWindow : public QDialog {
  Q_OBJECT
 public:
  BarcodeDataWindow(DialogServices& s, BarcodeDataDialog& d, QWidget* parent = nullptr);

 private:
  void refresh();

  DialogServices& s_;
  BarcodeDataDialog& d_;
  std::array<QComboBox*, 3> kinds_{};
  std::array<QLineEdit*, 3> texts_{};
};

class BarcodeWindow : public QDialog {
  Q_OBJECT
 public:
  BarcodeWindow(DialogServices& s, BarcodeDialog& d, QWidget* parent = nullptr);
  void accept() override;
  PreviewArea* preview() const { return preview_; }
  // Draws the preview now (tell: show the refusal messages).
  void runPreview(bool tell);
  // The question OK asks before it puts a counter back, while it is open (tests answer it).
  QMessageBox* setBackQuestion() const { return question_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  DialogServices& s_;
  BarcodeDialog& d_;
  // Shows the options of libzint's symbologies for the one chosen.
  void showSymbolOptions();

  // The parts as a list (kind, value, settings); a double-click opens the part's own dialog.
  void showParts();
  QLineEdit *height_, *data_, *frame_;
  QTreeWidget* parts_ = nullptr;
  QSpinBox* module_;
  QComboBox* level_;
  QCheckBox* rectangular_;
  ElementControlsBox* controls_;
  PreviewArea* preview_;
  QPointer<QMessageBox> question_;
  bool shown_ = false;
};

}  // namespace mq
