#pragma once
// The windows behind the main frame's printing commands, and what they share: the print job
// (with its one dot buffer) and its window, created hidden with the frame; "喷印选项"; "打印到文件";
// and the font library's windows. Nothing here waits for the user in a loop of its own: dialogs
// and boxes answer later, on the GUI thread's event loop.
#include <QMessageBox>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/PrintEntryPoints.h"
#include "fontlib/FontLibrary.h"
#include "platform/EventLoop.h"
#include "render/Compose.h"
#include "ui/print/PrintOptionsWindow.h"

class QMessageBox;
class QWidget;

namespace mq {

class Clock;
class DotBuffer;
class FontLibraryWindows;
class JobRecorder;
class JobStore;
class PortMap;
class PrintJob;
class PrintRun;
class PrintJobWindow;
class PrintOptionsWindow;
class Renderer;
class RunPanel;
class RunPanelWindow;
class SaveFileBox;
class WindowMessages;

// What the print windows need of the program beyond the print context.
struct PrintHooks {
  QWidget* frame = nullptr;     // the main frame: the dialogs' parent
  const Clock* clock = nullptr;  // dates of the prints (required)
  LabelGeometry geometry;       // the screen scale the label is composed at
  const PortMap* portMap = nullptr;  // port numbers to devices; null: the process's map
  Ui* messages = nullptr;       // refusals and failures; null: boxes that do not wait
  SaveFileBox* saveBox = nullptr;  // the save boxes; null: Qt's
  // The ports the options dialog lists; empty: the ports 1..16 that exist in the port map.
  std::function<std::vector<int32_t>()> listPorts;
  // "喷印选项" ended with OK: the frame's options command is given again, and printOptions()
  // answers it with true at once, so the editor does what follows an OK.
  std::function<void()> optionsAccepted;
  // Print to file limited the edit width: the canvas takes the new width.
  std::function<void(int32_t widthMm)> widthLimited;
  // The print windows changed the document (a step of undo named `label`, GBK).
  std::function<void(const std::string& label)> documentChanged;
  // Writes the document back to its file, when it has one; false when it was not written.
  std::function<bool()> saveDocument;
  // The job store the runs are recorded in (asked at every "打印"), and this station's name; without
  // storeUrl the runs are not recorded.
  std::function<std::string()> storeUrl;
  std::function<std::string()> station;
  // How long a print may wait for its record before the line is stopped (asked at every "打印").
  std::function<std::chrono::milliseconds()> storeDeadline;
  // The document's file; empty for one never saved.
  std::function<std::string()> documentPath;
};

class PrintCommands final : public PrintEntryPoints {
 public:
  PrintCommands(const PrintContext& context, Renderer& renderer, PrintHooks hooks);
  ~PrintCommands() override;

  bool available(Command c) const override;
  bool printOptions() override;
  void print() override;
  void printToFile() override;
  void fontLibrary() override;
  bool frameClosing() override;
  bool resolutionChanged(int32_t ppi) override;
  std::optional<NextStart> nextStart(const ElementList& elements) override;
  void onNextStartChanged(std::function<void()> changed) override { nextStartChanged_ = std::move(changed); }

  // The parts, for tests and tools.
  PrintJob& job() { return *job_; }
  PrintJobWindow& jobWindow() { return *window_; }
  PrintOptionsWindow* optionsWindow() const { return options_.data(); }
  FontLibraryWindows& fontWindows() { return *fonts_; }
  // The run panel docked in the main frame (null when the frame is no main window).
  RunPanel* runPanel() const { return runPanel_.get(); }
  RunPanelWindow* runWindow() const;
  // The record of the runs (null before the first "打印", or without a store).
  JobRecorder* recorder() const { return recorder_; }
  // The question a start that would repeat values asks, while it is up.
  QMessageBox* repeatsQuestion() const { return repeatsAsk_.data(); }
  // The question "重新计数…" asks, while it is up.
  QMessageBox* restartQuestion() const { return restartAsk_.data(); }
  // Carries where the job left its counters and rows into the document (the keep offer's yes).
  void keepJobPosition();

 private:
  PrintContext ctx_;
  Renderer& renderer_;
  PrintHooks hooks_;
  std::unique_ptr<WindowMessages> ownMessages_;
  std::unique_ptr<SaveFileBox> ownSaveBox_;
  Ui* messages_;
  SaveFileBox* saveBox_;
  std::unique_ptr<DotBuffer> dots_;
  class JobMessages;
  std::unique_ptr<JobMessages> jobMessages_;
  std::unique_ptr<PrintJob> job_;
  std::unique_ptr<PrintJobWindow> window_;
  std::unique_ptr<RunPanel> runPanel_;
  QPointer<RunPanelWindow> runWindow_;
  class RecordNotes;
  std::unique_ptr<PrintRun> run_;  // the store open now, and its recorder
  JobRecorder* recorder_ = nullptr;
  std::unique_ptr<RecordNotes> notes_;
  // Opens the store the runs are recorded in, once. Quiet: for the editor's views only, and only
  // a SQLite store that is there already (nothing is made, nothing is said, no network waited for).
  bool openStore(bool quiet = false);
  class ViewNotes;
  std::unique_ptr<ViewNotes> viewNotes_;
  std::function<void()> nextStartChanged_;
  std::string quietFailed_;  // the store that did not open for the views
  void tellNextStartChanged();
  // A start refused because it would print values the label printed: go on from the record?
  void askAboutRepeats();
  // "重新计数…": asks, then starts from the document's values, which the record notes.
  void askAboutRestart();
  QPointer<QMessageBox> repeatsAsk_, restartAsk_;
  FontLibraries libraries_;  // the program's two library buffers, kept between openings
  std::unique_ptr<FontLibraryWindows> fonts_;
  QPointer<PrintOptionsWindow> options_;
  bool optionsAnswer_ = false;  // an OK of the options dialog waits for the editor to take it
  bool fileBoxUp_ = false;
  bool shuttingDown_ = false;
  std::shared_ptr<bool> shutDown_ = std::make_shared<bool>(false);
  Lifetime life_;  // what it posts and the callbacks it hands out do nothing once it is gone
};

}  // namespace mq
