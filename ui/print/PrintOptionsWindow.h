#pragma once
// "喷印选项": the print options of the document, the head rows and their ports, over the dialog's
// logic (print/PrintOptionsDialog). The window opens without waiting (modal to the main frame
// only, so the print-job window stays usable) and reports how it ended through `closed`.
#include <QDialog>

#include <array>
#include <functional>
#include <vector>

#include "editor/dialogs/PrintOptionsDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mq {

class CMarquillDoc;
class Ui;

class PrintOptionsWindow final : public QDialog {
  Q_OBJECT
 public:
  // `ports`: the port numbers the combos list (PrintOptionsDialog::portsToList). Messages go to
  // `ui`. OK that passes copies the values into the document and closes with Accepted; cancel
  // leaves the options as they were (the head rows of a refused OK stay stored, as OK stored them).
  PrintOptionsWindow(CMarquillDoc& doc, Ui& ui, const std::vector<int32_t>& ports, QWidget* parent = nullptr);

  PrintOptionsDialog& logic() { return logic_; }
  // An OK was refused: its head rows and ports were stored all the same.
  bool keptHeadRows() const { return refused_; }
  // "作业存储...": the job store's setting (StoreSettingsWindow).
  QPushButton* storeButton() const { return storeButton_; }

 public slots:
  void accept() override;
  void reject() override;

 private:
  struct Row {
    QLabel* label;
    QCheckBox *upsideDown, *mirror;
    QLineEdit* offset;
    QComboBox* port;
    QLineEdit *scanner, *distance, *noRead, *stopAfter;
  };
  void load();      // the logic's fields into the controls
  void readBack();  // the controls into the logic's fields
  void showRows();
  QLineEdit* field(PrintOptionField f) const;

  CMarquillDoc& doc_;
  PrintOptionsDialog logic_;
  bool refused_ = false;
  QLineEdit *width_, *delay_, *speed_, *spits_, *idleClean_, *continuous_, *accel_;
  QCheckBox *continuousOn_, *encoder_, *autoUpdate_, *reverse_;
  QComboBox* heads_;
  QPushButton* storeButton_;
  QLabel* note_;  // the limit the edit width was shown at
  std::array<Row, 8> rows_{};
};

}  // namespace mq
