#pragma once
// The window of the external-data dialog "外部数据": workbook, the list of its sheets, the first rows
// of the chosen sheet, first and last row, font, and the column of a placed element; or a code
// pool of the job store from its list instead of the workbook.
#include <QDialog>

#include "ui/dialogs/DialogServices.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace mq {

class ExternalDataDialog;

class ExternalDataWindow : public QDialog {
  Q_OBJECT
 public:
  ExternalDataWindow(DialogServices& s, ExternalDataDialog& d, QWidget* parent = nullptr);
  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool readRows();
  void showRows();
  void showSheet();  // the sheet list, the preview, the columns and the rows as the logic has them
  void showSource();  // the pool list and its note, and which fields take input

  DialogServices& s_;
  ExternalDataDialog& d_;
  QLineEdit *path_, *sheet_, *start_, *end_;
  QListWidget* sheets_;
  QTableWidget* preview_;
  QComboBox* column_ = nullptr;
  QRadioButton *workbook_, *pool_, *remote_;
  QLineEdit* field_;  // the remote field's name
  QPushButton* browse_;
  QListWidget* pools_;
  QLabel* poolNote_;
  QPushButton* import_;
  // "导入代码": a pool's name, the code file or spreadsheet, its column and sheet; then the import.
  void importCodes();
};

}  // namespace mq
