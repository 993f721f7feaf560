#pragma once
// "作业存储": where the print runs are recorded (the job store's address) and this station's name,
// over store/StoreSettings. OK that names no store says why and stays open; OK that does keeps the
// setting in the program's configuration and closes.
#include <QDialog>

#include "model/ComConfig.h"

class QLabel;
class QLineEdit;

namespace mq {

class Ui;

class StoreSettingsWindow final : public QDialog {
  Q_OBJECT
 public:
  StoreSettingsWindow(const ComConfig& config, Ui& ui, QWidget* parent = nullptr);

  QLineEdit* urlField() const { return url_; }
  QLineEdit* stationField() const { return station_; }

 public slots:
  void accept() override;

 private:
  ComConfig config_;
  Ui& ui_;
  QLineEdit *url_, *station_;
};

}  // namespace mq
