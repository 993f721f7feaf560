#include "ui/MainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/Application.h"
#include "editor/PropertyDialogs.h"
#include "editor/ResolutionChange.h"
#include "platform/Gbk.h"
#include "platform/UiText.h"
#include "ui/CanvasView.h"
#include "ui/ElementPane.h"
#include "ui/Icons.h"
#include "ui/LockKeys.h"
#include "ui/ManualWindow.h"
#include "ui/OutputView.h"
#include "ui/PrintWindows.h"
#include "ui/Profile.h"
#include "ui/QtEventLoop.h"
#include "ui/QtUi.h"
#include "ui/QuickPanelWindow.h"
#include "ui/WindowLanguage.h"
#include "ui/dialogs/DialogKit.h"
#include "ui/print/WindowMessages.h"
#include "ui/dialogs/PlantCalendarWindow.h"
#include "ui/dialogs/QtPropertyDialogs.h"

namespace mq {
namespace {

constexpr int kRecentFiles = 4;

// Keeps the right-hand rows at two thirds and one third of their height whenever it changes.
class RowKeeper final : public QObject {
 public:
  explicit RowKeeper(QSplitter* rows) : QObject(rows), rows_(rows) { rows->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) {
      auto [top, bottom] = Editor::splitRows(rows_->height());
      rows_->setSizes({top, bottom});
    }
    return false;
  }

 private:
  QSplitter* rows_;
};

}  // namespace

// --- the Qt file boxes and the save prompt ---

std::optional<std::string> QtFrameDialogs::openPath(QWidget* parent) {
  const QString path =
      QFileDialog::getOpenFileName(parent, QCoreApplication::translate("QtFrameDialogs", "打开"), QString(),
                                   QCoreApplication::translate("QtFrameDialogs", "标签文件(*.hd);;所有文件(*)"));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> QtFrameDialogs::savePath(QWidget* parent, const std::string& suggested) {
  QFileDialog box(parent, QCoreApplication::translate("QtFrameDialogs", "另存为"), QString::fromStdString(suggested),
                  QCoreApplication::translate("QtFrameDialogs", "标签文件(*.hd)"));
  box.setAcceptMode(QFileDialog::AcceptSave);
  box.setDefaultSuffix(QStringLiteral("hd"));
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
  return box.selectedFiles().front().toStdString();
}

FrameDialogs::SaveAnswer QtFrameDialogs::askSave(QWidget* parent, const QString& name) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Marquill"),
                  QCoreApplication::translate("QtFrameDialogs", "是否保存对“%1”的更改？").arg(name),
                  QMessageBox::NoButton, parent);
  frameAsDialog(&box);
  QPushButton* save = box.addButton(QCoreApplication::translate("QtFrameDialogs", "保存(&S)"), QMessageBox::AcceptRole);
  QPushButton* discard =
      box.addButton(QCoreApplication::translate("QtFrameDialogs", "不保存(&N)"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QCoreApplication::translate("QtFrameDialogs", "取消"), QMessageBox::RejectRole);
  save->setAccessibleName(QCoreApplication::translate("QtFrameDialogs", "保存(S)"));
  discard->setAccessibleName(QCoreApplication::translate("QtFrameDialogs", "不保存(N)"));
  cancel->setAccessibleName(QCoreApplication::translate("QtFrameDialogs", "取消"));
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return SaveAnswer::Save;
  if (box.clickedButton() == discard) return SaveAnswer::Discard;
  return SaveAnswer::Cancel;
}

// --- the frame ---

MainFrame::MainFrame(Application& app, QtEventLoop& loop, QtUi& ui, Clock& clock, Options options)
    : app_(app), clock_(clock), loop_(loop), ui_(ui), options_(options) {
  setObjectName(QStringLiteral("mainFrame"));
  setWindowIcon(icons::icon(QStringLiteral("app")));
  ui_.setParent(this);
  PropertyDialogs* dialogs = options.dialogs;
  if (!dialogs) {
    auto own = std::make_unique<QtPropertyDialogs>(this, ui, app.renderer(), clock);
    own->setHeadPorts([&app] {
      const CMarquillDoc& doc = app.document();
      std::vector<int32_t> ports;
      for (int k = 0; k < doc.options.heads(); ++k) ports.push_back(doc.heads[static_cast<std::size_t>(k)].port);
      return ports;
    });
    own->setLabelPpi([&app] { return static_cast<int32_t>(std::lround(app.document().layoutPpi())); });
    // A caption's external-data part shows what the next print takes (the pool's next code where
    // the record knows it), else what its element shows.
    own->setLabel([&app, this] {
      const ElementList* next = editor_ ? editor_->canvas().nextPrint() : nullptr;
      return next ? next : &app.document().printList;
    });
    ownDialogs_ = std::move(own);
    dialogs = ownDialogs_.get();
  }
  frameDialogs_ = options.frameDialogs ? options.frameDialogs : &qtFrameDialogs_;
  editor_ = std::make_unique<Editor>(Canvas::Services{app.document(), ui, *dialogs, loop, clock});
  Canvas& canvas = editor_->canvas();

  columns_ = new QSplitter(Qt::Horizontal, this);
  elements_ = new ElementPane(columns_);
  rows_ = new QSplitter(Qt::Vertical, columns_);
  canvasView_ = new CanvasView(canvas, rows_);
  output_ = new OutputView(app.document(), rows_);
  columns_->addWidget(elements_);
  columns_->addWidget(rows_);
  columns_->setStretchFactor(0, 0);
  columns_->setStretchFactor(1, 1);
  columns_->setSizes({200, 800});
  columns_->setChildrenCollapsible(false);
  rows_->setChildrenCollapsible(false);
  new RowKeeper(rows_);
  setCentralWidget(columns_);

  quickWindow_ = new QuickPanelWindow(canvas.quickPanel(), this);
  addDockWidget(Qt::RightDockWidgetArea, quickWindow_);
  quickWindow_->hide();

  createActions();
  createMenus();
  createToolBar();
  createStatusBar();

  connect(canvasView_, &CanvasView::canvasStateChanged, this, [this] {
    updateActions();
    updateTitle();
  });
  connect(canvasView_, &CanvasView::pointerMoved, this, [this](double x, double y) {
    mouseLabel_->setText(QStringLiteral("X %1 mm  Y %2 mm").arg(x, 0, 'f', 1).arg(y, 0, 'f', 1));
  });
  connect(canvasView_, &CanvasView::busyMessage, this, [this](const QString& text) {
    if (text.isEmpty())
      statusBar()->showMessage(tr("就绪"));
    else
      statusBar()->showMessage(text);
    statusBar()->repaint();
  });
  connect(canvasView_, &CanvasView::contextMenuWanted, this, [this](const QPoint& at) { popup_->popup(at); });
  connect(elements_, &ElementPane::toolRequested, this, [this](int tool) {
    editor_->canvas().setTool(tool);
    canvasView_->setFocus(Qt::OtherFocusReason);
  });
  editor_->undo().setOnChange([this] {
    updateActions();
    updateTitle();
  });

  // The resolution first: the print windows compose at the canvas's scale.
  int ppi = options_.resolution;
  if (ppi == 0 && options_.restoreLayout)
    ppi = openProfile().value(QStringLiteral("Settings/Resolution"), kDefaultResolution).toInt();
  if (!isResolution(ppi)) ppi = kDefaultResolution;
  editor_->setResolution(ppi);
  showResolution();
  setPrintWindows(makePrintWindows(*this));
  // The document was set up before the canvas listened: take it as a fresh list.
  canvas.documentReplaced();
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(1100, 760);
  if (options_.restoreLayout) {
    QSettings s = openProfile();
    restoreGeometry(s.value(QStringLiteral("Settings/WindowGeometry")).toByteArray());
    restoreState(s.value(QStringLiteral("Settings/WindowState")).toByteArray());
    // The panel comes back where it was left, but only when the canvas opens it.
    quickWindow_->hide();
  }
  updateActions();
  updateTitle();
}

bool MainFrame::setResolution(int ppi) {
  const bool ok = editor_->setResolution(ppi);
  if (ok && options_.restoreLayout) {
    QSettings s = openProfile();
    s.setValue(QStringLiteral("Settings/Resolution"), ppi);
  }
  showResolution();
  return ok;
}

void MainFrame::showResolution() {
  const int ppi = editor_->resolution();
  if (resolutionLabel_) resolutionLabel_->setText(QStringLiteral("%1 ppi").arg(ppi));
  for (int r : kResolutions) {
    QAction* a = action(("ppi-" + std::to_string(r)).c_str());
    QSignalBlocker b(a);
    a->setChecked(r == ppi);
  }
}

void MainFrame::saveLayout() {
  if (!options_.restoreLayout) return;
  QSettings s = openProfile();
  s.setValue(QStringLiteral("Settings/WindowGeometry"), saveGeometry());
  s.setValue(QStringLiteral("Settings/WindowState"), saveState());
}

MainFrame::~MainFrame() {
  // The print windows go first, while everything they may use is still there.
  editor_->setPrintWindows(nullptr);
  print_.reset();
  if (quickTimer_) loop_.killTimer(quickTimer_);
  editor_->undo().setOnChange(nullptr);
  ui_.setParent(nullptr);
  // The windows that show the editor go before it does.
  delete quickWindow_;
  delete takeCentralWidget();
}

PrintContext MainFrame::printContext() { return {app_.document(), app_.renderer(), loop_, ui_, *this}; }

void MainFrame::setPrintWindows(std::unique_ptr<PrintEntryPoints> p) {
  print_ = std::move(p);
  editor_->setPrintWindows(print_.get());
  updateActions();
}

QAction* MainFrame::action(const char* id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void MainFrame::run(std::function<void()> command) { QTimer::singleShot(0, this, std::move(command)); }

QAction* MainFrame::makeAction(const char* id, const QString& text, const QString& caption, const char* icon,
                               std::function<void()> handler, const QList<QKeySequence>& keys) {
  auto* a = new QAction(text, this);
  a->setObjectName(QString::fromLatin1(id));
  a->setIconText(caption);
  a->setToolTip(caption);
  a->setStatusTip(caption);
  if (icon) a->setIcon(icons::icon(QString::fromLatin1(icon)));
  if (!keys.isEmpty()) a->setShortcuts(keys);
  a->setShortcutContext(Qt::WindowShortcut);
  if (handler) {
    // Commands run after the event that gave them, so a dialog they open is not nested inside
    // the request of the menu, the key or the assistive tool that pressed them.
    connect(a, &QAction::triggered, this, [this, handler] { run(handler); });
  }
  addAction(a);
  actions_[id] = a;
  return a;
}

void MainFrame::createActions() {
  Canvas& c = editor_->canvas();
  using K = QKeySequence;
  makeAction("new", tr("新建(&N)"), tr("新建"), "new", [this] { fileNew(); }, {K(Qt::CTRL | Qt::Key_N)});
  makeAction("open", tr("打开(&O)"), tr("打开"), "open", [this] { fileOpen(); }, {K(Qt::CTRL | Qt::Key_O)});
  makeAction("save", tr("保存(&S)"), tr("保存"), "save", [this] { fileSave(); }, {K(Qt::CTRL | Qt::Key_S)});
  makeAction("saveAs", tr("另存为(&A)..."), tr("另存为"), nullptr, [this] { fileSaveAs(); });
  makeAction("printToFile", tr("打印到文件(&F)"), tr("打印到文件"), "print-file", [this] { editor_->printToFile(); },
             {K(Qt::CTRL | Qt::Key_F)});
  makeAction("print", tr("打印(&P)"), tr("打印"), "print",
             [this] {
               editor_->print();
               updateActions();
             },
             {K(Qt::CTRL | Qt::Key_P)});
  makeAction("printOptions", tr("喷印选项(&I)..."), tr("喷印选项"), "print-options", [this] {
    editor_->printOptions();
    updateActions();
  });
  makeAction("plantCalendar", tr("日期与班次设置(&D)..."), tr("日期与班次设置"), nullptr, [this] { plantCalendar(); });
  makeAction("fontLibrary", tr("输出文字文件(&T)"), tr("输出文字文件"), "font-library",
             [this] { editor_->fontLibrary(); }, {K(Qt::CTRL | Qt::Key_T)});
  makeAction("exit", tr("退出(&X)"), tr("退出"), nullptr, [this] { close(); }, {K(Qt::CTRL | Qt::Key_Q)});

  makeAction("undo", tr("撤销(&U)"), tr("撤销"), "undo", [this] { editor_->undoStep(); },
             {K(Qt::CTRL | Qt::Key_Z), K(Qt::ALT | Qt::Key_Backspace)});
  makeAction("redo", tr("重做(&R)"), tr("重做"), "redo", [this] { editor_->redoStep(); },
             {K(Qt::CTRL | Qt::Key_Y), K(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  makeAction("cut", tr("剪切(&T)"), tr("剪切"), "cut", [&c] { c.cut(); },
             {K(Qt::CTRL | Qt::Key_X), K(Qt::SHIFT | Qt::Key_Delete)});
  makeAction("copy", tr("复制(&C)"), tr("复制"), "copy", [&c] { c.copy(); },
             {K(Qt::CTRL | Qt::Key_C), K(Qt::CTRL | Qt::Key_Insert)});
  makeAction("paste", tr("粘贴(&P)"), tr("粘贴"), "paste", [&c] { c.paste(); },
             {K(Qt::CTRL | Qt::Key_V), K(Qt::SHIFT | Qt::Key_Insert)});

  // Delete is the canvas's own key (acted on at its release); the menu names it.
  makeAction("delete", tr("删除(&D)\tDel"), tr("删除"), nullptr, [&c] { c.deleteKey(); });
  makeAction("selectAll", tr("全选(&A)"), tr("全选"), nullptr, [&c] { c.selectAll(); }, {K(Qt::CTRL | Qt::Key_A)});
  using Align = Canvas::Align;
  using Order = Canvas::Order;
  const struct {
    const char* id;
    const char* caption;
    std::function<void()> run;
  } arrange[] = {
      {"alignLeft", QT_TR_NOOP("左对齐"), [&c] { c.align(Align::Left); }},
      {"alignRight", QT_TR_NOOP("右对齐"), [&c] { c.align(Align::Right); }},
      {"alignTop", QT_TR_NOOP("顶端对齐"), [&c] { c.align(Align::Top); }},
      {"alignBottom", QT_TR_NOOP("底端对齐"), [&c] { c.align(Align::Bottom); }},
      {"alignCentreX", QT_TR_NOOP("左右居中"), [&c] { c.align(Align::CentreX); }},
      {"alignCentreY", QT_TR_NOOP("上下居中"), [&c] { c.align(Align::CentreY); }},
      {"distributeX", QT_TR_NOOP("横向等距分布"), [&c] { c.distribute(true); }},
      {"distributeY", QT_TR_NOOP("纵向等距分布"), [&c] { c.distribute(false); }},
      {"raise", QT_TR_NOOP("上移一层"), [&c] { c.reorder(Order::Raise); }},
      {"lower", QT_TR_NOOP("下移一层"), [&c] { c.reorder(Order::Lower); }},
      {"toTop", QT_TR_NOOP("置于顶层"), [&c] { c.reorder(Order::Top); }},
      {"toBottom", QT_TR_NOOP("置于底层"), [&c] { c.reorder(Order::Bottom); }},
  };
  for (const auto& a : arrange) {
    const QString caption = tr(a.caption);
    makeAction(a.id, caption, caption, nullptr, a.run);
  }

  makeAction("zoomIn", tr("放大"), tr("放大"), "zoom-in", [&c] { c.zoomIn(); });
  makeAction("zoomOut", tr("缩小"), tr("缩小"), "zoom-out", [&c] { c.zoomOut(); });
  // Checkable commands listen to `toggled`: an assistive tool's press only toggles them.
  QAction* quick = makeAction("quickTools", tr("快速定制工具"), tr("快速定制工具"), nullptr, nullptr);
  quick->setCheckable(true);
  connect(quick, &QAction::toggled, this, [this](bool on) {
    if (on == editor_->canvas().quickShown()) return;
    editor_->canvas().toggleQuickPanel();
    showQuickPanel(editor_->canvas().quickShown());
  });
  QAction* cells = makeAction("cellValues", tr("显示表格数据"), tr("显示表格数据"), nullptr, nullptr);
  cells->setCheckable(true);
  cells->setToolTip(tr("外部数据元素显示下一次喷印的表格内容"));
  connect(cells, &QAction::toggled, this, [&c](bool on) {
    if (on != c.cellValuesShown()) c.showCellValues(on);
  });
  QAction* grid = makeAction("grid", tr("方格"), tr("方格"), nullptr, nullptr);
  grid->setCheckable(true);
  connect(grid, &QAction::toggled, this, [&c](bool on) {
    if (on != c.gridShown()) c.toggleGrid();
  });
  QAction* lock = makeAction("lock", tr("锁定"), tr("锁定"), nullptr, nullptr);
  lock->setCheckable(true);
  connect(lock, &QAction::toggled, this, [this, &c](bool on) {
    const CText* s = c.selectedElement();
    if (s && (s->locked != 0) != on) c.toggleLock();
    updateActions();
  });

  // One tool at a time, kept so by updateActions from the canvas's tool. Not an exclusive group:
  // a menu marks an exclusive group's entry with a faint dot beside its icon, and the 画笔工具
  // menu shows the tool in hand with a check mark instead (its entries without icons).
  tools_ = new QActionGroup(this);
  tools_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  struct Tool {
    const char* id;
    const char* caption;
    const char* icon;
    int tool;
  } tools[] = {{"tool-none", QT_TR_NOOP("无"), "tool-none", kToolNone},
               {"tool-text", QT_TR_NOOP("固定文本"), "tool-text", kToolText},
               {"tool-date", QT_TR_NOOP("日期时间"), "tool-date", kToolDate},
               {"tool-counter", QT_TR_NOOP("计数器"), "tool-counter", kToolCounter},
               {"tool-picture", QT_TR_NOOP("图形图片"), "tool-picture", kToolPicture},
               {"tool-external", QT_TR_NOOP("外部数据"), "tool-external", kToolExternal},
               {"tool-barcode", QT_TR_NOOP("条码数据"), "tool-barcode", kToolBarcode},
               {"tool-measure", QT_TR_NOOP("测量"), "tool-measure", kToolMeasure}};
  for (const Tool& t : tools) {
    const QString caption = tr(t.caption);
    QAction* a = makeAction(t.id, caption, caption, t.icon, nullptr);
    a->setCheckable(true);
    a->setIconVisibleInMenu(false);
    a->setData(t.tool);
    tools_->addAction(a);
    const int tool = t.tool;
    connect(a, &QAction::toggled, this, [this, tool](bool on) {
      Canvas& c = editor_->canvas();
      // Unchecking the tool in hand puts it down; the others follow the canvas's tool.
      if (on == (c.tool() == tool)) return;
      c.setTool(on ? tool : kToolNone);
      updateActions();
    });
  }

  QAction* toolbar = makeAction("toolbar", tr("工具栏(&T)"), tr("工具栏"), nullptr, nullptr);
  toolbar->setCheckable(true);
  toolbar->setChecked(true);
  connect(toolbar, &QAction::toggled, this, [this](bool on) {
    if (on) addToolBar(Qt::TopToolBarArea, toolBar_);  // back at the top
    toolBar_->setVisible(on);
  });
  QAction* status = makeAction("statusbar", tr("状态栏(&S)"), tr("状态栏"), nullptr, nullptr);
  status->setCheckable(true);
  status->setChecked(true);
  connect(status, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
  // The resolution the documents were made at: one of three, checked in its menu.
  for (int r : kResolutions) {
    const QString caption = QStringLiteral("%1 ppi").arg(r);
    QAction* a = makeAction(("ppi-" + std::to_string(r)).c_str(), caption, tr("分辨率 ") + caption, nullptr,
                            [this, r] { setResolution(r); });
    a->setCheckable(true);
  }
  // The windows' language, kept in the profile for the next start: the windows are made in one.
  // Each language's name is written in that language, as a user who cannot read the other looks
  // for it.
  const struct {
    const char* id;
    QString caption;
    std::optional<Language> language;
  } languages[] = {{"lang-desktop", tr("跟随桌面"), std::nullopt},
                   {"lang-zh", QStringLiteral("中文"), Language::zh},
                   {"lang-en", QStringLiteral("English"), Language::en}};
  for (const auto& l : languages) {
    const std::optional<Language> language = l.language;
    QAction* a = makeAction(l.id, l.caption, l.caption, nullptr, nullptr);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, language] {
      QSettings s = openProfile();
      chooseWindowLanguage(s, language);
      updateLanguageActions();
      statusBar()->showMessage(tr("语言的更改在下次启动时生效。"));
    });
  }
  QAction* languageNote = makeAction("lang-note", tr("下次启动时生效"), tr("下次启动时生效"), nullptr, nullptr);
  languageNote->setEnabled(false);
  makeAction("manual", tr("使用手册(&M)"), tr("使用手册"), nullptr, [this] { showManual(this); }, {K(Qt::Key_F1)});
  makeAction("about", tr("关于 Marquill(&A)..."), tr("关于 Marquill"), "app", [this] { about(); });

  // F6 and Shift+F6: the next and the previous pane.
  auto panes = [this](int step) {
    QList<QWidget*> order{elements_, canvasView_, output_};
    int at = 0;
    for (int i = 0; i < order.size(); ++i)
      if (order[i] == QApplication::focusWidget() || order[i]->isAncestorOf(QApplication::focusWidget())) at = i;
    order[(at + step + order.size()) % order.size()]->setFocus(Qt::ShortcutFocusReason);
  };
  makeAction("nextPane", tr("下一窗格"), tr("下一窗格"), nullptr, [panes] { panes(1); }, {K(Qt::Key_F6)});
  makeAction("previousPane", tr("上一窗格"), tr("上一窗格"), nullptr, [panes] { panes(-1); },
             {K(Qt::SHIFT | Qt::Key_F6)});
}

void MainFrame::updateLanguageActions() {
  QSettings s = openProfile();
  const std::optional<Language> chosen = chosenWindowLanguage(s);
  action("lang-desktop")->setChecked(!chosen);
  action("lang-zh")->setChecked(chosen == Language::zh);
  action("lang-en")->setChecked(chosen == Language::en);
}

void MainFrame::createMenus() {
  auto add = [this](QMenu* m, std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
      if (!*id) m->addSeparator();
      else m->addAction(action(id));
    }
  };
  auto menu = [this](const QString& title) {
    QMenu* m = menuBar()->addMenu(title);
    m->setAccessibleName(QString(title).remove(QLatin1Char('&')));
    return m;
  };
  fileMenu_ = menu(tr("文件(&F)"));
  add(fileMenu_, {"new", "open", "save", "saveAs", "", "printToFile", "print", "printOptions", "plantCalendar", "", "fontLibrary"});
  recentSeparator_ = fileMenu_->addSeparator();
  for (int i = 0; i < kRecentFiles; ++i) {
    auto* a = new QAction(this);
    a->setVisible(false);
    connect(a, &QAction::triggered, this, [this, a] {
      const std::string path = a->data().toString().toStdString();
      run([this, path] { openPath(path); });
    });
    recentActions_ << a;
    fileMenu_->addAction(a);
  }
  fileMenu_->addSeparator();
  fileMenu_->addAction(action("exit"));
  QMenu* edit = menu(tr("编辑(&E)"));
  add(edit, {"undo", "redo", "", "cut", "copy", "paste", "delete", "", "selectAll"});
  // Several elements at once: aligned, spaced, and stacked in the drawing order.
  auto arrangeMenus = [this, &add](QMenu* m) {
    QMenu* align = m->addMenu(tr("对齐"));
    align->setAccessibleName(tr("对齐"));
    add(align, {"alignLeft", "alignRight", "alignTop", "alignBottom", "alignCentreX", "alignCentreY", "", "distributeX",
                "distributeY"});
    QMenu* order = m->addMenu(tr("叠放次序"));
    order->setAccessibleName(tr("叠放次序"));
    add(order, {"raise", "lower", "toTop", "toBottom"});
  };
  edit->addSeparator();
  arrangeMenus(edit);
  add(menu(tr("视图")), {"zoomIn", "zoomOut", "quickTools", "grid", "lock"});
  add(menu(tr("画笔工具")), {"tool-none", "tool-text", "tool-date", "tool-counter", "tool-picture", "tool-external",
                             "tool-barcode", "tool-measure"});
  QMenu* view = menu(tr("查看(&V)"));
  add(view, {"toolbar", "statusbar", "cellValues"});
  QMenu* resolution = view->addMenu(tr("分辨率(&R)"));
  resolution->setAccessibleName(tr("分辨率"));
  add(resolution, {"ppi-96", "ppi-120", "ppi-144"});
  QMenu* language = view->addMenu(tr("语言(&L)"));
  language->setAccessibleName(tr("语言"));
  add(language, {"lang-desktop", "lang-zh", "lang-en", "", "lang-note"});
  updateLanguageActions();
  add(menu(tr("帮助(&H)")), {"manual", "", "about"});
  popup_ = new QMenu(this);
  popup_->setAccessibleName(tr("编辑"));
  add(popup_, {"cut", "copy", "paste", "delete", "", "selectAll", ""});
  arrangeMenus(popup_);
  refreshRecent();
}

void MainFrame::createToolBar() {
  toolBar_ = new QToolBar(tr("工具栏"), this);
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setAccessibleName(tr("工具栏"));
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  toolBar_->setIconSize(QSize(24, 24));
  for (const char* id : {"new", "open", "save", "", "cut", "copy", "paste", "", "tool-none", "tool-text", "tool-date",
                         "tool-counter", "tool-picture", "tool-external", "tool-barcode", "tool-measure", "", "zoomIn", "zoomOut",
                         "printOptions", "print", "printToFile", "", "fontLibrary"}) {
    if (!*id) toolBar_->addSeparator();
    else toolBar_->addAction(action(id));
  }
  addToolBar(Qt::TopToolBarArea, toolBar_);
  connect(toolBar_, &QToolBar::visibilityChanged, this, [this](bool visible) {
    QSignalBlocker b(action("toolbar"));
    action("toolbar")->setChecked(visible);
  });
}

void MainFrame::createStatusBar() {
  statusBar()->setAccessibleName(tr("状态栏"));
  mouseLabel_ = new QLabel(tr("鼠标坐标"), this);
  mouseLabel_->setAccessibleName(tr("鼠标坐标"));
  mouseLabel_->setToolTip(tr("鼠标坐标"));
  // Wide enough for the widest coordinates, so they never run under the lock-key indicators.
  mouseLabel_->setMinimumWidth(mouseLabel_->fontMetrics().horizontalAdvance(QStringLiteral("X -8888.8 mm  Y -8888.8 mm")) + 12);
  mouseLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Elements that reach past the label area: named here, in red, while they do.
  outsideLabel_ = new QLabel(this);
  outsideLabel_->setObjectName(QStringLiteral("outsideWarning"));
  outsideLabel_->setAccessibleName(tr("超出喷印区域"));
  outsideLabel_->setStyleSheet(QStringLiteral("color: #c00000;"));
  outsideLabel_->setMaximumWidth(520);
  outsideLabel_->hide();
  statusBar()->addPermanentWidget(outsideLabel_, 1);
  statusBar()->addPermanentWidget(mouseLabel_);
  resolutionLabel_ = new QLabel(this);
  resolutionLabel_->setAccessibleName(tr("分辨率"));
  resolutionLabel_->setToolTip(tr("分辨率"));
  statusBar()->addPermanentWidget(resolutionLabel_);
  new LockKeys(statusBar());
  statusBar()->showMessage(tr("就绪"));
}

void MainFrame::updateActions() {
  if (!editor_ || actions_.empty()) return;
  Canvas& c = editor_->canvas();
  action("cut")->setEnabled(c.canCutOrCopy());
  action("copy")->setEnabled(c.canCutOrCopy());
  action("paste")->setEnabled(c.canPaste());
  const std::size_t chosen = c.selection().size();
  action("delete")->setEnabled(chosen > 0);
  action("selectAll")->setEnabled(!c.doc().displayList.empty());
  for (const char* id : {"alignLeft", "alignRight", "alignTop", "alignBottom", "alignCentreX", "alignCentreY"})
    action(id)->setEnabled(c.canArrange());
  for (const char* id : {"distributeX", "distributeY"}) action(id)->setEnabled(chosen >= 3);
  for (const char* id : {"raise", "lower", "toTop", "toBottom"}) action(id)->setEnabled(chosen > 0);
  const CText* s = c.selectedElement();
  action("lock")->setEnabled(s != nullptr);
  auto check = [this](const char* id, bool on) {
    QSignalBlocker b(action(id));
    action(id)->setChecked(on);
  };
  check("lock", s && s->locked);
  check("grid", c.gridShown());
  check("cellValues", c.cellValuesShown());
  check("quickTools", c.quickShown());
  for (QAction* a : tools_->actions()) a->setChecked(a->data().toInt() == c.tool());
  elements_->showTool(c.tool());
  showOutside();
  UndoStack& u = editor_->undo();
  action("undo")->setEnabled(u.canUndo());
  action("redo")->setEnabled(u.canRedo());
  action("undo")->setToolTip(u.canUndo() ? tr("撤销：%1").arg(fromGbk(u.undoLabel())) : tr("撤销"));
  action("redo")->setToolTip(u.canRedo() ? tr("重做：%1").arg(fromGbk(u.redoLabel())) : tr("重做"));
  using C = PrintEntryPoints::Command;
  PrintEntryPoints& p = editor_->printWindows();
  action("printOptions")->setEnabled(p.available(C::PrintOptions));
  action("print")->setEnabled(p.available(C::Print));
  action("printToFile")->setEnabled(p.available(C::PrintToFile));
  action("fontLibrary")->setEnabled(p.available(C::FontLibrary));
  if (quickWindow_ && quickWindow_->isVisible() != c.quickShown()) showQuickPanel(c.quickShown());
}

void MainFrame::showOutside() {
  const QString warning = fromGbk(editor_->canvas().outsideWarning());
  if (outsideLabel_->toolTip() == warning) return;
  outsideLabel_->setToolTip(warning);
  outsideLabel_->setAccessibleDescription(warning);
  const QString shown = outsideLabel_->fontMetrics().elidedText(warning, Qt::ElideRight, outsideLabel_->maximumWidth());
  outsideLabel_->setText(shown);
  outsideLabel_->setVisible(!warning.isEmpty());
}

void MainFrame::updateTitle() {
  if (editor_) setWindowTitle(QString::fromStdString(editor_->title()));
}

void MainFrame::statusChanged() { output_->refresh(); }

void MainFrame::showMessage(const std::string& gbkText) {
  statusBar()->showMessage(gbkText.empty() ? tr("就绪") : fromGbk(gbkText));
}

// --- files ---

bool MainFrame::maybeSave() {
  if (!editor_->needsSavePrompt()) return true;
  const QString name =
      editor_->path().empty() ? tr("无标题") : QFileInfo(QString::fromStdString(editor_->path())).fileName();
  switch (frameDialogs_->askSave(this, name)) {
    case FrameDialogs::SaveAnswer::Save: return fileSave();
    case FrameDialogs::SaveAnswer::Discard: return true;
    case FrameDialogs::SaveAnswer::Cancel: break;
  }
  return false;
}

void MainFrame::fileNew() {
  if (maybeSave()) {
    editor_->newDocument();
    elements_->resetItems();
    output_->refresh();
  }
  updateTitle();
  updateActions();
}

void MainFrame::fileOpen() {
  auto path = frameDialogs_->openPath(this);
  if (path) openPath(*path);
  updateTitle();
}

bool MainFrame::openPath(const std::string& path, bool checked) {
  if (checked) {
    const OpenCheck check = checkOpenPath(path);
    if (check != OpenCheck::Open) {
      ui_.warning(openCheckMessage(check), reminderCaption());
      updateTitle();
      return false;
    }
  }
  if (!maybeSave()) {
    updateTitle();
    return false;
  }
  std::string error;
  const bool ok = editor_->openDocument(path, &error);
  elements_->resetItems();
  output_->refresh();
  if (ok) {
    addRecent(path);
    askAboutResolution(path);
  } else {
    ui_.error(uiGbk("MainFrame", "不能打开文档 ") + utf8ToGbkLossy(path) + "\r\n" + utf8ToGbkLossy(error), gbk("Marquill"));
  }
  updateTitle();
  updateActions();
  return ok;
}

void MainFrame::askAboutResolution(const std::string& path) {
  // A question about the document before is no longer to be answered.
  if (resolutionAsk_) resolutionAsk_->close();
  resolutionAsk_ = nullptr;
  const double made = editor_->otherResolution();
  const int32_t now = editor_->resolution();
  // The answer belongs to this document: another one opened meanwhile is not converted.
  auto same = [this, path] { return editor_->path() == path; };
  if (made > 0) {
    const QString text = fromGbk(resolutionChangeText(app_.document(), made, now)) + QStringLiteral("\n\n") +
                         tr("要把它换算成%1像素每英寸吗？不换算，它在这个分辨率下不能喷印。").arg(now);
    resolutionAsk_ = askWithoutWaiting(this, tr("分辨率"), text, tr("换算"), tr("不换算"), [this, same](bool go) {
      if (!go || !same()) return;
      editor_->convertToResolution();
      elements_->resetItems();
      updateTitle();
      updateActions();
      statusChanged();
    });
    return;
  }
  if (app_.document().madeAtPpi() > 0 || app_.document().printList.empty()) return;
  // Asked once a file: "不知道" is kept in the settings, "是" in the file when it is saved.
  QSettings s = openProfile();
  const QString key = QStringLiteral("Resolution/UnknownKept");
  QStringList kept = s.value(key).toStringList();
  const QString file = QString::fromStdString(path);
  if (kept.contains(file)) return;
  resolutionAsk_ = askWithoutWaiting(this, tr("分辨率"), fromGbk(unknownResolutionQuestion(now)), tr("是"), tr("不知道"),
                                     [this, same, key, file](bool yes) {
                                       if (!same()) return;
                                       if (yes) {
                                         editor_->takeResolutionAsMade();
                                         updateTitle();
                                         return;
                                       }
                                       QSettings s = openProfile();
                                       QStringList kept = s.value(key).toStringList();
                                       if (!kept.contains(file)) kept.append(file);
                                       // The last hundred files are enough to remember.
                                       while (kept.size() > 100) kept.removeFirst();
                                       s.setValue(key, kept);
                                     });
}

bool MainFrame::fileSave() {
  if (editor_->path().empty()) return fileSaveAs();
  std::string error;
  const bool ok = editor_->saveDocument(editor_->path(), &error);
  if (!ok) ui_.error(uiGbk("MainFrame", "不能保存文档：") + utf8ToGbkLossy(error), gbk("Marquill"));
  updateTitle();
  return ok;
}

bool MainFrame::fileSaveAs() {
  const std::string suggested =
      editor_->path().empty() ? (tr("无标题") + QStringLiteral(".hd")).toStdString() : editor_->path();
  auto path = frameDialogs_->savePath(this, suggested);
  if (!path) {
    updateTitle();
    return false;
  }
  const std::string target = withDocumentSuffix(*path);
  std::string error;
  const bool ok = editor_->saveDocument(target, &error);
  if (ok) addRecent(target);
  else ui_.error(uiGbk("MainFrame", "不能保存文档：") + utf8ToGbkLossy(error), gbk("Marquill"));
  updateTitle();
  return ok;
}

void MainFrame::addRecent(const std::string& path) {
  QSettings s = openProfile();
  QStringList files;
  for (int i = 1; i <= kRecentFiles; ++i) {
    const QString f = s.value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
    if (!f.isEmpty()) files << f;
  }
  const QString p = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
  files.removeAll(p);
  files.prepend(p);
  for (int i = 1; i <= kRecentFiles; ++i)
    s.setValue(QStringLiteral("Recent File List/File%1").arg(i), i <= files.size() ? files[i - 1] : QString());
  refreshRecent();
}

void MainFrame::refreshRecent() {
  QSettings s = openProfile();
  QStringList files;
  for (int i = 0; i < kRecentFiles; ++i) files << s.value(QStringLiteral("Recent File List/File%1").arg(i + 1)).toString();
  int shown = 0;
  for (int i = 0; i < kRecentFiles; ++i) {
    const QString& f = files[i];
    QAction* a = recentActions_[i];
    a->setVisible(!f.isEmpty());
    if (f.isEmpty()) continue;
    // Files of the same name are told apart by their folders.
    const QFileInfo info(f);
    QString name = info.fileName();
    for (int j = 0; j < kRecentFiles; ++j)
      if (j != i && !files[j].isEmpty() && QFileInfo(files[j]).fileName() == info.fileName()) {
        name += tr("（%1）").arg(QDir::toNativeSeparators(info.absolutePath()));
        break;
      }
    const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(name);
    a->setText(text);
    a->setData(f);
    a->setToolTip(f);
    ++shown;
  }
  recentSeparator_->setVisible(shown > 0);
}

void MainFrame::plantCalendar() {
  PlantCalendarWindow w(app_.document().config(), clock_, ui_, this);
  // Dates and shift codes read the new calendar from the next one made: placed, edited or printed.
  if (w.exec() == QDialog::Accepted) {
    clock_.setCalendar(w.logic().result());
    // The dates the next print makes follow the new calendar at once, not at the next minute.
    editor_->canvas().renewDates();
  }
}

void MainFrame::about() {
  QDialog box(this);
  setUpDialog(&box, tr("关于"));
  auto* layout = new QVBoxLayout(&box);
  auto* top = new QHBoxLayout;
  auto* logo = new QLabel(&box);
  logo->setPixmap(icons::pixmap(QStringLiteral("app"), 48, 48));
  top->addWidget(logo);
  auto* text = new QLabel(tr("Marquill 0.1 版\n喷码机标签编辑与喷印"), &box);
  text->setAccessibleName(text->text());
  top->addWidget(text);
  layout->addLayout(top);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
  buttons->button(QDialogButtonBox::Ok)->setAccessibleName(tr("确定"));
  connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  box.exec();
}

// --- window events ---

void MainFrame::closeEvent(QCloseEvent* e) {
  if (!print_->frameClosing() || !maybeSave()) {
    e->ignore();
    return;
  }
  saveLayout();
  quickWindow_->hide();
  e->accept();
}

void MainFrame::showQuickPanel(bool shown) {
  if (shown) {
    quickWindow_->refillFaces();
    quickWindow_->refresh();
    quickWindow_->show();
    quickWindow_->raise();
  } else {
    quickWindow_->hide();
  }
  QSignalBlocker b(action("quickTools"));
  action("quickTools")->setChecked(shown);
}

void MainFrame::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (shownOnce_) return;
  shownOnce_ = true;
  if (options_.quickPanelTimer) {
    quickTimer_ = loop_.startTimer(std::chrono::milliseconds(1000), [this] {
      loop_.killTimer(quickTimer_);
      quickTimer_ = 0;
      if (editor_->canvas().quickTimer()) showQuickPanel(true);
    });
  }
}

void MainFrame::contextMenuEvent(QContextMenuEvent* e) { popup_->popup(e->globalPos()); }

}  // namespace mq
