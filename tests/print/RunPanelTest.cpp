// The run panel over a job on pseudo-terminals: the quantity ends the run by plan, the confirmed
// count follows the products every machine made, a pulled line shows as lost with its head and
// port named in the banner.
#include "platform/Message.h"
#include "print/RunPanel.h"

#include "tests/print/JobHarness.h"

namespace mq {
namespace {

using test::JobTest;
using Head = RunPanel::Head;
using State = RunPanel::HeadState;

std::string text(const std::string& g) { return gbkToUtf8Lossy(g); }

TEST_F(JobTest, RunPanelStopsAfterTheQuantityWithTheCountEveryMachineConfirmed) {
  makeJob(2);
  doc().heads[1].port = 2;
  RunPanel panel(*job, doc());
  panel.setQuantity(3);
  EXPECT_EQ(panel.heads(), (std::vector<Head>{{0, 1, State::Idle}, {1, 2, State::Idle}}));
  job->start();
  EXPECT_EQ(panel.heads()[0].state, State::Connecting);
  bringUp(0);
  bringUp(1);
  EXPECT_EQ(text(RunPanel::headText(panel.heads()[1])), "第2台机器（串口2）：喷印中");
  // Machine 1 confirms each print before machine 2: the count waits for the slower one.
  reply(0, "XN");
  EXPECT_EQ(panel.confirmed(), 0);
  reply(1, "XN");
  EXPECT_EQ(panel.confirmed(), 1);
  // Prints 2 and 3 made, and each machine asks past the last one.
  for (int round = 0; round < 2; ++round)
    for (int k = 0; k < 2; ++k) reply(k, "XN");
  ASSERT_TRUE(job->ending());
  for (int k = 0; k < 2; ++k) {
    const std::string got = received(k, 0);
    EXPECT_TRUE(got.size() >= 4 && got.substr(got.size() - 4) == "$S0!") << "machine " << k + 1;
    reply(k, "S");
  }
  ASSERT_TRUE(pump([&] { return job->idle(); }));
  EXPECT_EQ(job->preparedCount(), 3);
  EXPECT_EQ(panel.confirmed(), 3);
  EXPECT_EQ(job->countedBy(0), 3);
  EXPECT_EQ(job->countedBy(1), 3);
  EXPECT_EQ(text(panel.banner()), "已喷印3个，喷印结束");
  EXPECT_FALSE(panel.alarm());
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::Completed});

  // No limit again: the next run goes on until it is stopped.
  panel.setQuantity(0);
  job->start();
  bringUp(0);
  bringUp(1);
  for (int round = 0; round < 5; ++round)
    for (int k = 0; k < 2; ++k) reply(k, "XN");
  EXPECT_FALSE(job->ending());
  EXPECT_TRUE(panel.banner().empty());
  job->stop();
}

TEST_F(JobTest, RunPanelNamesTheHeadAndPortOfALineThatWentAway) {
  makeJob(2);
  doc().heads[1].port = 2;
  RunPanel panel(*job, doc());
  int changes = 0;
  panel.onChange = [&] { ++changes; };
  job->start();
  bringUp(0);
  received(1, 0);
  bringUp(1);
  m(1).closeMaster();  // the adapter is pulled out
  ASSERT_TRUE(pump([&] { return job->ending(); }));
  EXPECT_GT(changes, 0);
  EXPECT_EQ(text(panel.banner()), "第2台机器（串口2）断开连接");
  EXPECT_TRUE(panel.alarm());
  // The general box's words add nothing to the banner.
  EXPECT_FALSE(panel.message(gbk("设备断开连接，停止喷印")));
  {
    LanguageScope english(Language::en);  // nor do they in English
    EXPECT_FALSE(panel.message(utf8ToGbkLossy(say(Msg::JobDisconnected))));
  }
  EXPECT_EQ(panel.heads()[1].state, State::Lost);
  reply(0, "S");
  ASSERT_TRUE(job->idle());
  // Stopped by plan or not, machine 1 is idle and machine 2 stays lost until a run opens it again.
  EXPECT_EQ(panel.heads()[0].state, State::Idle);
  EXPECT_EQ(panel.heads()[1].state, State::Lost);
  EXPECT_EQ(text(panel.banner()), "第2台机器（串口2）断开连接");
}

TEST_F(JobTest, RunPanelSaysWhichHeadNeverAnswered) {
  makeJob(2);
  doc().heads[1].port = 2;
  RunPanel panel(*job, doc());
  job->start();
  bringUp(0);
  for (int tick = 0; tick < 42 && !job->ending(); ++tick) loop.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(job->ending());
  EXPECT_EQ(text(panel.banner()), "第2台机器（串口2）没有应答，通讯中断，请检查机器");
  EXPECT_EQ(panel.heads()[1].state, State::Silent);
  job->stop();
}

}  // namespace
}  // namespace mq
