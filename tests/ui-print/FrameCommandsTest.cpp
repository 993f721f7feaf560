// The main frame's printing commands with the program's own print windows: "打印" shows the
// print-job window, "喷印选项" opens its dialog over the frame and hands OK to the editor (the
// canvas's width and a step of undo), and the frame closes with its windows.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Gbk.h"
#include "tests/support/ui/FrameRig.h"
#include "editor/Editor.h"
#include "print/PrintJob.h"
#include "ui/print/PrintCommands.h"
#include "ui/print/PrintOptionsWindow.h"

namespace mq {
namespace {

using test::accessibleName;
using test::control;

QWidget* topLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && accessibleName(w) == name) return w;
  return nullptr;
}

TEST(FramePrintCommands, PrintShowsTheJobWindowAndOptionsGoThroughTheEditor) {
  test::FrameRig rig;
  for (const char* id : {"printOptions", "print", "printToFile", "fontLibrary"})
    EXPECT_TRUE(rig.frame->action(id)->isEnabled()) << id;

  rig.pressToolButton("print");
  rig.settle();
  QWidget* job = topLevel(QStringLiteral("打印预览"));
  ASSERT_NE(job, nullptr);
  EXPECT_NE(control<QPushButton>(job, QStringLiteral("开始打印")), nullptr);
  control<QPushButton>(job, QStringLiteral("隐藏"))->click();
  EXPECT_FALSE(job->isVisible());

  rig.pressToolButton("printOptions");
  rig.settle();
  auto* options = qobject_cast<PrintOptionsWindow*>(topLevel(QStringLiteral("喷印选项")));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->parentWidget(), rig.frame.get());
  auto* width = control<QLineEdit>(options, QStringLiteral("编辑区宽度(mm)"));
  width->selectAll();
  test::typeText(width, QStringLiteral("90"));
  control<QPushButton>(options, QStringLiteral("确定"))->click();
  rig.settle();
  EXPECT_EQ(rig.doc().options.editWidthMm, 90);
  EXPECT_EQ(rig.frame->editor().undo().undoLabel(), gbk("喷印选项"));
  EXPECT_EQ(rig.frame->editor().canvas().scrollWidthMm(), 290);
  EXPECT_EQ(topLevel(QStringLiteral("喷印选项")), nullptr);
}

// "查看(V)" › "分辨率": the canvas, the print job's composition (its preview and prints) and the
// status bar at the resolution chosen; the document's stored pixels stay as they are.
TEST(FramePrintCommands, TheResolutionGoesToTheCanvasThePrintsAndTheStatusBar) {
  test::FrameRig rig;
  auto* commands = dynamic_cast<PrintCommands*>(&rig.frame->editor().printWindows());
  ASSERT_NE(commands, nullptr);
  EXPECT_EQ(rig.frame->resolutionLabel()->text(), QStringLiteral("96 ppi"));
  EXPECT_TRUE(rig.frame->action("ppi-96")->isChecked());
  const std::string before = rig.doc().serialize();
  struct Case {
    int ppi;
    int32_t origin;  // the label's corner on the canvas: 22 mm at that resolution
  } cases[] = {{120, 103}, {144, 124}, {96, 83}};
  for (const Case& c : cases) {
    rig.frame->action(("ppi-" + std::to_string(c.ppi)).c_str())->trigger();
    rig.settle();
    EXPECT_EQ(rig.frame->resolutionLabel()->text(), QStringLiteral("%1 ppi").arg(c.ppi));
    EXPECT_TRUE(rig.frame->action(("ppi-" + std::to_string(c.ppi)).c_str())->isChecked());
    EXPECT_EQ(rig.frame->editor().resolution(), c.ppi);
    EXPECT_EQ(rig.frame->editor().canvas().printedArea().left, c.origin);
    EXPECT_EQ(commands->job().geometry().dpiX, c.ppi);
    EXPECT_EQ(commands->job().geometry().marginX(), c.origin);
  }
  EXPECT_EQ(rig.doc().serialize(), before);
  EXPECT_EQ(rig.doc().changed, 0);
  EXPECT_FALSE(rig.frame->editor().setResolution(100));
}

TEST(FramePrintCommands, ARefusalOfTheOptionsCanBeAnsweredWhileTheyAreUp) {
  test::FrameRig rig;
  rig.pressToolButton("printOptions");
  rig.settle();
  QWidget* options = topLevel(QStringLiteral("喷印选项"));
  ASSERT_NE(options, nullptr);
  auto* width = control<QLineEdit>(options, QStringLiteral("编辑区宽度(mm)"));
  width->selectAll();
  test::typeText(width, QStringLiteral("0"));
  QTest::mouseClick(control<QPushButton>(options, QStringLiteral("确定")), Qt::LeftButton);
  rig.settle();
  // The message belongs to the dialog: a box of the frame would be blocked by the dialog that
  // is modal to the frame, and could not be answered.
  QWidget* box = topLevel(QStringLiteral("提醒"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parentWidget(), options);
  QTest::mouseClick(control<QPushButton>(box, QStringLiteral("确定")), Qt::LeftButton);
  rig.settle();
  EXPECT_EQ(topLevel(QStringLiteral("提醒")), nullptr);
  EXPECT_TRUE(options->isVisible());
  QTest::mouseClick(control<QPushButton>(options, QStringLiteral("取消")), Qt::LeftButton);
  rig.settle();
  EXPECT_EQ(topLevel(QStringLiteral("喷印选项")), nullptr);
  EXPECT_EQ(rig.doc().options.editWidthMm, 65);
}

}  // namespace
}  // namespace mq
