// One product, one print: the frames every machine receives, in whatever order the machines ask,
// and how every way a job ends leaves the machines and the job.
#include <algorithm>
#include <fstream>
#include <random>

#include "tests/print/JobHarness.h"

namespace mq {
namespace {

// Each machine's band of every print, taken from the dot buffer as the job prepares the print.
struct Bands : PrintJobObserver {
  PrintJob* job = nullptr;
  const CMarquillDoc* doc = nullptr;
  int machines = 0;
  std::vector<std::vector<std::string>> of;  // [print - 1][machine]
  void printPrepared(int32_t, const ElementList&) override {
    auto& p = of.emplace_back();
    for (int k = 0; k < machines; ++k) {
      const auto f = DataFrame(job->dots(), doc->options, doc->heads, *job->currentPrint(), k);
      p.emplace_back(f.begin(), f.end());
    }
  }
};

class BandOrder : public test::JobTest {
 protected:
  // `machines` heads, each band with a counter of its own so that every print differs in every band;
  // in round r the machines answer "X" and "N" (in one read) in the order `order(r)`, the first
  // round being the first two machines' acceptance of their parameters.
  void run(int machines, int rounds, const std::function<std::vector<int>(int)>& order) {
    doc().options.editWidthMm = 25;
    for (int k = 0; k < machines; ++k)
      add(test::counterElement(r(), 100 * k, 0, 999999, test::kAreaOrigin + 4, test::kAreaOrigin + 10 + 134 * k));
    makeJob(machines);
    Bands bands;
    bands.job = job.get();
    bands.doc = &doc();
    bands.machines = machines;
    job->addObserver(&bands);
    const std::size_t frame = dataFrameSize(*printGeometry(doc().options, LabelGeometry{}));
    job->start();
    // A machine is greeted once the one before it has answered its hello and the first machine its
    // parameters; the machines after the second accept theirs in turn.
    for (int k = 0; k < std::min(machines, 2); ++k) reply(k, "H");
    for (int k = 0; k < std::min(machines, 2); ++k) received(k, 18);  // hello and parameters
    for (int k : order(0))
      if (k < 2) reply(k, "U");
    for (int k = 2; k < machines; ++k) {
      reply(k, "H");
      received(k, 18);
      reply(k, "U");
    }
    for (int k = 0; k < machines; ++k) {
      const std::string first = received(k, frame + 4);
      ASSERT_EQ(first.size(), frame + 4) << "machine " << k;
      EXPECT_TRUE(first.substr(0, frame) == bands.of.at(0).at(static_cast<std::size_t>(k))) << "machine " << k;
      EXPECT_EQ(first.substr(frame), "$S1!");
    }
    for (int k = 0; k < machines; ++k) reply(k, "1");
    for (int round = 1; round <= rounds; ++round) {
      for (int k : order(round)) reply(k, "XN");
      for (int k = 0; k < machines; ++k) {
        const std::string got = received(k, frame);
        ASSERT_EQ(got.size(), frame) << "round " << round << ", machine " << k;
        ASSERT_TRUE(got == bands.of.at(static_cast<std::size_t>(round)).at(static_cast<std::size_t>(k)))
            << "round " << round << ", machine " << k << " was not sent its band of print " << round + 1;
      }
    }
    EXPECT_EQ(job->preparedCount(), rounds + 1);
    EXPECT_EQ(job->printsMade(), rounds);
    job->removeObserver(&bands);
  }
};

TEST_F(BandOrder, SecondMachineAlwaysAsksFirst) {
  run(2, 6, [](int) { return std::vector<int>{1, 0}; });
}

TEST_F(BandOrder, EightMachinesInRandomOrders) {
  std::mt19937 rng(19);
  run(8, 8, [&](int) {
    std::vector<int> o{0, 1, 2, 3, 4, 5, 6, 7};
    std::shuffle(o.begin(), o.end(), rng);
    return o;
  });
}

TEST_F(BandOrder, ResendIsTheBandLastSentNeverANewerOne) {
  add(test::counterElement(r(), 1, 0, 999999, test::kAreaOrigin + 4, test::kAreaOrigin + 10 + 134));
  makeJob(2);
  Bands bands;
  bands.job = job.get();
  bands.doc = &doc();
  bands.machines = 2;
  job->addObserver(&bands);
  job->start();
  bringUp(0);
  received(1, 0);
  bringUp(1);
  reply(0, "XN");  // print 2 is prepared; machine 2 holds print 1
  received(0, 15715);
  reply(1, "Z");
  const std::string again = received(1, 15715);
  ASSERT_EQ(bands.of.size(), 2u);
  EXPECT_TRUE(again == bands.of[0][1]);
  EXPECT_FALSE(bands.of[0][1] == bands.of[1][1]);
  reply(1, "XN");
  EXPECT_TRUE(received(1, 15715) == bands.of[1][1]);
  job->removeObserver(&bands);
}

// A machine told to stop may report products it printed before it read "$S0!": they count.
TEST_F(BandOrder, PrintsReportedWhileStoppingAreCounted) {
  add(test::counterElement(r(), 1, 0, 999999, test::kAreaOrigin + 4, test::kAreaOrigin + 10));
  makeJob(1);
  job->start();
  bringUp(0);
  reply(0, "XN");
  job->stop();
  EXPECT_TRUE(received(0, 0).ends_with("$S0!"));
  reply(0, "X");
  reply(0, "XS");
  EXPECT_EQ(job->countedBy(0), 3);
  EXPECT_TRUE(job->idle());
  // Counted without clearing the ending's words from the status list.
  ASSERT_FALSE(doc().statusLines.empty());
  EXPECT_EQ(gbkToUtf8Lossy(doc().statusLines.front()), "喷印停止");
}

// The exchange is ordered on the line: an "X" before a machine's "S" is a print made, the data it
// held when it answered "S" was not printed. A print no machine made, withdrawn from every machine
// that was sent it by its "S", is withdrawn; one that a machine may hold without having answered
// its stop, or that one head printed, stays unconfirmed.
TEST_F(BandOrder, APrintTheMachinesHeldAtTheirStopIsWithdrawn) {
  struct Withdrawn : PrintJobObserver {
    std::vector<std::pair<int32_t, int32_t>> ranges;
    void printsWithdrawn(int32_t first, int32_t last) override { ranges.emplace_back(first, last); }
  };
  struct Case {
    const char* name;
    int machines;
    std::vector<std::string> atStop;  // what each machine answers to "$S0!"; "" never answers
    int32_t made;                     // prints every machine confirmed
    std::vector<std::pair<int32_t, int32_t>> withdrawn;
  } cases[] = {
      {"the machine stops holding print 3", 1, {"S"}, 2, {{3, 3}}},
      {"it printed print 3 before it read the stop", 1, {"XS"}, 3, {}},
      {"it never answers its stop", 1, {""}, 2, {}},
      {"both heads stop holding print 3", 2, {"S", "S"}, 2, {{3, 3}}},
      {"one head printed its band of print 3", 2, {"XS", "S"}, 2, {}},
      {"one head is silent at its stop", 2, {"S", ""}, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job.reset();
    machines.clear();
    record = {};
    makeJob(c.machines);
    Withdrawn w;
    job->addObserver(&w);
    job->setStopWait(std::chrono::milliseconds(500));
    job->start();
    for (int k = 0; k < c.machines; ++k) bringUp(k);
    for (int round = 0; round < 2; ++round)
      for (int k = 0; k < c.machines; ++k) {
        reply(k, "XN");
        received(k, 0);
      }
    ASSERT_EQ(job->preparedCount(), 3);
    job->stop();
    for (int k = 0; k < c.machines; ++k) {
      EXPECT_TRUE(received(k, 4).ends_with("$S0!"));
      if (!c.atStop[static_cast<std::size_t>(k)].empty()) reply(k, c.atStop[static_cast<std::size_t>(k)]);
    }
    loop.advance(std::chrono::milliseconds(500));  // the stop wait, for a machine that never answers
    ASSERT_TRUE(job->idle());
    EXPECT_EQ(job->printsMade(), c.made);
    EXPECT_EQ(w.ranges, c.withdrawn);
    EXPECT_EQ(job->withdrawnCount(), c.withdrawn.empty() ? 0 : 1);
    job->removeObserver(&w);
  }
}

// --- every ending ---

enum class Drive { CountReached, DataEnds, Stop, LineLost, SilentMachine, WorkbookUnreadable };

struct EndCase {
  const char* name;
  Drive drive;
  int machines;
  JobEnd end;
  bool lastMachineSilent;  // it never answers "$S0!"
};

class JobEndings : public test::JobTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(JobEndings, EveryOpenMachineIsStoppedAndTheJobGoesIdle) {
  const EndCase& c = GetParam();
  const int last = c.machines - 1;
  if (c.drive == Drive::DataEnds) add(test::counterElement(r(), 1, 1, 2, test::kAreaOrigin + 4, test::kAreaOrigin + 10));
  if (c.drive == Drive::WorkbookUnreadable) {
    const auto path = dir / "not_a_workbook.xls";
    std::ofstream(path) << "this is no workbook";
    add(test::externalElement(r(), path.string(), "Sheet1", 1, 1, 5, test::kAreaOrigin + 4, test::kAreaOrigin + 10));
  }
  makeJob(c.machines);
  job->setPrintLimit(c.drive == Drive::CountReached || c.drive == Drive::SilentMachine ? 2 : 0);
  job->start();
  if (c.drive == Drive::WorkbookUnreadable) {
    for (int k = 0; k < c.machines; ++k) reply(k, "H"), reply(k, "U");
  } else if (c.drive == Drive::LineLost) {
    for (int k = 0; k < last; ++k) bringUp(k);
    for (int tick = 0; tick < 42 && !job->ending(); ++tick) loop.advance(std::chrono::milliseconds(100));
  } else {
    for (int k = 0; k < c.machines; ++k) bringUp(k);
    if (c.drive == Drive::Stop) job->stop();
    // Every machine prints and asks again in one read until the run ends.
    for (int round = 0; round < 4 && !job->ending(); ++round)
      for (int k = 0; k < c.machines; ++k) reply(k, "XN");
    for (int k = 0; k < c.machines; ++k) reply(k, "XN");  // the last band's print, and the request past it
  }
  ASSERT_TRUE(job->ending() || job->idle());
  for (int k = 0; k < c.machines; ++k) {
    const std::string got = received(k, 0);
    EXPECT_TRUE(got.size() >= 4 && got.substr(got.size() - 4) == "$S0!") << "machine " << k + 1;
    if (!(c.lastMachineSilent && k == last)) reply(k, "S");
  }
  loop.advance(std::chrono::milliseconds(3000));  // the stop wait, for a machine that never answers
  EXPECT_TRUE(job->idle());
  EXPECT_EQ(record.ends, std::vector<JobEnd>{c.end});
  for (int k = 0; k < c.machines; ++k) {
    EXPECT_FALSE(job->portOpen(k)) << "machine " << k + 1;
    EXPECT_EQ(job->stopAnswered(k), !(c.lastMachineSilent && k == last)) << "machine " << k + 1;
  }
  if (c.drive == Drive::CountReached || c.drive == Drive::DataEnds) {
    EXPECT_EQ(job->printsMade(), 2);
  }
  if (c.drive == Drive::WorkbookUnreadable) {
    EXPECT_EQ(job->preparedCount(), 0);
  }
  // The ports are free again: the next run opens them.
  record.ends.clear();
  job->start();
  EXPECT_FALSE(job->idle());
  EXPECT_TRUE(job->portOpen(0));
}

const EndCase kEndings[] = {
    {"CountReached1", Drive::CountReached, 1, JobEnd::Completed, false},
    {"CountReached2", Drive::CountReached, 2, JobEnd::Completed, false},
    {"DataEnds1", Drive::DataEnds, 1, JobEnd::Finished, false},
    {"DataEnds2", Drive::DataEnds, 2, JobEnd::Finished, false},
    {"Stop1", Drive::Stop, 1, JobEnd::Stopped, false},
    {"Stop2", Drive::Stop, 2, JobEnd::Stopped, false},
    {"LineLost1", Drive::LineLost, 1, JobEnd::CommunicationLost, true},
    {"LineLost2", Drive::LineLost, 2, JobEnd::CommunicationLost, true},
    {"SilentMachine1", Drive::SilentMachine, 1, JobEnd::Completed, true},
    {"SilentMachine2", Drive::SilentMachine, 2, JobEnd::Completed, true},
    {"WorkbookUnreadable1", Drive::WorkbookUnreadable, 1, JobEnd::WorkbookUnreadable, false},
    {"WorkbookUnreadable2", Drive::WorkbookUnreadable, 2, JobEnd::WorkbookUnreadable, false},
};
INSTANTIATE_TEST_SUITE_P(Table, JobEndings, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mq
