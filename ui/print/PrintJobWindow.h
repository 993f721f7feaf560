#pragma once
// "打印预览", the print-job window: the preview of the label, the large print count, the status
// line, one status picture per machine (its port closed or open), the reply log (hidden until
// "回复记录" shows it), and the buttons that start, stop and hide the job. It watches the job as
// its observer and never waits: every event it gets returns at once, so the job's steps, the
// machines' replies and the user's moving, resizing and stopping all go on between them.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "print/PrintJob.h"

class QDialog;
class QLabel;
class QListWidget;
class QMessageBox;
class QPushButton;
class QSplitter;

namespace mq {

class Clock;
class JobPreview;
class PrintJournal;
class SaveFileBox;
class StatusOutput;
class Ui;

// One machine's status picture with its caption "喷印头k"; assistive tools read the state from
// its description ("串口已打开" / "串口未打开").
class PortLamp final : public QWidget {
  Q_OBJECT
 public:
  PortLamp(int machine, QWidget* parent = nullptr);
  void setOpen(bool open);
  bool isOpen() const { return open_; }
  QSize sizeHint() const override { return {96, 30}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString caption_;
  bool open_ = false;
};

class PrintJobWindow final : public QWidget, public PrintJobObserver {
  Q_OBJECT
 public:
  struct Hooks {
    // False while something else holds the machines' lines (the font library's download).
    std::function<bool()> linesFree;
    // The user asked to keep where the job left its counters and rows in the document.
    std::function<void()> keepPosition;
    // The main frame: boxes go over it while this window is hidden.
    QWidget* frame = nullptr;
    // Whether a job store records the runs: the next run goes on from its record whatever the
    // document holds, so declining the keep offer only leaves the document as it is.
    std::function<bool()> recorded;
    // Prints of the label that were sent, never confirmed and not checked yet (as the preview read
    // the record last), shown before a run.
    std::function<int64_t()> openPrints;
    // Those prints, each with its record id and what it printed, and one of them checked on the
    // line: made (true) or not.
    std::function<std::vector<std::pair<int64_t, std::string>>()> listOpen;
    std::function<bool(int64_t, bool)> check;
    // Hands the journal (null: none) to the run's record, which writes each print's line before
    // the print goes out and stops the run when it cannot; false when there is no record, and
    // the window writes the journal itself.
    std::function<bool(PrintJournal*)> journalToRecord;
  };

  // Messages go to `ui`; the journal's file is asked for with `saveBox`.
  PrintJobWindow(PrintJob& job, CMarquillDoc& doc, StatusOutput& output, Ui& ui, SaveFileBox& saveBox,
                 const Clock& clock, Hooks hooks);
  ~PrintJobWindow() override;

  // The controls, for tests and assistive tools.
  JobPreview* preview() const { return preview_; }
  QLabel* countLabel() const { return count_; }
  // What each scanner read last, its counts and read rate, while the run has scanners.
  QLabel* scansLabel() const { return scans_; }
  QLabel* statusLabel() const { return status_; }
  QListWidget* replyLog() const { return log_; }
  QLabel* outsideLabel() const { return outside_; }
  QLabel* openPrintsLabel() const { return open_; }
  QPushButton* checkButton() const { return check_; }
  // The list of prints to check, while it is up.
  QDialog* checkDialog() const { return checkDialog_.data(); }
  // A window's frame moved and cut to lie within a screen's available area.
  static QRect placeWithin(const QRect& frame, const QRect& available);
  QPushButton* startButton() const { return start_; }
  QPushButton* stopButton() const { return stop_; }
  QPushButton* hideButton() const { return hide_; }
  QPushButton* logButton() const { return logToggle_; }
  QPushButton* journalButton() const { return journalButton_; }
  // Says that the prints are recorded and where, while they are.
  QLabel* journalNote() const { return journalNote_; }
  PortLamp* lamp(int machine) const { return lamps_[static_cast<std::size_t>(machine)]; }
  // The offer to keep the job's position, while it is up.
  QMessageBox* keepOffer() const;
  // The journal file being written, or "".
  const std::string& journalPath() const { return journalPath_; }
  PrintJournal* journal() const { return journal_.get(); }

  // Draws the preview from the job's copies again (also what the benchmarks measure).
  void refreshPreview();
  // "开始打印" (also the run panel's): refused while the font library holds the lines.
  void startClicked();

  // PrintJobObserver
  void statusLineChanged(std::string_view text) override;
  void statusListChanged() override;
  void countTextChanged(std::string_view text) override;
  void titleChanged(std::string_view text) override;
  void replyLogged(int machine, std::string_view reply) override;
  void portStateChanged(int machine, bool open) override;
  void previewChanged() override;
  void visibilityRequested(bool show) override;
  void startEnabledChanged(bool enabled) override;
  void jobStarted() override;
  void jobEnded(JobEnd how) override;
  void printPrepared(int32_t number, const ElementList& elements) override;
  void scanned(const ScanResult& result) override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  // The window within the screen's available area, its frame included.
  void keepOnScreen();
  // The reply log shown or hidden, the preview keeping its size where the screen has room.
  void showLog(bool shown);
  // Names the elements outside the label area while no job runs.
  void showOutside();

 private:
  void journalClicked();
  void stopJournal();
  void journalChanged();
  void showHeads();
  void showScans();
  void offerToKeep();

  PrintJob& job_;
  CMarquillDoc& doc_;
  StatusOutput& output_;
  Ui& ui_;
  SaveFileBox& saveBox_;
  const Clock& clock_;
  Hooks hooks_;

  JobPreview* preview_;
  QLabel *count_, *status_, *outside_, *journalNote_, *open_, *scans_;
  QPushButton* check_;
  QPointer<QDialog> checkDialog_;
  void checkClicked();
  void showOpen(int64_t open);
  QSplitter* split_;
  int lastLogHeight_ = 0;
  QListWidget* log_;
  QPushButton *start_, *stop_, *reset_, *hide_, *logToggle_, *journalButton_;
  std::array<PortLamp*, kMachines> lamps_{};

  bool previewStale_ = true;
  bool refreshPosted_ = false;
  bool offered_ = false;  // the keep offer of this job was made
  QPointer<QMessageBox> offer_;
  std::unique_ptr<PrintJournal> journal_;
  std::string journalPath_;
  bool journalFailed_ = false;
  bool journalRecorded_ = false;  // the record writes it
  Lifetime life_;  // what it posts and the callbacks it hands out do nothing once it is gone
};

}  // namespace mq
