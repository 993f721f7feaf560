// The program's window driven as a user drives it: toolbar, the canvas with the mouse and the
// keyboard, the real fixed-text dialog, undo, the save prompt, and the bytes saved.
#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QTreeWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QCheckBox>
#include <QStatusBar>
#include <QLabel>
#include <QProcess>
#include <QFileInfo>

#include "model/CMarquillDoc.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "tests/support/ui/FrameRig.h"
#include "ui/ElementPane.h"
#include "ui/OutputView.h"
#include "ui/Profile.h"
#include "ui/QuickPanelWindow.h"
#include "ui/WindowLanguage.h"

namespace mq::test {
namespace {

std::string tempPath(const std::string& name) { return testing::TempDir() + name; }

// The document a saved file holds, read back without rendering.
struct Saved {
  NullRenderer renderer;
  TempDir folder{"saved"};
  CMarquillDoc doc{renderer, ComConfig::atPath(folder.file("ComConfig.ini"))};
  explicit Saved(const std::string& path) { EXPECT_TRUE(doc.openFile(path)); }
};

TEST(Frame, PlaceDragResizeEditDeleteUndoAndSave) {
  FrameRig rig;
  rig.pressToolButton("tool-text");
  EXPECT_EQ(rig.canvas()->canvas().tool(), kToolText);
  // A click on the canvas opens "固定文本"; its text becomes the element.
  answerFixedText(QStringLiteral("批号A1"));
  QTest::mouseClick(rig.surface(), Qt::LeftButton, {}, QPoint(200, 150));
  ASSERT_EQ(rig.doc().printList.size(), 1u);
  const CText* e = rig.doc().printList[0].get();
  EXPECT_EQ(e->text.str(), gbk("批号A1 "));
  EXPECT_EQ(e->rect.left, 200);
  EXPECT_EQ(e->rect.top, 150);
  EXPECT_EQ(rig.canvas()->canvas().tool(), kToolNone);
  EXPECT_TRUE(rig.frame->windowTitle().contains(QLatin1Char('*')));
  const Rect placed = rig.doc().printList[0]->rect;
  const int w = placed.width(), h = placed.height();

  // Drag it 40 right and 20 down.
  QPoint inside(200 + w / 2, 150 + h / 2);
  QTest::mousePress(rig.surface(), Qt::LeftButton, {}, inside);
  QTest::mouseMove(rig.surface(), inside + QPoint(20, 10));
  QTest::mouseMove(rig.surface(), inside + QPoint(40, 20));
  QTest::mouseRelease(rig.surface(), Qt::LeftButton, {}, inside + QPoint(40, 20));
  EXPECT_EQ(rig.doc().printList[0]->rect, (Rect{240, 170, 240 + w, 170 + h}));
  EXPECT_EQ(rig.canvas()->canvas().selected(), 0);

  // Stretch it from its right-middle handle to twice its width.
  const QPoint handle(240 + w, 170 + h / 2);
  QTest::mousePress(rig.surface(), Qt::LeftButton, {}, handle);
  QTest::mouseMove(rig.surface(), handle + QPoint(w, 0));
  QTest::mouseRelease(rig.surface(), Qt::LeftButton, {}, handle + QPoint(w, 0));
  EXPECT_EQ(rig.doc().printList[0]->rect.width(), 2 * w);
  EXPECT_DOUBLE_EQ(rig.doc().printList[0]->scaleX, 2.0);

  // Double-click opens it again; the edit keeps the stretch.
  answerFixedText(QStringLiteral("XYZ"));
  QTest::mouseDClick(rig.surface(), Qt::LeftButton, {}, QPoint(250, 175));
  EXPECT_EQ(rig.doc().printList[0]->text.str(), "XYZ ");
  EXPECT_DOUBLE_EQ(rig.doc().printList[0]->scaleX, 2.0);

  // Saved as a file: what is on disk is the document.
  const std::string path = tempPath("frame-edited.hd");
  rig.files.saves.push_back(path);
  ASSERT_TRUE(rig.frame->fileSave());
  EXPECT_FALSE(rig.frame->windowTitle().contains(QLatin1Char('*')));
  const std::string edited = *readFile(path, 1 << 20);
  EXPECT_EQ(edited, rig.doc().serialize());
  {
    Saved s(path);
    ASSERT_EQ(s.doc.printList.size(), 1u);
    EXPECT_EQ(s.doc.printList[0]->text.str(), "XYZ ");
    EXPECT_EQ(s.doc.printList[0]->rect.left, 240);
    EXPECT_DOUBLE_EQ(s.doc.printList[0]->scaleX, 2.0);
  }

  // Delete, then Ctrl+Z brings it back as it was saved.
  rig.canvas()->setFocus();
  QTest::mouseClick(rig.surface(), Qt::LeftButton, {}, QPoint(250, 175));
  QTest::keyClick(rig.canvas(), Qt::Key_Delete);
  rig.settle();
  EXPECT_TRUE(rig.doc().printList.empty());
  EXPECT_TRUE(rig.frame->windowTitle().contains(QLatin1Char('*')));
  rig.activate();  // the dialogs took the activation with them
  QTest::keyClick(rig.frame.get(), Qt::Key_Z, Qt::ControlModifier);
  rig.settle();
  ASSERT_EQ(rig.doc().printList.size(), 1u);
  EXPECT_EQ(rig.doc().serialize(), edited);
  EXPECT_FALSE(rig.frame->windowTitle().contains(QLatin1Char('*')));
  // And redo deletes it again.
  QTest::keyClick(rig.frame.get(), Qt::Key_Y, Qt::ControlModifier);
  rig.settle();
  EXPECT_TRUE(rig.doc().printList.empty());
}

TEST(Frame, KeyboardPlacesMovesAndEdits) {
  FrameRig rig;
  rig.canvas()->setFocus();
  rig.frame->action("tool-text")->trigger();
  answerFixedText(QStringLiteral("KB"));
  QTest::keyClick(rig.canvas(), Qt::Key_Return);
  ASSERT_EQ(rig.doc().printList.size(), 1u);
  QTest::keyClick(rig.canvas(), Qt::Key_Tab);
  EXPECT_EQ(rig.canvas()->canvas().selected(), 0);
  const Rect before = rig.doc().printList[0]->rect;
  QTest::keyClick(rig.canvas(), Qt::Key_Right);
  QTest::keyClick(rig.canvas(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(rig.doc().printList[0]->rect.left, before.left + 1);
  EXPECT_EQ(rig.doc().printList[0]->rect.top, before.top + 10);
  answerFixedText(QStringLiteral("KB2"));
  QTest::keyClick(rig.canvas(), Qt::Key_Return);
  EXPECT_EQ(rig.doc().printList[0]->text.str(), "KB2 ");
  EXPECT_TRUE(rig.canvas()->selectionDescription().contains(QStringLiteral("KB2")));
}

TEST(Frame, SavePromptOnCloseNewAndOpen) {
  FrameRig rig;
  rig.frame->action("tool-text")->trigger();
  answerFixedText(QStringLiteral("A"));
  QTest::mouseClick(rig.surface(), Qt::LeftButton, {}, QPoint(200, 150));
  ASSERT_EQ(rig.doc().changed, 1);
  // Cancel keeps everything.
  rig.files.answers.push_back(FrameDialogs::SaveAnswer::Cancel);
  EXPECT_FALSE(rig.frame->close());
  EXPECT_TRUE(rig.frame->isVisible());
  rig.frame->fileNew();
  EXPECT_EQ(rig.files.prompts, 2);
  EXPECT_EQ(rig.doc().printList.size(), 1u);
  // Save writes the file first, then the new document comes.
  const std::string path = tempPath("frame-prompt.hd");
  rig.files.answers.push_back(FrameDialogs::SaveAnswer::Save);
  rig.files.saves.push_back(path);
  rig.frame->fileNew();
  EXPECT_TRUE(rig.doc().printList.empty());
  EXPECT_EQ(Saved(path).doc.printList.size(), 1u);
  // Open: a missing file and a file of another kind are refused with their messages.
  rig.files.opens.push_back(path + ".gone");
  rig.frame->fileOpen();
  const std::string txt = tempPath("frame-note.txt");
  ASSERT_TRUE(writeFileAtomic(txt, "x"));
  rig.files.opens.push_back(txt);
  rig.frame->fileOpen();
  ASSERT_EQ(rig.messages.messages.size(), 2u);
  EXPECT_EQ(rig.messages.messages[0].text, gbk("你选择的文件不存在"));
  EXPECT_EQ(rig.messages.messages[1].text, gbk("本程序不支持选择的文件"));
  EXPECT_EQ(rig.messages.messages[1].caption, gbk("提醒"));
  rig.files.opens.push_back(path);
  rig.frame->fileOpen();
  EXPECT_EQ(rig.doc().printList.size(), 1u);
  EXPECT_TRUE(rig.frame->windowTitle().startsWith(QStringLiteral("frame-prompt.hd - ")));
  // An edit thrown away with "不保存": the document opened next is clean.
  rig.frame->action("tool-text")->trigger();
  answerFixedText(QStringLiteral("B"));
  QTest::mouseClick(rig.surface(), Qt::LeftButton, {}, QPoint(260, 190));
  ASSERT_EQ(rig.doc().changed, 1);
  rig.files.answers.push_back(FrameDialogs::SaveAnswer::Discard);
  rig.files.opens.push_back(path);
  rig.frame->fileOpen();
  EXPECT_EQ(rig.files.prompts, 4);
  EXPECT_EQ(rig.doc().changed, 0);
  EXPECT_EQ(rig.frame->windowTitle(), QStringLiteral("frame-prompt.hd - Marquill"));
  // Save As a name with a suffix of its own: ".hd" follows, and the file opens again.
  rig.files.saves.push_back(tempPath("frame-label.v2"));
  ASSERT_TRUE(rig.frame->fileSaveAs());
  EXPECT_EQ(rig.frame->editor().path(), tempPath("frame-label.v2.hd"));
  EXPECT_EQ(readFile(tempPath("frame-label.v2.hd"), 1 << 20), readFile(path, 1 << 20));
  EXPECT_TRUE(rig.frame->openPath(tempPath("frame-label.v2.hd")));
  // Nothing changed since: closing asks nothing.
  EXPECT_TRUE(rig.frame->close());
  EXPECT_EQ(rig.files.prompts, 4);
}

TEST(Frame, EveryControlHasItsCaptionAsItsName) {
  FrameRig rig;
  EXPECT_EQ(accessibleName(rig.canvas()), QStringLiteral("标签编辑区"));
  EXPECT_EQ(accessibleName(rig.frame->elementPane()), QStringLiteral("元素"));
  EXPECT_EQ(accessibleName(rig.frame->outputView()), QStringLiteral("输出"));
  EXPECT_EQ(accessibleName(rig.frame->quickPanelWindow()), QStringLiteral("快速设定"));
  // Toolbar buttons: the caption of their command.
  QToolBar* bar = rig.frame->findChild<QToolBar*>(QStringLiteral("toolBar"));
  QStringList names;
  for (QAction* a : bar->actions()) {
    if (a->isSeparator()) continue;
    names << accessibleName(bar->widgetForAction(a));
  }
  EXPECT_EQ(names.join(QLatin1Char(',')),
            QStringLiteral("新建,打开,保存,剪切,复制,粘贴,无,固定文本,日期时间,计数器,图形图片,外部数据,条码数据,测量,放大,缩小,喷印选项,打印,"
                           "打印到文件,输出文字文件"));
  // Menus and their entries: what they show, without the mnemonic's marker.
  QStringList menus;
  for (QAction* m : rig.frame->menuBar()->actions()) {
    menus << QString(m->text()).remove(QLatin1Char('&'));
    for (QAction* a : m->menu()->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(m->menu());
      bool found = false;
      for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->text(QAccessible::Name) == QString(a->text()).remove(QLatin1Char('&'))) found = true;
      EXPECT_TRUE(found) << a->text().toStdString();
    }
  }
  EXPECT_EQ(menus.join(QLatin1Char(',')), QStringLiteral("文件(F),编辑(E),视图,画笔工具,查看(V),帮助(H)"));
  QStringList status;
  for (QLabel* l : rig.frame->statusBar()->findChildren<QLabel*>()) status << accessibleName(l);
  EXPECT_TRUE(status.contains(QStringLiteral("鼠标坐标"))) << status.join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(status.contains(QStringLiteral("超出喷印区域"))) << status.join(QLatin1Char(',')).toStdString();
  // The quick panel's fields, and the text fields inside its lists and number fields.
  for (QLineEdit* edit : rig.frame->quickPanelWindow()->findChildren<QLineEdit*>())
    EXPECT_FALSE(accessibleName(edit).isEmpty()) << edit->parent()->metaObject()->className();
  for (const char* n : {"字体", "字号", "粗体", "斜体", "下划线", "喷印速度", "喷印延迟", "编辑区宽度"}) {
    bool found = false;
    for (QWidget* w : rig.frame->quickPanelWindow()->findChildren<QWidget*>())
      if (accessibleName(w) == QString::fromUtf8(n)) found = true;
    EXPECT_TRUE(found) << n;
  }
}

TEST(Frame, AssistiveToolsToggleToolsAndActOnTheCanvas) {
  FrameRig rig;
  QToolBar* bar = rig.frame->findChild<QToolBar*>(QStringLiteral("toolBar"));
  // The accessible action of a checkable tool button only toggles it.
  QAccessibleInterface* text = QAccessible::queryAccessibleInterface(bar->widgetForAction(rig.frame->action("tool-date")));
  ASSERT_TRUE(text->actionInterface());
  QStringList actions = text->actionInterface()->actionNames();
  const QString act = actions.contains(QAccessibleActionInterface::toggleAction()) ? QAccessibleActionInterface::toggleAction()
                                                                                   : QAccessibleActionInterface::pressAction();
  text->actionInterface()->doAction(act);
  rig.settle();
  EXPECT_EQ(rig.canvas()->canvas().tool(), kToolDate);
  QAccessibleInterface* none = QAccessible::queryAccessibleInterface(bar->widgetForAction(rig.frame->action("tool-none")));
  none->actionInterface()->doAction(act);
  rig.settle();
  EXPECT_EQ(rig.canvas()->canvas().tool(), kToolNone);
  // The canvas places with the current tool and deletes the selection.
  rig.frame->action("tool-text")->trigger();
  QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(rig.canvas());
  ASSERT_TRUE(canvas->actionInterface());
  EXPECT_TRUE(canvas->actionInterface()->actionNames().contains(QStringLiteral("放置元素")));
  answerFixedText(QStringLiteral("AT"));
  canvas->actionInterface()->doAction(QStringLiteral("放置元素"));
  rig.settle();
  ASSERT_EQ(rig.doc().printList.size(), 1u);
  canvas->actionInterface()->doAction(QStringLiteral("下一个元素"));
  rig.settle();
  EXPECT_TRUE(canvas->text(QAccessible::Description).contains(QStringLiteral("固定文本")));
  canvas->actionInterface()->doAction(QStringLiteral("删除元素"));
  rig.settle();
  EXPECT_TRUE(rig.doc().printList.empty());
}

TEST(Frame, QuickPanelAndMenus) {
  FrameRig rig;
  rig.frame->action("tool-text")->trigger();
  answerFixedText(QStringLiteral("Q"));
  QTest::mouseClick(rig.surface(), Qt::LeftButton, {}, QPoint(200, 150));
  QTest::mouseClick(rig.surface(), Qt::LeftButton, {}, QPoint(203, 155));
  ASSERT_EQ(rig.canvas()->canvas().selected(), 0);
  rig.frame->action("quickTools")->toggle();
  rig.settle();
  QuickPanelWindow* panel = rig.frame->quickPanelWindow();
  ASSERT_TRUE(panel->isVisible());
  // Docked beside the canvas: it covers neither the panes nor the status bar.
  EXPECT_EQ(rig.frame->dockWidgetArea(panel), Qt::RightDockWidgetArea);
  EXPECT_FALSE(panel->isFloating());
  EXPECT_FALSE(panel->geometry().intersects(rig.frame->centralWidget()->geometry()));
  EXPECT_FALSE(panel->geometry().intersects(rig.frame->statusBar()->geometry()));
  EXPECT_TRUE(panel->features().testFlag(QDockWidget::DockWidgetFloatable));
  EXPECT_TRUE(panel->features().testFlag(QDockWidget::DockWidgetClosable));
  auto* bold = control<QCheckBox>(panel, QStringLiteral("粗体"));
  ASSERT_TRUE(bold && bold->isEnabled());
  QTest::mouseClick(bold, Qt::LeftButton);
  EXPECT_EQ(rig.doc().printList[0]->logFont.weight, 700);
  auto* width = control<QSpinBox>(panel, QStringLiteral("编辑区宽度"));
  width->stepUp();
  EXPECT_EQ(rig.doc().options.editWidthMm, 66);
  // Esc closes it and the menu entry follows.
  QTest::keyClick(panel, Qt::Key_Escape);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(rig.frame->action("quickTools")->isChecked());
  // Grid and lock.
  rig.frame->action("grid")->toggle();
  EXPECT_FALSE(rig.canvas()->canvas().gridShown());
  rig.frame->action("lock")->toggle();
  EXPECT_EQ(rig.doc().printList[0]->locked, 1);
  // Cut, copy and paste follow the selection and the buffer.
  EXPECT_TRUE(rig.frame->action("copy")->isEnabled());
  rig.frame->action("copy")->trigger();
  rig.settle();
  EXPECT_TRUE(rig.frame->action("paste")->isEnabled());
  rig.frame->action("paste")->trigger();
  rig.settle();
  EXPECT_EQ(rig.doc().printList.size(), 2u);
  // The printing commands are there (their windows are tested with the print windows).
  EXPECT_TRUE(rig.frame->action("print")->isEnabled());
  // The zoom commands.
  rig.frame->action("zoomIn")->trigger();
  rig.settle();
  EXPECT_EQ(rig.canvas()->canvas().zoom(), 3);
  // Undo takes back the paste, the lock, the width, the bold: four steps back to the placement.
  for (int i = 0; i < 4; ++i) rig.frame->action("undo")->trigger();
  rig.settle();
  EXPECT_EQ(rig.doc().printList.size(), 1u);
  EXPECT_EQ(rig.doc().printList[0]->logFont.weight != 700, true);
  EXPECT_EQ(rig.doc().options.editWidthMm, 65);
}

TEST(Frame, FontLibraryCommandOpensItsDialogOverTheFrame) {
  FrameRig rig;
  QAction* command = rig.frame->action("fontLibrary");
  ASSERT_TRUE(command->isEnabled());
  EXPECT_TRUE(rig.frame->action("printOptions")->isEnabled());
  EXPECT_TRUE(rig.frame->action("printToFile")->isEnabled());
  command->trigger();
  rig.settle();
  QWidget* dialog = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && accessibleName(w) == QStringLiteral("字库输出")) dialog = w;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->parentWidget(), rig.frame.get());
  dialog->close();
}

TEST(Frame, PopupMenuAndPanes) {
  FrameRig rig;
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(100, 100), rig.canvas()->mapToGlobal(QPoint(100, 100)));
  QApplication::sendEvent(rig.canvas()->viewport(), &e);
  rig.settle();
  QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  QStringList items;
  for (QAction* a : popup->actions()) items << a->text();
  // Cut, copy and paste first; then what acts on the selection (delete, select all, arranging).
  EXPECT_EQ(items.mid(0, 3).join(QLatin1Char(',')), QStringLiteral("剪切(&T),复制(&C),粘贴(&P)"));
  EXPECT_TRUE(items.size() > 3 && items[3].startsWith(QStringLiteral("删除"))) << items.join(QLatin1Char(',')).toStdString();
  popup->close();
  // The element pane takes up a tool.
  auto* pane = rig.frame->elementPane();
  ASSERT_EQ(pane->topLevelItemCount(), 7);
  emit pane->itemActivated(pane->topLevelItem(3), 0);
  EXPECT_EQ(rig.canvas()->canvas().tool(), kToolCounter);
  // The output pane shows the document's status texts.
  rig.doc().statusLines = {gbk("第一行"), gbk("第二行")};
  rig.frame->statusChanged();
  EXPECT_EQ(rig.frame->outputView()->contents(), QStringLiteral("第一行\n第二行"));
}

TEST(Frame, OutputPaneListsTheLinesWithTheCountBesideAndForgetsThemWithTheDocument) {
  FrameRig rig;
  OutputView* out = rig.frame->outputView();
  rig.doc().statusLines = {gbk("开始解析数据"), gbk("正在更新第1台机器中的英文字库：2%")};
  rig.doc().statusText = gbk("喷印计数：12");
  rig.frame->statusChanged();
  QAbstractItemModel* lines = out->lines()->model();
  ASSERT_EQ(lines->rowCount(), 2);
  EXPECT_EQ(lines->index(1, 0).data().toString(), QStringLiteral("正在更新第1台机器中的英文字库：2%"));
  EXPECT_EQ(out->countLabel()->text(), QStringLiteral("喷印计数：12"));
  EXPECT_FALSE(out->countLabel()->isHidden());
  // Appended lines join the list and the newest stays in view; a rewritten last line is shown.
  for (int i = 0; i < 200; ++i) {
    rig.doc().statusLines.push_back(gbk("行") + std::to_string(i));
    rig.frame->statusChanged();
  }
  rig.doc().statusLines.back() = gbk("行末");
  rig.frame->statusChanged();
  ASSERT_EQ(lines->rowCount(), 202);
  EXPECT_EQ(lines->index(201, 0).data().toString(), QStringLiteral("行末"));
  rig.frame->show();
  rig.settle();
  const QRect last = out->lines()->visualRect(lines->index(201, 0));
  EXPECT_TRUE(out->lines()->viewport()->rect().intersects(last));
  // The operator selects lines and copies them.
  out->lines()->selectionModel()->select(lines->index(0, 0), QItemSelectionModel::Select);
  out->lines()->selectionModel()->select(lines->index(1, 0), QItemSelectionModel::Select);
  out->copySelected();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("开始解析数据\n正在更新第1台机器中的英文字库：2%"));
  // A cleared list (a job's start) is shown from scratch.
  rig.doc().statusLines = {gbk("开始解析数据")};
  rig.frame->statusChanged();
  EXPECT_EQ(lines->rowCount(), 1);
  // A new document and an opened one start with an empty pane.
  rig.frame->fileNew();
  EXPECT_EQ(lines->rowCount(), 0);
  EXPECT_TRUE(out->countLabel()->isHidden());
  EXPECT_TRUE(rig.doc().statusText.empty());
  rig.doc().statusLines = {gbk("x")};
  rig.doc().statusText = gbk("喷印计数：1");
  rig.frame->statusChanged();
  ASSERT_TRUE(rig.frame->openPath(MARQUILL_SOURCE_DIR "/examples/demo.hd", false));
  EXPECT_EQ(lines->rowCount(), 0);
  EXPECT_TRUE(out->countLabel()->isHidden());
}

TEST(Frame, OneClickTakesUpAToolAndPaneToolbarAndMenuShowTheSame) {
  FrameRig rig;
  auto* pane = rig.frame->elementPane();
  auto checkedTool = [&] {
    QString checked;
    for (const char* id : {"tool-none", "tool-text", "tool-date", "tool-counter", "tool-picture", "tool-external",
                           "tool-barcode", "tool-measure"})
      if (rig.frame->action(id)->isChecked()) checked += QString::fromLatin1(id);
    return checked;
  };
  auto paneItem = [&](const QString& caption) {
    for (int i = 0; i < pane->topLevelItemCount(); ++i)
      if (pane->topLevelItem(i)->text(0) == caption) return pane->topLevelItem(i);
    return static_cast<QTreeWidgetItem*>(nullptr);
  };
  ASSERT_TRUE(paneItem(QStringLiteral("条码")));
  ASSERT_TRUE(paneItem(QStringLiteral("测量")));
  rig.frame->show();
  rig.settle();
  struct Case {
    const char* caption;
    int tool;
    const char* action;
  } cases[] = {{"计数器", kToolCounter, "tool-counter"}, {"条码", kToolBarcode, "tool-barcode"},
               {"测量", kToolMeasure, "tool-measure"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    QTreeWidgetItem* item = paneItem(QString::fromUtf8(c.caption));
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->visualItemRect(item).center());
    rig.settle();
    EXPECT_EQ(rig.canvas()->canvas().tool(), c.tool);
    EXPECT_EQ(checkedTool(), QString::fromLatin1(c.action));
    EXPECT_EQ(pane->currentItem(), item);
    // Esc puts the tool down: the pane's highlight goes with it.
    QTest::keyClick(rig.canvas(), Qt::Key_Escape);
    rig.settle();
    EXPECT_EQ(rig.canvas()->canvas().tool(), kToolNone);
    EXPECT_EQ(checkedTool(), QStringLiteral("tool-none"));
    EXPECT_TRUE(pane->selectedItems().isEmpty());
    EXPECT_EQ(pane->currentItem(), item);  // the pane keeps its row
  }
  // The menu's entries: one checked at a time, and choosing the tool in hand again puts it down.
  rig.frame->action("tool-counter")->trigger();
  rig.frame->action("tool-date")->trigger();
  EXPECT_EQ(checkedTool(), QStringLiteral("tool-date"));
  rig.frame->action("tool-date")->trigger();
  EXPECT_EQ(rig.canvas()->canvas().tool(), kToolNone);
  EXPECT_EQ(checkedTool(), QStringLiteral("tool-none"));
  rig.frame->action("tool-none")->trigger();
  EXPECT_EQ(checkedTool(), QStringLiteral("tool-none"));
  // The measure tool places its element through its dialog.
  rig.frame->action("tool-measure")->trigger();
  rig.settle();
  EXPECT_EQ(pane->currentItem(), paneItem(QStringLiteral("测量")));
  whenModal([](QWidget* dialog) {
    EXPECT_EQ(accessibleName(dialog), QStringLiteral("度量衡控件"));
    if (auto* ok = control<QAbstractButton>(dialog, QStringLiteral("确定"))) ok->click();
  });
  QTest::mouseClick(rig.surface(), Qt::LeftButton, {}, QPoint(200, 150));
  rig.settle();
  ASSERT_EQ(rig.doc().printList.size(), 1u);
  EXPECT_EQ(rig.doc().printList[0]->kind, kKindMeasure);
  EXPECT_EQ(rig.doc().printList[0]->measureUnit.str(), gbk("米 "));
  EXPECT_EQ(rig.canvas()->canvas().tool(), kToolNone);
  EXPECT_TRUE(pane->selectedItems().isEmpty());
}

TEST(Frame, RemembersItsSizeAndWhereTheQuickPanelWasDocked) {
  FrameRig rig;
  rig.frame.reset();
  auto make = [&rig] {
    MainFrame::Options o;
    o.quickPanelTimer = false;
    o.frameDialogs = &rig.files;
    o.restoreLayout = true;
    auto f = std::make_unique<MainFrame>(rig.app, rig.loop, rig.ui, rig.clock, o);
    f->show();
    rig.settle();
    return f;
  };
  auto first = make();
  first->resize(900, 640);
  first->action("quickTools")->toggle();
  first->addDockWidget(Qt::LeftDockWidgetArea, first->quickPanelWindow());
  rig.settle();
  ASSERT_TRUE(first->close());
  first.reset();
  auto second = make();
  EXPECT_EQ(second->size(), QSize(900, 640));
  // The panel is hidden until the canvas opens it, then shows where it was left.
  EXPECT_FALSE(second->quickPanelWindow()->isVisible());
  second->action("quickTools")->toggle();
  rig.settle();
  EXPECT_TRUE(second->quickPanelWindow()->isVisible());
  EXPECT_EQ(second->dockWidgetArea(second->quickPanelWindow()), Qt::LeftDockWidgetArea);
  rig.frame = std::move(second);  // the rig closes it
}

TEST(Frame, InEnglishNoMenuButtonOrPaneIsLeftInChinese) {
  struct Back {  // the other tests read the windows in Chinese
    ~Back() { installWindowLanguage(Language::zh); }
  } back;
  ASSERT_TRUE(installWindowLanguage(Language::en));
  FrameRig rig;  // made in English
  MainFrame& f = *rig.frame;
  const auto chinese = [](const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x3000 && c.unicode() <= 0x9fff; });
  };
  for (QAction* a : f.findChildren<QAction*>()) {
    if (a->objectName() == QStringLiteral("lang-zh")) continue;  // "中文", the language's own name
    EXPECT_FALSE(chinese(a->text()) || chinese(a->toolTip()) || chinese(a->statusTip())) << a->text().toStdString();
  }
  for (QMenu* m : f.findChildren<QMenu*>()) EXPECT_FALSE(chinese(m->title())) << m->title().toStdString();
  for (QWidget* w : f.findChildren<QWidget*>())
    if (w->isVisible()) EXPECT_FALSE(chinese(w->accessibleName())) << w->accessibleName().toStdString();
  test::expectCaptionsWhole(&f, true);
  EXPECT_EQ(f.action("printOptions")->text(), QStringLiteral("Pr&int options…"));
  EXPECT_EQ(f.statusBar()->currentMessage(), QStringLiteral("Ready"));
}

TEST(Frame, LanguageMenuKeepsTheChoiceForTheNextStartAndSaysSo) {
  FrameRig rig;
  MainFrame& f = *rig.frame;
  const struct {
    const char* action;
    std::optional<Language> kept;
  } choices[] = {{"lang-en", Language::en}, {"lang-zh", Language::zh}, {"lang-desktop", std::nullopt}};
  for (const auto& c : choices) {
    SCOPED_TRACE(c.action);
    f.action(c.action)->trigger();
    rig.settle();
    QSettings profile = openProfile();
    EXPECT_EQ(chosenWindowLanguage(profile), c.kept);
    // One entry checked, the choice's; the windows stay in the language they started in.
    for (const char* id : {"lang-desktop", "lang-zh", "lang-en"})
      EXPECT_EQ(f.action(id)->isChecked(), std::string(id) == c.action) << id;
    EXPECT_EQ(f.statusBar()->currentMessage(), QStringLiteral("语言的更改在下次启动时生效。"));
    EXPECT_EQ(f.action("undo")->text(), QStringLiteral("撤销(&U)"));
  }
  EXPECT_FALSE(f.action("lang-note")->isEnabled());  // the menu says when the change applies
  EXPECT_EQ(f.action("lang-note")->text(), QStringLiteral("下次启动时生效"));
}

TEST(Frame, HasAMinimumSizeThatKeepsItsMenusAndCanvas) {
  FrameRig rig;
  rig.frame->show();
  rig.frame->resize(200, 150);
  rig.settle();
  EXPECT_GE(rig.frame->width(), MainFrame::kMinimumWidth);
  EXPECT_GE(rig.frame->height(), MainFrame::kMinimumHeight);
  EXPECT_GT(rig.canvas()->viewport()->height(), 100);
}

TEST(Program, OpensTheFileGivenAndDrawsItsWindow) {
  const std::string png = tempPath("marquill-shot.png");
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(MARQUILL_BIN_DIR "/marquill"),
          {QStringLiteral("--screenshot"), QString::fromStdString(png), QStringLiteral(MARQUILL_SOURCE_DIR "/examples/demo.hd")});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
  EXPECT_GT(QFileInfo(QString::fromStdString(png)).size(), 10000);
  // A file that cannot be opened ends the start.
  p.start(QStringLiteral(MARQUILL_BIN_DIR "/marquill"),
          {QStringLiteral("--screenshot"), QString::fromStdString(png), QStringLiteral("/nonexistent/label.hd")});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_NE(p.exitCode(), 0);
  // A language the windows do not speak is a command line not understood.
  p.start(QStringLiteral(MARQUILL_BIN_DIR "/marquill"), {QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("--screenshot"),
                                                          QString::fromStdString(png)});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(p.readAll().contains("--lang: takes zh or en, not de"));
}

}  // namespace
}  // namespace mq::test
