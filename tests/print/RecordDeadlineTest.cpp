// A print's record answers off the job's loop: the print goes to the line only once it is
// recorded, and a record that does not answer within its deadline, or refuses, stops the line
// before the machine prints its previous data again. A late answer sends nothing.
#include <gtest/gtest.h>

#include <thread>

#include "tests/print/JobHarness.h"

namespace mq {
namespace {

using namespace std::chrono_literals;

// A record whose answers the test gives, from a thread of their own as the store's would come.
struct HeldRecord : PrintRecord {
  std::map<int32_t, Answer> asked;
  std::vector<std::string> settled;  // "N sent" or "N not made: why"
  bool runStarting(ElementList&, std::string&) override { return true; }
  void printGoing(int32_t number, const ElementList&, Answer answer) override { asked[number] = std::move(answer); }
  std::chrono::milliseconds deadline() const override { return 200ms; }
  void printSettled(int32_t number, bool sent, const std::string& why) override {
    settled.push_back(std::to_string(number) + (sent ? " sent" : " not made: " + why));
  }
  void answer(int32_t number, bool recorded, const std::string& why = {}) {
    std::thread([a = asked.at(number), recorded, why] { a(recorded, why); }).join();
  }
};

class RecordDeadline : public test::JobTest {
 protected:
  HeldRecord held;
  // The machine is printing print 1 and has asked for print 2, whose record is being written.
  void untilPrintTwoIsAsked() {
    makeJob(1);
    job->setRecord(&held);
    job->start();
    ASSERT_EQ(received(0, 3), "$H!");
    reply(0, "H");
    received(0, 15);
    reply(0, "U");
    // Nothing goes to the line before its record answers.
    ASSERT_EQ(held.asked.count(1), 1u);
    EXPECT_TRUE(quiet(0));
    held.answer(1, true);
    settle();
    const std::string first = received(0, 7859 + 4);
    ASSERT_EQ(first.substr(first.size() - 4), "$S1!");
    reply(0, "1");
    reply(0, "X");
    reply(0, "N");
    ASSERT_EQ(held.asked.count(2), 1u);
    EXPECT_TRUE(quiet(0));
  }
};

TEST_F(RecordDeadline, APrintGoesOutWhenRecordedAndTheLineStopsWhenItIsNotInTime) {
  struct Case {
    const char* name;
    std::function<void()> withPrintTwo;  // what happens while print 2 is recorded
    const char* settled;                                 // what the record hears of print 2
    JobEnd how;
  } cases[] = {
      {"answered in time",
       [this] {
         loop.advance(150ms);
         held.answer(2, true);
       },
       "2 sent", JobEnd::Stopped},
      {"no answer within the deadline", [this] { loop.advance(200ms); },
       "2 not made: the job store did not record print 2 within 200 ms", JobEnd::RecordFailed},
      {"refused", [this] { held.answer(2, false, "disk full"); }, "2 not made: disk full",
       JobEnd::RecordFailed},
      {"stopped meanwhile", [this] { job->stop(); },
       "2 not made: ", JobEnd::Stopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machines.clear();
    held = HeldRecord{};
    record = test::JobRecord{};
    untilPrintTwoIsAsked();
    c.withPrintTwo();
    settle();
    const bool sent = std::string(c.settled) == "2 sent";
    const std::string got = received(0, sent ? 7859 : 4);
    if (sent) {
      EXPECT_EQ(got.size(), 7859u);
      EXPECT_EQ(got.substr(0, 2), "$N");
      job->stop();
      EXPECT_EQ(received(0, 4), "$S0!");
    } else {
      // Stopped at once: no data, and the machine is told before its next product.
      EXPECT_EQ(got, "$S0!");
    }
    // An answer that comes after all that sends nothing and changes nothing.
    if (!sent) held.answer(2, true);
    settle();
    EXPECT_TRUE(quiet(0));
    reply(0, "S");
    EXPECT_TRUE(job->idle());
    EXPECT_EQ(held.settled, (std::vector<std::string>{"1 sent", c.settled}));
    EXPECT_EQ(job->preparedCount(), sent ? 2 : 1);
    EXPECT_EQ(record.ends, std::vector<JobEnd>{c.how});
    EXPECT_EQ(loop.activeTimers(), 0u);
    job.reset();
  }
}

// The data of print 2 is late (its record has not answered): an "X" that comes before it has
// left is print 1 again, said at once; once it has left, the next "X" is print 2. A machine that
// prints its old data twice in a row stops the job: the line runs faster than the data.
TEST_F(RecordDeadline, AnXBeforeTheNextDataLeftIsARepeatAndTwoInARowStopTheLine) {
  struct Repeats : PrintJobObserver {
    std::vector<std::string> seen;
    void printRepeated(int machine, int32_t repeated, int32_t due) override {
      seen.push_back(std::to_string(machine) + ":" + std::to_string(repeated) + "<" + std::to_string(due));
    }
  } repeats;
  untilPrintTwoIsAsked();
  job->addObserver(&repeats);
  reply(0, "X", true);  // print 1 again: print 2 is not even sent
  EXPECT_EQ(repeats.seen, std::vector<std::string>{"0:1<2"});
  EXPECT_EQ(record.lines.back(), "第1台机器又喷印了第1次的数据：第2次的数据没有及时到达");
  EXPECT_EQ(job->printsMade(), 1);
  held.answer(2, true);
  settle();
  EXPECT_EQ(received(0, 7859).size(), 7859u);
  reply(0, "XN");  // print 2, its data in
  EXPECT_EQ(job->printsMade(), 2);
  EXPECT_EQ(repeats.seen.size(), 1u);
  // Print 3's record is late too, twice: the line stops with the speed the data can serve.
  ASSERT_EQ(held.asked.count(3), 1u);
  reply(0, "X", true);
  EXPECT_FALSE(job->ending());
  reply(0, "X", true);
  EXPECT_EQ(repeats.seen, (std::vector<std::string>{"0:1<2", "0:2<3", "0:2<3"}));
  EXPECT_TRUE(job->ending());
  EXPECT_EQ(received(0, 4), "$S0!");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].rfind("生产线比数据快：第1台机器连续两次在新数据到达之前喷印了上一条数据，喷印已停止。", 0), 0u)
      << messages()[0];
  reply(0, "S");
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::LineTooFast});
  EXPECT_EQ(job->printsMade(), 2);
  EXPECT_EQ(job->countedBy(0), 5);  // the machine's "X", repeats too
  job->removeObserver(&repeats);
}

}  // namespace
}  // namespace mq
