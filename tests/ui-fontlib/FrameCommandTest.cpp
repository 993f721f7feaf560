// "输出文字文件" from the program's own window: the frame's command opens the dialog over the frame,
// and the texts of the generation and the save reach the output pane and the status bar.
#include <QAccessible>
#include <QPushButton>
#include <QStatusBar>

#include <filesystem>

#include "tests/support/SimProcess.h"
#include "tests/support/ui/Answers.h"
#include "tests/support/ui/FrameRig.h"
#include "ui/fontlib/FontLibraryWindows.h"
#include "ui/fontlib/FontOutputWindow.h"
#include "ui/OutputView.h"

namespace mq {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The button an assistive tool knows by `name`.
QPushButton* buttonNamed(QWidget* root, const QString& name) {
  for (QPushButton* b : root->findChildren<QPushButton*>()) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
    if (a && a->text(QAccessible::Name) == name) return b;
  }
  ADD_FAILURE() << "no button named " << name.toStdString();
  return nullptr;
}

// The frame's printing commands with only the font library behind them, wired as the print
// windows wire it.
class FontLibraryOnly final : public PrintEntryPoints {
 public:
  FontLibraryOnly(MainFrame& frame, SaveFileBox& box) {
    FontLibraryHooks hooks;
    hooks.saveBox = &box;
    windows = std::make_unique<FontLibraryWindows>(frame.printContext(), libs, &frame, hooks);
  }
  bool available(Command c) const override { return c == Command::FontLibrary; }
  bool printOptions() override { return false; }
  void print() override {}
  void printToFile() override {}
  void fontLibrary() override { windows->open(); }
  bool frameClosing() override { return windows->frameClosing(); }

  FontLibraries libs;
  std::unique_ptr<FontLibraryWindows> windows;
};

TEST(FontLibraryCommand, RunsFromTheFramesMenuIntoTheOutputPane) {
  test::FrameRig rig;
  test::ListedSaveBox box;
  test::TempDir dir("ui-fontlib-frame");
  auto entry = std::make_unique<FontLibraryOnly>(*rig.frame, box);
  FontLibraryOnly& font = *entry;
  rig.frame->setPrintWindows(std::move(entry));

  QAction* command = rig.frame->action("fontLibrary");
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(command->isEnabled());
  EXPECT_FALSE(rig.frame->action("print")->isEnabled());
  command->trigger();
  rig.settle();
  FontOutputWindow* w = font.windows->outputWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->parentWidget(), rig.frame.get());

  box.answers.push_back(dir.file("english.hzk"));
  QTest::mouseClick(buttonNamed(w, q("输出到文件")), Qt::LeftButton);
  ASSERT_TRUE(test::runUntil([&] { return !font.windows->busy(); }, 30000));
  EXPECT_EQ(std::filesystem::file_size(dir.file("english.hzk")), 599202u);
  const QString pane = rig.frame->outputView()->contents();
  EXPECT_TRUE(pane.startsWith(q("正在生成字库文件，请等待！\n"))) << pane.toStdString();
  EXPECT_TRUE(pane.endsWith(q("字库文件生成完毕！\n正在保存字库文件。。。\n字库文件保存完毕！"))) << pane.toStdString();
  EXPECT_EQ(rig.frame->statusBar()->currentMessage(), q("字库文件保存完毕！"));
  EXPECT_TRUE(rig.messages.messages.empty());
}

}  // namespace
}  // namespace mq
