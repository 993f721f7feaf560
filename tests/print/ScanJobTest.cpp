// A print job with a scanner behind its head, the test playing both on pseudo-terminals: what the
// job shows of the reads, the failures kept in the output pane's list, and a scanner whose line
// goes away stopping the job.
#include <gtest/gtest.h>

#include "print/RunPanel.h"
#include "tests/print/JobHarness.h"

namespace mq {
namespace {

class ScanJob : public test::JobTest {
 protected:
  test::Pty scanner;
  void SetUp() override {
    JobTest::SetUp();
    test::addBarcode(doc().printList, r(), 41, 999999, test::kAreaOrigin + 20, test::kAreaOrigin + 10);
    for (auto& e : doc().printList) doc().displayList.push_back(CText::clone(*e, r()));
    map.set(5, scanner.path());
    makeJob(1);
    ScannerSettings s;
    s[0].port = "5";
    s[0].stopAfter = 2;
    job->setScanners(s);
    job->start();
    bringUp(0);
    ASSERT_TRUE(job->scannerOpen(0));
  }
  // The scanner reads a product; the job has matched it when this returns.
  void read(const std::string& line, int judged) {
    scanner.send(line + "\r\n");
    ASSERT_TRUE(pump([&] { return job->scanner(0)->judged() >= judged || job->idle(); }));
  }
  bool listed(const std::string& utf8) const {
    for (const auto& l : app->document().statusLines)
      if (gbkToUtf8Lossy(l) == utf8) return true;
    return false;
  }
};

TEST_F(ScanJob, TheWindowShowsTheReadsAndTheOutputPaneKeepsEachFailure) {
  RunPanel panel(*job, doc());
  reply(0, "X");
  read("NOREAD", 1);
  reply(0, "N");
  reply(0, "X");
  read("]C0LOT000042", 2);
  reply(0, "N");
  // The count cleared the status list; the failure stays listed.
  const std::string failure = "第1台扫描器：第1个产品没有读到条码（NOREAD），应为 LOT000041";
  EXPECT_TRUE(listed(failure));
  EXPECT_EQ(job->scanFailureLog().size(), 1u);
  ASSERT_EQ(panel.scannerLines().size(), 1u);
  EXPECT_EQ(gbkToUtf8Lossy(panel.scannerLines()[0]), "第1台扫描器：最后读到 LOT000042　已校验1　不符0　未读到1　读取率50.0%");
  EXPECT_EQ(job->scansVerified(), 1);
  EXPECT_EQ(job->scansNotRead(), 1);
  EXPECT_FALSE(job->idle());
  job->stop();
  // Stop clears the list too; the run's failures stay for the operator to read.
  EXPECT_TRUE(listed(failure));
}

TEST_F(ScanJob, AScannerWhoseLineGoesAwayStopsTheJob) {
  reply(0, "X");
  read("LOT000041", 1);
  scanner.closeMaster();
  ASSERT_TRUE(pump([&] { return !record.ends.empty() || job->ending(); }));
  EXPECT_EQ(messages(), std::vector<std::string>{"扫描器断开连接，停止喷印"});
  EXPECT_TRUE(listed("第1台扫描器：串口已经拔出，停止喷印"));
  EXPECT_NE(std::find(record.events.begin(), record.events.end(), "0:stop"), record.events.end());
}

}  // namespace
}  // namespace mq
