// The print window keeps its job store open from run to run: when the PostgreSQL server restarts
// in between, the next run opens the connection again instead of being refused until the program
// restarts.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include <set>

#include "store/JobStore.h"
#include "tests/support/PrivatePostgres.h"
#include "tests/ui-print/Rig.h"

namespace mq {
namespace {

using test::control;
using test::press;
using test::q;
using test::runUntil;
using test::SimProcess;

TEST(RecordedJobWindow, ARunAfterThePostgresqlServerRestartedIsRecordedOnAConnectionOpenedAgain) {
  if (!test::PrivatePostgres::missing().empty()) GTEST_SKIP() << test::PrivatePostgres::missing();
  test::PrivatePostgres server;
  ASSERT_TRUE(server.ok()) << "the private PostgreSQL did not start; see " << server.log();
  const std::string url = server.newDatabase("window");
  ASSERT_TRUE(JobStore::open(url, StoreAccess::Create, nullptr)) << "a store the settings name is made beforehand";
  test::PrintRig rig;
  rig.recordIn(url, rig.dir.file("label.hd"));
  SimProcess sim({"--trigger-ms", "100"});
  rig.map.addList(sim.portsLine(), "simulator");
  rig.oneHead(sim.machine(1).port);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "before the restart" : "after the restart");
    if (run == 1) {
      ASSERT_TRUE(server.stop());
      ASSERT_TRUE(server.start());
    }
    rig.ui.messages.clear();
    rig.commands->print();
    press(control<QPushButton>(&rig.window(), q("开始打印")));
    ASSERT_TRUE(runUntil([&] { return rig.job().printsMade() >= 2; }, 8000)) << testing::PrintToString(rig.messages());
    rig.commands->print();
    press(control<QPushButton>(&rig.window(), q("停止")));
    ASSERT_TRUE(runUntil([&] { return rig.window().startButton()->isEnabled(); }, 5000));
    for (const auto& m : rig.messages()) EXPECT_EQ(m.find("作业存储"), std::string::npos) << m;
    if (auto* offer = rig.window().keepOffer()) offer->close();
  }
  // Both runs are in the record.
  std::string error;
  auto store = JobStore::open(url, &error);
  ASSERT_TRUE(store) << error;
  const auto rows = store->report({});
  ASSERT_TRUE(rows) << store->error();
  std::set<int64_t> runs;
  for (const auto& row : *rows) runs.insert(row.run);
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_EQ(sim.stop(), 0);
}

}  // namespace
}  // namespace mq
