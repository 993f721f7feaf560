#pragma once
// The window of the external-data dialog "外部数据": workbook, sheet, first and last row, font.
#include <QDialog>

#include "ui/dialogs/DialogServices.h"

class QLineEdit;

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

  DialogServices& s_;
  ExternalDataDialog& d_;
  QLineEdit *path_, *sheet_, *start_, *end_;
};

}  // namespace mq
