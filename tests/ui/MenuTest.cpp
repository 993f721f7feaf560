// The main window's menus: the menus and entries the program has always had, in their order and
// with their captions and keys, the manual beside About, and recent files of the same name told
// apart by their folders.
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTextBrowser>

#include "tests/support/ui/FrameRig.h"
#include "ui/ManualWindow.h"
#include "ui/Profile.h"

namespace mq::test {
namespace {

QMenu* menuNamed(MainFrame& frame, const QString& title) {
  for (QAction* a : frame.menuBar()->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

// The captions of a menu's entries, separators as "-", hidden entries left out.
QStringList entries(QMenu* m) {
  QStringList out;
  for (QAction* a : m->actions())
    if (a->isSeparator()) out << QStringLiteral("-");
    else if (a->isVisible()) out << a->text();
  return out;
}

// `wanted` appear in `list` in this order (other entries may stand between them).
bool inOrder(const QStringList& list, const QStringList& wanted) {
  int at = 0;
  for (const QString& w : wanted) {
    at = list.indexOf(w, at);
    if (at < 0) return false;
    ++at;
  }
  return true;
}

TEST(Menus, KeepTheirStructureCaptionsAndKeys) {
  FrameRig rig;
  QStringList titles;
  for (QAction* a : rig.frame->menuBar()->actions()) titles << a->text();
  EXPECT_TRUE(inOrder(titles, {"文件(&F)", "编辑(&E)", "视图", "画笔工具", "查看(&V)", "帮助(&H)"})) << titles.join(' ').toStdString();
  const struct {
    const char* menu;
    QStringList items;
  } menus[] = {
      {"文件(&F)", {"新建(&N)", "打开(&O)", "保存(&S)", "另存为(&A)...", "-", "打印到文件(&F)", "打印(&P)", "-", "输出文字文件(&T)", "-", "退出(&X)"}},
      {"编辑(&E)", {"剪切(&T)", "复制(&C)", "粘贴(&P)"}},
      {"视图", {"放大", "缩小", "快速定制工具", "方格", "锁定"}},
      {"画笔工具", {"无", "固定文本", "日期时间", "计数器", "图形图片", "外部数据", "条码数据"}},
      {"查看(&V)", {"工具栏(&T)", "状态栏(&S)"}},
      {"帮助(&H)", {"使用手册(&M)", "关于 Marquill(&A)..."}},
  };
  for (const auto& m : menus) {
    QMenu* menu = menuNamed(*rig.frame, QString::fromUtf8(m.menu));
    ASSERT_NE(menu, nullptr) << m.menu;
    EXPECT_TRUE(inOrder(entries(menu), m.items)) << m.menu << ": " << entries(menu).join(' ').toStdString();
  }
  const struct {
    const char* id;
    QKeySequence key;
  } keys[] = {{"new", QKeySequence(Qt::CTRL | Qt::Key_N)},  {"open", QKeySequence(Qt::CTRL | Qt::Key_O)},
              {"save", QKeySequence(Qt::CTRL | Qt::Key_S)}, {"printToFile", QKeySequence(Qt::CTRL | Qt::Key_F)},
              {"print", QKeySequence(Qt::CTRL | Qt::Key_P)}, {"fontLibrary", QKeySequence(Qt::CTRL | Qt::Key_T)},
              {"exit", QKeySequence(Qt::CTRL | Qt::Key_Q)}, {"manual", QKeySequence(Qt::Key_F1)}};
  for (const auto& k : keys) EXPECT_TRUE(rig.frame->action(k.id)->shortcuts().contains(k.key)) << k.id;
}

TEST(Menus, TheManualOpensInAHelpWindow) {
  ASSERT_FALSE(manualPath().isEmpty()) << "docs/manual.md is not found from the test's folder";
  FrameRig rig;
  rig.frame->action("manual")->trigger();
  rig.settle();
  QTextBrowser* text = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && accessibleName(w) == QStringLiteral("使用手册")) text = w->findChild<QTextBrowser*>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("打印"))) << text->toPlainText().left(200).toStdString();
  text->window()->close();
}

TEST(Menus, RecentFilesOfTheSameNameShowTheirFolders) {
  {
    QSettings s = openProfile();
    s.setValue(QStringLiteral("Recent File List/File1"), QStringLiteral("/line1/carton.hd"));
    s.setValue(QStringLiteral("Recent File List/File2"), QStringLiteral("/line2/carton.hd"));
    s.setValue(QStringLiteral("Recent File List/File3"), QStringLiteral("/line2/bottle.hd"));
    s.setValue(QStringLiteral("Recent File List/File4"), QString());
  }
  FrameRig rig;  // reads the list as it starts
  const QStringList shown = entries(menuNamed(*rig.frame, QStringLiteral("文件(&F)")));
  EXPECT_TRUE(inOrder(shown, {"&1 carton.hd（/line1）", "&2 carton.hd（/line2）", "&3 bottle.hd"}))
      << shown.join(' ').toStdString();
}

}  // namespace
}  // namespace mq::test
