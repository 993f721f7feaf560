// "打印到文件": the file the save box names holds the bytes `marquill-cli print-file` writes for the
// same document; the refusals before the box, and a cancelled box.
#include <QPushButton>

#include <filesystem>

#include "tests/support/CliRun.h"
#include "tests/ui-print/Rig.h"

namespace mq {
namespace {

using test::q;
using test::runUntil;

TEST(PrintToFile, WritesWhatTheCommandLineWrites) {
  test::PrintRig rig;
  rig.add(test::textElement(rig.r(), kKindText, "文件 HDX", test::kAreaOrigin + 4, test::kAreaOrigin + 10, -40, "黑体"));
  rig.add(test::counterElement(rig.r(), 41, 0, 999999, test::kAreaOrigin + 200, test::kAreaOrigin + 20));
  // Two heads, head 1 mirrored; a width the print limits to 1040 mm.
  rig.doc().options.headCount = 2;
  rig.doc().heads[0].mirror = 1;
  rig.doc().options.editWidthMm = 1200;
  const std::string hd = rig.dir.file("label.hd");
  ASSERT_TRUE(rig.doc().saveFile(hd));
  const test::CliRun cli = test::cli("print-file " + hd + " -o " + rig.dir.file("cli.hdx"));
  ASSERT_EQ(cli.status, 0) << cli.out;

  const std::string out = rig.dir.file("program.hdx");
  rig.saveBox.answers.push_back(out);
  rig.commands->printToFile();
  EXPECT_EQ(rig.saveBox.filters, std::vector<std::string>{"文件类型(*.hdx)|*.hdx||"});
  ASSERT_TRUE(runUntil([&] { return rig.statusLines().size() == 2; }, 5000));
  EXPECT_EQ(rig.statusLines(), (std::vector<std::string>{"正在保存文件。。。", "文件保存完毕！"}));
  EXPECT_TRUE(rig.messages().empty());
  EXPECT_EQ(rig.doc().options.editWidthMm, 1040);

  const std::string bytes = test::readAll(out);
  EXPECT_EQ(bytes, test::readAll(rig.dir.file("cli.hdx")));
  const std::size_t columns = static_cast<std::size_t>(2 * 1040 * 96 / 25.4);
  ASSERT_EQ(bytes.size(), 16 * columns * 2);
  EXPECT_NE(bytes.substr(0, bytes.size() / 2).find_first_not_of('\0'), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() / 2).find_first_not_of('\0'), std::string::npos);
  // The document's own counter did not move; only the copies printed.
  EXPECT_EQ(rig.doc().printList[1]->counterValue, 41);
}

TEST(PrintToFile, RefusalsAndACancelledBox) {
  test::PrintRig rig;
  rig.commands->printToFile();
  EXPECT_EQ(rig.messages(), std::vector<std::string>{"没有数据可以打印"});
  EXPECT_TRUE(rig.saveBox.filters.empty());

  rig.ui.messages.clear();
  rig.oneHead(1);
  rig.doc().options.editWidthMm = 0;
  rig.commands->printToFile();
  EXPECT_EQ(rig.messages(), std::vector<std::string>{"没有数据可以喷印"});

  // While a job runs (a machine that never answers) nothing is written.
  rig.ui.messages.clear();
  rig.doc().options.editWidthMm = 65;
  test::SimProcess sim({"--silent"});
  rig.map.addList(sim.portsLine(), "simulator");
  rig.oneHead(sim.machine(1).port);
  rig.commands->print();
  QTest::mouseClick(test::control<QPushButton>(&rig.window(), q("开始打印")), Qt::LeftButton);
  ASSERT_FALSE(rig.job().idle());
  rig.commands->printToFile();
  EXPECT_EQ(rig.messages(), std::vector<std::string>{"设备打印中，请终止设备打印！"});
  rig.job().stop();
  ASSERT_TRUE(runUntil([&] { return rig.job().idle(); }, 5000));  // the stop wait for a silent machine

  // Cancelled: no file, and the status list starts afresh.
  rig.ui.messages.clear();
  rig.doc().statusLines.push_back("old");
  rig.commands->printToFile();
  ASSERT_TRUE(runUntil([&] { return rig.commands->available(PrintEntryPoints::Command::PrintToFile); }, 2000));
  EXPECT_TRUE(rig.statusLines().empty());
  EXPECT_TRUE(rig.messages().empty());
}

}  // namespace
}  // namespace mq
