#pragma once
// "日期与班次设置": the plant's production day rollover, its shift table and its month counting,
// over the dialog's logic (editor/dialogs/PlantCalendarDialog); OK writes "ComConfig.ini".
#include <QDialog>

#include <array>

#include "editor/dialogs/PlantCalendarDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace mq {

class ComConfig;
class Ui;

class PlantCalendarWindow final : public QDialog {
  Q_OBJECT
 public:
  // Shows `clock`'s calendar; the line under the table reads the codes at the clock's time.
  PlantCalendarWindow(const ComConfig& config, const Clock& clock, Ui& ui, QWidget* parent = nullptr);
  PlantCalendarDialog& logic() { return logic_; }

 public slots:
  void accept() override;

 private:
  void readBack();
  void showPreview();

  const ComConfig& config_;
  const Clock& clock_;
  Ui& ui_;
  PlantCalendarDialog logic_;
  QLineEdit* dayStart_;
  std::array<QLineEdit*, PlantCalendar::kMaxShifts> codes_{}, starts_{};
  QCheckBox* calendarMonths_;
  QLabel* preview_;
};

}  // namespace mq
