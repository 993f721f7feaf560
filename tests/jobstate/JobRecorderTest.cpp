// The recorder's steps on a temporary SQLite store, without a job: a run is recorded print by
// print, its end lists what was sent and never confirmed, and the next run of the label goes on
// from its last print sent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Clock.h"
#include "platform/Ui.h"
#include "render/Renderer.h"
#include "store/JobRecorder.h"
#include "store/JobState.h"
#include "store/JobStore.h"
#include "tests/support/Labels.h"

namespace mq {
namespace {

namespace fs = std::filesystem;

class JobRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir);
    std::string error;
    store = JobStore::open("sqlite:" + (dir / "jobs.db").string(), StoreAccess::Create, &error);
    ASSERT_TRUE(store) << error;
  }
  void TearDown() override {
    store.reset();
    fs::remove_all(dir);
  }
  ElementList label(int32_t value) {
    ElementList list;
    list.push_back(test::counterElement(r, value, 1, 999999, 10, 40));
    return list;
  }

  fs::path dir = fs::temp_directory_path() / ("mq_recorder_" + std::to_string(::getpid()));
  std::unique_ptr<JobStore> store;
  FixedClock clock{{2026, 3, 1, 8, 30, 0}};
  SilentUi ui;
  Renderer r{ui};
  const std::string key = "/labels/lot.hd";
};

TEST_F(JobRecorderTest, TheNextRunGoesOnFromTheLastPrintSentAndCountsTheUnconfirmed) {
  {
    JobRecorder first(*store, clock, "st1");
    ASSERT_TRUE(first.begin(key, advancingState(label(1)))) << first.error();
    EXPECT_TRUE(first.run().resume.empty());  // the label's first run starts from the document
    ASSERT_TRUE(first.sent(1, label(2))) << first.error();
    ASSERT_TRUE(first.sent(2, label(3))) << first.error();
    ASSERT_TRUE(first.printed(1, 1)) << first.error();
    ASSERT_TRUE(first.end("completed")) << first.error();
    EXPECT_EQ(first.uncertain().size(), 1u);  // print 2 went out and was never confirmed
    EXPECT_TRUE(first.failure().empty());
  }
  JobRecorder next(*store, clock, "st1");
  ASSERT_TRUE(next.begin(key, advancingState(label(1)))) << next.error();
  EXPECT_EQ(next.run().uncertainBefore, 1);
  ElementList goesOn = label(1);
  ASSERT_TRUE(applyAdvancingState(next.run().start, goesOn)) << next.run().start;
  EXPECT_EQ(goesOn.front()->counterValue, 3);
  EXPECT_TRUE(next.end("completed"));
}

TEST_F(JobRecorderTest, ASecondRecorderOfTheLabelIsRefusedWhileTheFirstRuns) {
  JobRecorder first(*store, clock, "st1"), second(*store, clock, "st2");
  ASSERT_TRUE(first.begin(key, advancingState(label(1)))) << first.error();
  EXPECT_FALSE(second.begin(key, advancingState(label(1))));
  EXPECT_EQ(second.refusal(), JobRecorder::Refusal::Held);
  EXPECT_EQ(second.run().heldBy, "st1");
  ASSERT_TRUE(first.end("completed"));
  EXPECT_TRUE(second.begin(key, advancingState(label(1)))) << second.error();
  EXPECT_TRUE(second.end("completed"));
}

}  // namespace
}  // namespace mq
