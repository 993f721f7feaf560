// "输出到串口" into machines that marquill-sim plays: machine after machine with a bar each and
// the progress texts in the window, the status list and the status bar; what the machines keep
// is the command line's file; cancel; and the refusals before anything is sent.
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

#include "tests/support/CliRun.h"
#include "tests/ui-fontlib/Rig.h"

namespace mq {
namespace {

using test::click;
using test::control;
using test::FontRig;
using test::SimProcess;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

struct FontDownloadWindow : ::testing::Test {
  FontRig rig;
  std::string saved(int machine) const { return rig.dir.file("saved/machine" + std::to_string(machine) + ".hzk"); }
  std::unique_ptr<SimProcess> sim(std::vector<std::string> more = {}) {
    std::filesystem::create_directories(rig.dir.file("saved"));
    std::vector<std::string> args = {"--machines", "2", "--ports", "3,4", "--save", rig.dir.file("saved")};
    args.insert(args.end(), more.begin(), more.end());
    auto s = std::make_unique<SimProcess>(args);
    rig.map.addList(s->portsLine(), "simulator");
    rig.heads({3, 4});
    return s;
  }
  FontTaskWindow* send(int type) {
    FontOutputWindow* w = rig.open();
    test::choose(control<QComboBox>(w, q("字符类型")), type);
    click(control<QPushButton>(w, q("输出到串口")));
    return rig.windows->taskWindow();
  }
  // Where a text first appears in the status bar's messages, or -1.
  int messageAt(const std::string& text) const {
    auto& m = rig.output.messages;
    auto it = std::find(m.begin(), m.end(), text);
    return it == m.end() ? -1 : static_cast<int>(it - m.begin());
  }
};

TEST_F(FontDownloadWindow, TwoMachinesOneAfterTheOtherKeepTheLibraryFile) {
  auto machines = sim();
  FontTaskWindow* task = send(0);
  ASSERT_NE(task, nullptr);
  ASSERT_TRUE(rig.waitIdle());
  EXPECT_TRUE(rig.ui.messages.empty()) << rig.lastMessage();

  for (int k = 0; k < 2; ++k) {
    const QString name = QStringLiteral("第%1台机器（串口%2）").arg(k + 1).arg(k + 3);
    EXPECT_EQ(task->machineLabel(k)->text(), name);
    QProgressBar* bar = control<QProgressBar>(task, name);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 95);
    EXPECT_EQ(bar->value(), 95);
  }
  EXPECT_EQ(task->status(), q("第2台机器中的英文字库更新完毕！"));
  EXPECT_EQ(task->actionButton()->text(), q("关闭"));
  EXPECT_EQ(rig.statusLines(),
            (std::vector<std::string>{"正在生成字库文件，请等待！", "字库文件生成中：100%", "字库文件生成完毕！",
                                      "正在更新第1台机器中的英文字库,请等待！", "正在更新第1台机器中的英文字库：100%",
                                      "第1台机器中的英文字库更新完毕！", "正在更新第2台机器中的英文字库,请等待！",
                                      "正在更新第2台机器中的英文字库：100%", "第2台机器中的英文字库更新完毕！"}));
  // Every record's progress text went by, machine 1's all before machine 2's first.
  for (int k = 1; k <= 2; ++k)
    for (int r = 1; r <= 95; ++r)
      ASSERT_GE(messageAt("正在更新第" + std::to_string(k) + "台机器中的英文字库：" + std::to_string(r * 100 / 95) + "%"), 0)
          << k << " " << r;
  EXPECT_LT(messageAt("正在更新第1台机器中的英文字库：98%"), messageAt("正在更新第2台机器中的英文字库：1%"));

  test::CliRun f = test::cli("fontlib -o " + rig.dir.file("lib.hzk") + " --english");
  ASSERT_EQ(f.status, 0) << f.out;
  const std::string file = test::readAll(rig.dir.file("lib.hzk"));
  EXPECT_TRUE(test::readAll(saved(1)) == file);
  EXPECT_TRUE(test::readAll(saved(2)) == file);
  EXPECT_EQ(machines->stop(), 0);  // no frame was rejected
}

TEST_F(FontDownloadWindow, CancelStopsAfterTheRecordInFlightAndLeavesTheNextMachineAlone) {
  auto machines = sim();
  rig.settings.pause = std::chrono::milliseconds(20);
  FontTaskWindow* task = send(1);
  ASSERT_NE(task, nullptr);
  ASSERT_TRUE(test::runUntil([&] { return task->machineBar(0) && task->machineBar(0)->value() >= 3; }, 30000));

  // While the library goes out, the command brings this window forward instead of the dialog,
  // and the frame does not close under it.
  rig.windows->open();
  EXPECT_EQ(rig.windows->outputWindow(), nullptr);
  EXPECT_FALSE(rig.windows->frameClosing());
  EXPECT_EQ(rig.lastMessage(), "字库正在输出，请等它完成或先取消！");

  click(control<QPushButton>(task, q("取消")));
  EXPECT_FALSE(task->actionButton()->isEnabled());
  ASSERT_TRUE(rig.waitIdle());
  EXPECT_TRUE(rig.windows->frameClosing());
  const std::string last = rig.statusLines().back();
  EXPECT_EQ(last.rfind("字库更新已取消：第1台机器收到了", 0), 0u) << last;
  EXPECT_EQ(task->status(), QString::fromStdString(last));
  EXPECT_LT(task->machineBar(0)->value(), 100);
  EXPECT_EQ(task->machineBar(1)->value(), 0);
  machines->stop();
  EXPECT_TRUE(machines->events("frame", 2).empty());
  EXPECT_FALSE(std::filesystem::exists(saved(2)));
}

TEST_F(FontDownloadWindow, EndsWithItsMessageInTheWindow) {
  struct Case {
    const char* what;
    std::vector<std::string> sim;
    bool printIdle;
    std::vector<int32_t> ports;
    const char* says;
    bool firstDone;  // machine 1 took the whole library
  };
  const std::vector<Case> cases = {
      {"a print job runs", {}, false, {3, 4}, "设备打印中，请终止设备打印！", false},
      {"a head without a port", {}, true, {3, 0}, "串口占用！", false},
      {"a silent second machine", {"--silent=2"}, true, {3, 4}, "第2台机器没有应答第1个字符的字库数据，字库更新停止！", true},
  };
  rig.settings.ackTimeout = std::chrono::milliseconds(150);
  rig.settings.retries = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto machines = sim(c.sim);
    rig.heads(c.ports);
    rig.printIdle = c.printIdle;
    rig.ui.messages.clear();
    FontTaskWindow* task = send(0);
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.lastMessage(), c.says);
    EXPECT_EQ(task->status(), q(c.says));
    EXPECT_EQ(task->actionButton()->text(), q("关闭"));
    EXPECT_EQ(task->machineBar(0)->value(), c.firstDone ? 95 : 0);
    machines->stop();
    EXPECT_EQ(machines->events("frame", 1).size(), c.firstDone ? 95u : 0u);
    // The silent machine had the first record once (no resends here), and never answered.
    EXPECT_EQ(machines->events("frame", 2).size(), c.firstDone ? 1u : 0u);
    std::filesystem::remove(saved(1));
  }
}

}  // namespace
}  // namespace mq
