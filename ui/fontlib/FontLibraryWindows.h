#pragma once
// The command "输出文字文件" from start to end: the dialog "字库输出", then the generation of the
// chosen library with its progress, then either the save box and the ".hzk" file or the download
// into the machines of the document's heads, machine after machine. Every step runs on the GUI
// thread's event loop between window events; none waits in a loop of its own, and the generation
// and the download can be cancelled from their progress window. Status texts go to the document's
// status list (the output pane) and the status bar.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editor/PrintEntryPoints.h"
#include "fontlib/FontDownload.h"
#include "fontlib/FontLibrary.h"
#include "editor/dialogs/FontOutputDialog.h"
#include "fontlib/FontTask.h"

class QWidget;

namespace mq {

class FontGeneration;
class FontOutputWindow;
class FontTaskWindow;
class PortMap;
class SaveFileBox;

// What the font library needs of the rest of the program.
struct FontLibraryHooks {
  // False while the print-job window runs a job (the download is then refused). Empty: idle.
  std::function<bool()> printJobIdle;
  // The download's pauses, time-outs and line speed. Empty: the machines' own pauses and the
  // line speed of "ComConfig.ini".
  std::function<DownloadSettings()> downloadSettings;
  // Port numbers to devices. Null: the process's map.
  const PortMap* portMap = nullptr;
  // The save box. Null: Qt's file box.
  SaveFileBox* saveBox = nullptr;
};

class FontLibraryWindows final : public QObject, private FontTaskObserver {
  Q_OBJECT
 public:
  // `parent` is the window the dialogs belong to (the main frame); `libs` are the program's two
  // library buffers, which the dialog clears whenever it opens.
  FontLibraryWindows(const PrintContext& context, FontLibraries& libs, QWidget* parent, FontLibraryHooks hooks = {});
  ~FontLibraryWindows() override;  // a download in flight stops and its ports close

  // "输出文字文件": opens the dialog. While a library is being made, saved or sent, the progress
  // window comes to the front instead (opening the dialog would clear the library in use).
  void open();
  // A generation, its save box or a download is under way. The print job must not start then:
  // the download holds the machines' ports.
  bool busy() const { return phase_ != Phase::Idle; }
  // The frame is about to close: false (with a message, the progress window in front) while busy.
  bool frameClosing();

  // The windows, while they exist (for tests and assistive tools).
  FontOutputWindow* outputWindow() const;
  FontTaskWindow* taskWindow() const;

 private:
  enum class Phase { Idle, Generating, Saving, Downloading };

  void outputChosen();
  void askPath();
  void saveTo(const std::string& path);
  void startDownload();
  void cancel();
  void end(const std::string& gbkText);
  FontTaskWindow& ensureTaskWindow();

  // FontTaskObserver
  void status(std::string_view gbkText) override;
  void progress(const FontProgress& p) override;
  void finished(const FontTaskResult& result) override;

  PrintContext ctx_;
  FontLibraries& libs_;
  QPointer<QWidget> parent_;
  FontLibraryHooks hooks_;
  std::unique_ptr<SaveFileBox> ownSaveBox_;
  FontOutputDialog logic_;
  std::unique_ptr<FontGeneration> generation_;
  std::unique_ptr<FontDownload> download_;
  QPointer<FontOutputWindow> dialog_;
  QPointer<FontTaskWindow> task_;
  Phase phase_ = Phase::Idle;
  CharType type_ = CharType::English;
  FontOutputDialog::OutputMode mode_ = FontOutputDialog::OutputMode::None;
  Lifetime life_;  // what it posts and the callbacks it hands out do nothing once it is gone
};

}  // namespace mq
