#pragma once
// A print job on pseudo-terminals: the test plays the machines on the far ends, the loop runs on a
// hand-driven clock so that timers move only when the test says.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Serial/PortMap.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PrintJob.h"
#include "app/Application.h"
#include "tests/support/Labels.h"
#include "tests/support/Pty.h"

namespace mq::test {

// Reads what arrives on the far end of `pty` until `count` bytes came or `timeoutMs` passed. A far
// end without a near end (the job closed its port) reads as silence, not as an error.
inline std::string receiveFrom(Pty& pty, std::size_t count, int timeoutMs) {
  std::string out;
  char buf[8192];
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{pty.master(), POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(pty.master(), buf, std::min(sizeof buf, count - out.size()));
      if (n > 0) {
        out.append(buf, static_cast<std::size_t>(n));
        continue;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return out;
}

// What the job showed and sent, in order.
struct JobRecord : PrintJobObserver {
  std::vector<std::string> statuses;  // UTF-8
  std::vector<std::string> lines;     // the status line, UTF-8
  std::vector<std::string> events;    // "k:hello", "k:params", "k:data", "k:start", "k:stop", "end:<how>" ...
  std::vector<JobEnd> ends;
  std::map<int, std::size_t> replied;  // bytes of answers the job read, by machine
  std::map<int, std::size_t> sent;     // bytes of frames the job handed to each machine's line
  std::vector<std::string> values;  // measured by instruments
  int hides = 0, shows = 0;
  void statusLineChanged(std::string_view t) override { lines.push_back(gbkToUtf8Lossy(t)); }
  void replyLogged(int k, std::string_view reply) override { replied[k] += reply.size(); }
  void frameSent(int k, FrameKind kind, std::span<const uint8_t> bytes) override {
    sent[k] += bytes.size();
    static const char* names[] = {"hello", "params", "data", "start", "stop", "other"};
    events.push_back(std::to_string(k) + ":" + names[static_cast<int>(kind)]);
  }
  void jobEnded(JobEnd how) override {
    ends.push_back(how);
    events.push_back(std::string("end:") + jobEndName(how));
  }
  void measured(int32_t, std::string_view v) override { values.emplace_back(v); }
  void visibilityRequested(bool show) override { (show ? shows : hides)++; }
};

class JobTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_job_" + std::to_string(::getpid()));
  RecordingUi ui;
  FixedClock clock{{2026, 3, 1, 8, 30, 0}};
  ManualClock time;
  PollEventLoop loop{time};
  DotBuffer dots;
  PortMap map;
  std::vector<std::unique_ptr<Pty>> machines;
  std::unique_ptr<Application> app;
  std::unique_ptr<PrintJob> job;
  JobRecord record;

  void SetUp() override {
    std::filesystem::create_directories(dir);
    app = std::make_unique<Application>(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
    app->initInstance({});
    map.setPattern("");
  }
  void TearDown() override {
    job.reset();
    std::filesystem::remove_all(dir);
  }
  CMarquillDoc& doc() { return app->document(); }
  Renderer& r() { return app->renderer(); }

  void add(std::unique_ptr<CText> e) { addElement(doc(), r(), std::move(e)); }
  // `count` machines on ports 1.. with one text element unless the test added its own.
  void makeJob(int count) {
    inboxes.clear();
    want.clear();
    takenBytes.clear();
    for (int k = 0; k < count; ++k) {
      machines.push_back(std::make_unique<Pty>());
      map.set(k + 1, machines.back()->path());
      doc().heads[static_cast<std::size_t>(k)].port = k + 1;
    }
    doc().options.headCount = count;
    if (doc().printList.empty()) add(textElement(r(), kKindText, "JOB", kAreaOrigin + 4, kAreaOrigin + 10, -40));
    job = std::make_unique<PrintJob>(loop, doc(), r(), dots, clock, ui, LabelGeometry{}, map);
    job->addObserver(&record);
    ASSERT_TRUE(job->printCommand());
  }
  Pty& m(int k) { return *machines[static_cast<std::size_t>(k)]; }
  // Runs the loop (on real time for the lines, without moving the job's clock) until `done`.
  bool pump(const std::function<bool()>& done) { return loop.runUntil(done, std::chrono::milliseconds(3000)); }
  void settle() { loop.runUntil([] { return false; }, std::chrono::milliseconds(30)); }
  // The machine answers, and the job handles the answer and what it posts in turn. Like a machine,
  // it has taken in what came on its line before it answers (kept for received()): an answer to
  // data it has not taken would be one given before the data arrived.
  // `early`: it prints on without waiting for that data (a product that came too soon).
  void reply(int k, const std::string& text, bool early = false) {
    // A machine prints the data it asked for once that is in: an "X" waits for the band its last
    // "N" asked for (the job may take a while to send it on a busy machine).
    if (want.size() < machines.size()) want.resize(machines.size(), 0);
    auto& asked = want[static_cast<std::size_t>(k)];
    if (state(k) != MachineState::Printing) asked = 0;  // asked in an earlier run, or answered by "$S0!"
    if (text.find('X') != std::string::npos && asked > 0 && !early) {
      pump([&] { return job->sentTo(k) >= asked || state(k) != MachineState::Printing; });
      asked = 0;
    }
    if (text.find('N') != std::string::npos && state(k) == MachineState::Printing) asked = job->sentTo(k) + 1;
    // Everything the job handed to the line is taken in before the machine answers (a frame can
    // still be on its way when the job has sent it).
    const std::size_t due = record.sent[k];
    pump([&] {
      char buf[8192];
      for (ssize_t n; (n = ::read(m(k).master(), buf, sizeof buf)) > 0;) {
        inbox(k).append(buf, static_cast<std::size_t>(n));
        taken(k) += static_cast<std::size_t>(n);
      }
      return early || taken(k) >= due || !job->portOpen(k);
    });
    // Handled once the job has read it (or no longer listens), and has run what that posted.
    const std::size_t before = record.replied[k];
    m(k).send(text);
    pump([&] { return record.replied[k] >= before + text.size() || !job->portOpen(k); });
    settle();
  }
  // What machine k received since the last call (waits for at least `atLeast` bytes).
  std::string received(int k, std::size_t atLeast = 1) {
    std::string got, more;
    got.swap(inbox(k));
    if (got.size() < atLeast) more = receiveFrom(m(k), atLeast - got.size(), 15000);
    more += receiveFrom(m(k), 1 << 22, 50);
    taken(k) += more.size();
    return got + more;
  }
  // Nothing arrives on machine k within `ms`.
  bool quiet(int k, int ms = 100) {
    if (!inbox(k).empty()) return false;
    const std::string got = receiveFrom(m(k), 1, ms);
    taken(k) += got.size();
    inbox(k) = got;
    return got.empty();
  }
  std::size_t& taken(int k) {
    if (takenBytes.size() < machines.size()) takenBytes.resize(machines.size(), 0);
    return takenBytes[static_cast<std::size_t>(k)];
  }
  std::vector<std::size_t> takenBytes;  // every byte machine k's far end has read
  std::string& inbox(int k) {
    if (inboxes.size() < machines.size()) inboxes.resize(machines.size());
    return inboxes[static_cast<std::size_t>(k)];
  }
  std::vector<std::string> inboxes;  // taken in by machine k, not yet looked at by the test
  std::vector<int32_t> want;         // the band machine k's last "N" asked for, until its next "X"
  MachineState state(int k) const { return job->machineState(k); }
  // Machine k answers hello, parameters and the start frame at once; what it received is dropped.
  void bringUp(int k) {
    reply(k, "H");
    reply(k, "U");
    reply(k, "1");
    received(k, 0);
    ASSERT_EQ(state(k), MachineState::Printing);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> t;
    for (auto& msg : ui.messages) t.push_back(gbkToUtf8Lossy(msg.text));
    return t;
  }
};

}  // namespace mq::test
