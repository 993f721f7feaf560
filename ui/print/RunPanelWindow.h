#pragma once
// "运行", the run panel docked in the main window: large 开始打印 and 停止, "打印数量", the count of
// products every machine confirmed, each head's state with its port, the last message as a banner
// and the prints sent but never confirmed. It stays in view while the print-job window steps
// aside; what it shows is the headless RunPanel's.
#include <QDockWidget>

#include <array>
#include <functional>

#include "print/RunPanel.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace mq {

class RunPanelWindow final : public QDockWidget {
  Q_OBJECT
 public:
  // `start` is the print-job window's start (it checks that the lines are free).
  RunPanelWindow(RunPanel& panel, std::function<void()> start, std::function<void()> stop, QWidget* parent = nullptr);

  // Draws the panel's state again.
  void refresh();
  // "重新计数…": a start from the document's own counters and rows, on purpose (`restart` asks
  // first). Shown only once it is given.
  void setRestart(std::function<void()> restart);

  QPushButton* startButton() const { return start_; }
  QPushButton* stopButton() const { return stop_; }
  QPushButton* restartButton() const { return restart_; }
  QSpinBox* quantityField() const { return quantity_; }
  QLabel* confirmedLabel() const { return confirmed_; }
  QLabel* bannerLabel() const { return banner_; }
  QLabel* scannersLabel() const { return scanners_; }
  QLabel* headLabel(int machine) const { return heads_[static_cast<std::size_t>(machine)]; }
  QListWidget* unconfirmedList() const { return unconfirmed_; }

 private:
  RunPanel& panel_;
  QPushButton *start_, *stop_, *restart_;
  QSpinBox* quantity_;
  QLabel *confirmed_, *banner_, *unconfirmedTitle_, *scanners_;
  std::array<QLabel*, kMachines> heads_{};
  QListWidget* unconfirmed_;
};

}  // namespace mq
