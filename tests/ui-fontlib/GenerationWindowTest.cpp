// "输出到文件" end to end: the library made step by step while the window stays live, its progress,
// the save box, and a file equal to what marquill-cli fontlib writes; cancelling the generation
// or the save box writes nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>

#include "tests/support/CliRun.h"
#include "tests/ui-fontlib/Rig.h"

namespace mq {
namespace {

using test::click;
using test::control;
using test::FontRig;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(FontGenerationWindow, SavedFileIsTheCommandLinesLibrary) {
  struct Case {
    int type;
    bool bold;
    const char* cliOptions;
  };
  for (const Case& c : {Case{0, false, "--english"}, Case{2, true, "--matrix --bold"}}) {
    SCOPED_TRACE(c.cliOptions);
    FontRig rig;
    FontOutputWindow* w = rig.open();
    test::choose(control<QComboBox>(w, q("字符类型")), c.type);
    if (c.bold) click(control<QCheckBox>(w, q("粗体")));
    const std::string path = rig.dir.file("out.hzk");
    rig.saveBox.answers.push_back(path);

    // A timer of the program's keeps firing between the characters.
    int ticks = 0, steps = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ticks += rig.windows->busy(); });
    beat.start(0);
    click(control<QPushButton>(w, q("输出到文件")));
    EXPECT_FALSE(w->isVisible());
    FontTaskWindow* task = rig.windows->taskWindow();
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(task->isVisible());
    QObject::connect(task->generationBar(), &QProgressBar::valueChanged, [&] { ++steps; });
    ASSERT_TRUE(rig.waitIdle());
    beat.stop();
    EXPECT_GE(steps, 95);
    EXPECT_GE(ticks, 10);

    EXPECT_EQ(task->generationBar()->value(), task->generationBar()->maximum());
    EXPECT_EQ(task->status(), q("字库文件保存完毕！"));
    EXPECT_EQ(control<QPushButton>(task, q("关闭"))->isEnabled(), true);
    EXPECT_EQ(rig.saveBox.filters, std::vector<std::string>{"文件类型(*.hzk)|*.hzk||"});
    EXPECT_EQ(rig.statusLines(), (std::vector<std::string>{"正在生成字库文件，请等待！", "字库文件生成中：100%",
                                                           "字库文件生成完毕！", "正在保存字库文件。。。",
                                                           "字库文件保存完毕！"}));
    EXPECT_TRUE(rig.ui.messages.empty());

    const std::string cliPath = rig.dir.file("cli.hzk");
    test::CliRun r = test::cli("fontlib -o " + cliPath + " " + c.cliOptions);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string saved = test::readAll(path);
    EXPECT_EQ(saved.size(), c.type == 0 ? 599202u : 1196002u);
    EXPECT_TRUE(saved == test::readAll(cliPath));

    click(control<QPushButton>(task, q("关闭")));
    EXPECT_FALSE(task->isVisible());
  }
}

TEST(FontGenerationWindow, CancelStopsBeforeTheSaveBox) {
  // Cancelled with the button, by closing the progress window, and in the save box.
  enum How { Button, CloseWindow, SaveBox };
  for (How how : {Button, CloseWindow, SaveBox}) {
    SCOPED_TRACE(how);
    FontRig rig;
    FontOutputWindow* w = rig.open();
    test::choose(control<QComboBox>(w, q("字符类型")), 1);
    rig.saveBox.answers.push_back(std::nullopt);
    click(control<QPushButton>(w, q("输出到文件")));
    FontTaskWindow* task = rig.windows->taskWindow();
    ASSERT_NE(task, nullptr);
    // As soon as the first character is in.
    QObject::connect(task->generationBar(), &QProgressBar::valueChanged, task, [task, how](int v) {
      if (v != 1 || how == SaveBox) return;
      if (how == Button) QTest::mouseClick(task->actionButton(), Qt::LeftButton);
      else task->close();
    });
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_TRUE(task->isVisible());
    EXPECT_EQ(task->actionButton()->text(), q("关闭"));
    if (how == SaveBox) {
      EXPECT_EQ(rig.saveBox.filters.size(), 1u);
      EXPECT_EQ(task->status(), q("字库文件没有保存。"));
      EXPECT_EQ(rig.statusLines().back(), "字库文件生成完毕！");
    } else {
      EXPECT_TRUE(rig.saveBox.filters.empty());
      EXPECT_EQ(task->status(), q("字库文件生成已取消！"));
      EXPECT_EQ(rig.statusLines(), (std::vector<std::string>{"正在生成字库文件，请等待！", "字库文件生成中：0%",
                                                             "字库文件生成已取消！"}));
      EXPECT_LT(task->generationBar()->value(), task->generationBar()->maximum());
    }
  }
}

TEST(FontGenerationWindow, AFailedSaveSaysWhyAndAsksAgain) {
  FontRig rig;
  FontOutputWindow* w = rig.open();
  const std::string bad = rig.dir.file("no-such-folder/lib.hzk"), good = rig.dir.file("lib.hzk");
  rig.saveBox.answers = {bad, good};
  click(control<QPushButton>(w, q("输出到文件")));
  ASSERT_TRUE(rig.waitIdle());
  EXPECT_EQ(rig.saveBox.filters.size(), 2u);
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(rig.lastMessage(), "字库文件保存失败！" + bad + "：文件或文件夹不存在");
  EXPECT_EQ(test::readAll(good).size(), 599202u);
  EXPECT_EQ(rig.windows->taskWindow()->status(), q("字库文件保存完毕！"));
}

TEST(FontGenerationWindow, QtSaveBoxAnswersOnceWithTheFileOrNothing) {
  test::TempDir dir("ui-fontlib-box");
  QWidget parent;
  parent.show();
  QtSaveFileBox box;
  std::vector<std::optional<std::string>> got;
  for (bool chosen : {true, false}) {
    box.ask(&parent, q("另存为"), "文件类型(*.hzk)|*.hzk||", q("hzk"), [&](auto p) { got.push_back(p); });
    QFileDialog* d = parent.findChild<QFileDialog*>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(got.size() == (chosen ? 0u : 1u)) << "answered before the box closed";
    EXPECT_EQ(d->nameFilters(), QStringList{q("文件类型(*.hzk) (*.hzk)")});
    if (chosen) {
      d->setDirectory(QString::fromStdString(dir.path()));
      d->selectFile(QStringLiteral("lib"));
      QMetaObject::invokeMethod(d, "accept");
    } else {
      d->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(parent.findChild<QFileDialog*>(), nullptr);
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], dir.file("lib.hzk"));
  EXPECT_EQ(got[1], std::nullopt);
}

}  // namespace
}  // namespace mq
