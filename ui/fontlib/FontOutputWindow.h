#pragma once
// The window of the font output dialog "字库输出": face, preview size, bold/italic/underline, the
// character type, the library text with its count, the dot-matrix preview, and the two output
// buttons. It never waits: it is shown, and says which output was chosen through its signal.
#include <QDialog>

#include "editor/dialogs/FontOutputDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;

namespace mq {

class MatrixPreview;
class Ui;

class FontOutputWindow : public QDialog {
  Q_OBJECT
 public:
  // Opens the dialog's logic (the libraries are cleared) and fills the window from it.
  FontOutputWindow(FontOutputDialog& d, Ui& ui, QWidget* parent = nullptr);

  FontOutputDialog& dialog() { return d_; }
  MatrixPreview* preview() const { return preview_; }

 signals:
  // An output button was pressed and the text can be made into its library; the window has
  // closed. The choice is in dialog().outputMode().
  void outputChosen();

 private:
  void press(FontOutputDialog::OutputMode mode);
  void showType();
  void showText();
  void styleChanged();
  void textEdited();

  FontOutputDialog& d_;
  Ui& ui_;
  QComboBox *faces_, *sizes_, *types_;
  QCheckBox *bold_, *italic_, *underline_;
  QLabel* textLabel_;
  QPlainTextEdit* text_;
  QLabel* count_;
  QGroupBox* previewBox_;
  MatrixPreview* preview_;
  bool restoring_ = false;
};

}  // namespace mq
