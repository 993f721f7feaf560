#pragma once
// The main window: the element pane, the canvas and the output pane in their splitters, the
// menus, toolbar, accelerators, status bar and pop-up menu, the quick-settings panel, and the
// file commands with the prompt to save a changed document.
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "editor/Editor.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace mq {

class Application;
class CanvasView;
class ElementPane;
class OutputView;
class PropertyDialogs;
class QtEventLoop;
class QtUi;
class QuickPanelWindow;

// The file boxes and the save prompt of the frame (the program's are Qt's; tests script them).
class FrameDialogs {
 public:
  enum class SaveAnswer { Save, Discard, Cancel };
  virtual ~FrameDialogs() = default;
  // Paths as the system names them (UTF-8); nullopt on cancel.
  virtual std::optional<std::string> openPath(QWidget* parent) = 0;
  virtual std::optional<std::string> savePath(QWidget* parent, const std::string& suggested) = 0;
  virtual SaveAnswer askSave(QWidget* parent, const QString& documentName) = 0;
};

class QtFrameDialogs final : public FrameDialogs {
 public:
  std::optional<std::string> openPath(QWidget* parent) override;
  std::optional<std::string> savePath(QWidget* parent, const std::string& suggested) override;
  SaveAnswer askSave(QWidget* parent, const QString& documentName) override;
};

class MainFrame final : public QMainWindow, public StatusOutput {
  Q_OBJECT
 public:
  struct Options {
    bool quickPanelTimer = true;       // open the quick panel once, a second after the canvas shows
    PropertyDialogs* dialogs = nullptr;  // the property dialogs (the Qt ones when null)
    FrameDialogs* frameDialogs = nullptr;  // file boxes and save prompt (the Qt ones when null)
    // The window's place, size and docks, and the resolution, as the last session left them.
    bool restoreLayout = false;
    // Pixels per inch of the canvas, the preview and the prints (96, 120 or 144); 0: the one the
    // profile keeps, 96 without one.
    int resolution = 0;
  };

  // The smallest frame that keeps the menus, the toolbar and a part of the canvas usable.
  static constexpr int kMinimumWidth = 640, kMinimumHeight = 480;

  // `clock` takes the plant calendar that "日期与班次设置" sets.
  MainFrame(Application& app, QtEventLoop& loop, QtUi& ui, Clock& clock, Options options);
  ~MainFrame() override;

  Editor& editor() { return *editor_; }
  CanvasView* canvasView() const { return canvasView_; }
  ElementPane* elementPane() const { return elements_; }
  OutputView* outputView() const { return output_; }
  QuickPanelWindow* quickPanelWindow() const { return quickWindow_; }
  // The status bar's warning about elements outside the label area (hidden when there is none).
  QLabel* outsideLabel() const { return outsideLabel_; }
  // "查看(V)" › "分辨率": the canvas, the preview and the prints at `ppi`; kept in the profile.
  bool setResolution(int ppi);
  QLabel* resolutionLabel() const { return resolutionLabel_; }
  QAction* action(const char* id) const;  // by command name, for tests ("new", "tool-text", ...)

  // The print windows behind the printing commands (see PrintEntryPoints).
  void setPrintWindows(std::unique_ptr<PrintEntryPoints> p);
  PrintContext printContext();

  // StatusOutput
  void statusChanged() override;
  void showMessage(const std::string& gbkText) override;

  // File commands (public for tests and the command line).
  void fileNew();
  void fileOpen();
  bool fileSave();
  bool fileSaveAs();
  // Opens a document after the save prompt (the open command's checks first when `checked`).
  bool openPath(const std::string& path, bool checked = true);
  // Asks to save a changed document: false when the user cancelled (or the save failed).
  bool maybeSave();
  void updateTitle();
  // The question an opened label's resolution raised (made at another: convert it? made before it
  // was kept: made at this one?), while it is up.
  QMessageBox* resolutionQuestion() const { return resolutionAsk_ && resolutionAsk_->isVisible() ? resolutionAsk_.data() : nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  // After a label opened: made at another resolution, the conversion is offered with what it
  // changes; saved before its resolution was kept, it is asked once whether it is this one's.
  void askAboutResolution(const std::string& path);
  QPointer<QMessageBox> resolutionAsk_;
  QAction* makeAction(const char* id, const QString& text, const QString& caption, const char* icon,
                      std::function<void()> handler, const QList<QKeySequence>& keys = {});
  void createActions();
  void createMenus();
  void updateLanguageActions();  // 查看 › 语言 checks the profile's choice
  void createToolBar();
  void createStatusBar();
  void showResolution();
  void updateActions();
  void showOutside();
  void saveLayout();
  void showQuickPanel(bool shown);
  void addRecent(const std::string& path);
  void refreshRecent();
  void about();
  void plantCalendar();
  void run(std::function<void()> command);  // after the current event: a command may open a dialog

  Application& app_;
  Clock& clock_;
  QtEventLoop& loop_;
  QtUi& ui_;
  std::unique_ptr<PropertyDialogs> ownDialogs_;
  std::unique_ptr<Editor> editor_;
  QtFrameDialogs qtFrameDialogs_;
  FrameDialogs* frameDialogs_;
  std::unique_ptr<PrintEntryPoints> print_;
  Options options_;

  QSplitter *columns_ = nullptr, *rows_ = nullptr;
  CanvasView* canvasView_ = nullptr;
  ElementPane* elements_ = nullptr;
  OutputView* output_ = nullptr;
  QuickPanelWindow* quickWindow_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QLabel* mouseLabel_ = nullptr;
  QLabel* outsideLabel_ = nullptr;
  QLabel* resolutionLabel_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* popup_ = nullptr;
  QActionGroup* tools_ = nullptr;
  std::map<std::string, QAction*> actions_;
  QList<QAction*> recentActions_;
  QAction* recentSeparator_ = nullptr;
  uint64_t quickTimer_ = 0;
  bool shownOnce_ = false;
};

}  // namespace mq
