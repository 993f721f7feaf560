#pragma once
// The status bar's lock-key panes ("CAP", "NUM", "SCRL"): shown dark while the lock is on. The
// states are read from the X server; on a display without one the panes are not shown.
#include <QObject>
#include <QTimer>

class QLabel;
class QStatusBar;

namespace mq {

class LockKeys final : public QObject {
  Q_OBJECT
 public:
  explicit LockKeys(QStatusBar* bar);
  // Reads the three locks now (also every quarter second).
  void refresh();
  bool available() const { return available_; }

 private:
  QLabel* labels_[3] = {};
  QTimer timer_;
  bool available_ = false;
};

}  // namespace mq
