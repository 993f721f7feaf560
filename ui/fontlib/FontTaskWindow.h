#pragma once
// "字库输出进度": how far the font library's generation and its download are, one bar for the
// generation and one per machine, the latest status text, and the button that cancels the task
// (and closes the window once it has ended). Closing the window while a task runs cancels it.
#include <QDialog>

#include <cstdint>
#include <vector>

#include "fontlib/FontTask.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace mq {

class FontTaskWindow : public QDialog {
  Q_OBJECT
 public:
  explicit FontTaskWindow(QWidget* parent = nullptr);

  // A generation of `characters` characters starts; the window shows and is running.
  void startGeneration(int characters);
  // The library goes to the machines on these head ports (heads 1, 2, ... in order).
  void startDownload(const std::vector<int32_t>& ports);
  // The task is waiting for the user (the save box is up): it cannot be cancelled from here.
  void waiting();
  void setStatus(const QString& text);
  void progress(const FontProgress& p);
  // The task has ended; `text` says how. The button now closes the window.
  void finish(const QString& text);

  bool running() const { return running_; }
  QString status() const;
  QProgressBar* generationBar() const { return generation_; }
  // The bar of machine k (0-based), or null.
  QProgressBar* machineBar(int k) const;
  QLabel* machineLabel(int k) const;
  QPushButton* actionButton() const { return button_; }

 signals:
  void cancelRequested();

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void setButton(const QString& caption, bool enabled);
  void clicked();

  QLabel* status_;
  QProgressBar* generation_;
  QGroupBox* machinesBox_;
  QGridLayout* machines_;
  std::vector<QLabel*> machineLabels_;
  std::vector<QProgressBar*> machineBars_;
  QPushButton* button_;
  bool running_ = false;
  bool cancelling_ = false;
};

}  // namespace mq
