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

}  // namespace
}  // namespace mq
