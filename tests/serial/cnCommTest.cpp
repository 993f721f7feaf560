// cnComm on real pseudo-terminals: the port opens the slave side by its path through a port
// map, the test plays the machine on the master side.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <dirent.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Serial/Ports.h"
#include "platform/Files.h"
#include "Serial/cnComm.h"
#include "tests/serial/PortHarness.h"
#include "tests/support/Pty.h"

namespace mq {
namespace {

using namespace std::chrono_literals;

int threadCount() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/task");
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') ++n;
  ::closedir(d);
  return n;
}

using test::frame;

struct PortTest : test::PortHarness {
  test::Pty pty;
  PortTest() { mapTo(pty.path()); }
};

TEST_F(PortTest, PortsThatNameNoSerialDeviceFailToOpenAndLeaveNoThread) {
  const std::string file = (std::filesystem::temp_directory_path() / "marquill-not-a-port").string();
  std::ofstream(file) << "x";
  PortMap m;
  m.setPattern("");
  m.set(1, "/dev/marquill-no-such-port");
  m.set(2, "/dev/null");  // a character device, but no terminal
  m.set(3, file);
  const int before = threadCount();
  struct Case {
    int32_t port;
    int error;
  } cases[] = {{1, ENOENT}, {2, ENOTTY}, {3, ENOTTY}, {4, ENOENT}, {0, ENOENT}, {-1, ENOENT}, {1025, ENOENT}};
  for (const auto& c : cases) {
    cnComm p;
    p.SetPort(c.port, m);
    EXPECT_FALSE(p.Open()) << c.port;
    EXPECT_EQ(p.LastOpenError(), c.error) << c.port;
    EXPECT_FALSE(p.IsOpen());
    EXPECT_FALSE(p.HasMonitor());
    EXPECT_EQ(threadCount(), before) << c.port;
    EXPECT_FALSE(p.SetupPort());
    EXPECT_FALSE(p.SetState(9600, 8, NOPARITY, ONESTOPBIT));
    char b[4];
    EXPECT_EQ(p.Read(b, 4, 0), 0u);
    p.Write("abc", 3);  // nothing, and nothing reported
  }
  std::filesystem::remove(file);
}

TEST_F(PortTest, CloseTwiceAndReopen) {
  const int before = threadCount();
  EXPECT_FALSE(port.Close());  // never opened
  ASSERT_TRUE(open());
  EXPECT_TRUE(port.HasMonitor());
  EXPECT_EQ(threadCount(), before + 1);
  EXPECT_TRUE(port.Close());
  EXPECT_FALSE(port.Close());
  EXPECT_FALSE(port.HasMonitor());
  EXPECT_EQ(threadCount(), before);
  ASSERT_TRUE(open());  // the owner's retry: close, open again
  ASSERT_TRUE(port.Open());  // and Open on an open port closes it first
  EXPECT_EQ(threadCount(), before + 1);
  pty.send("x");
  EXPECT_TRUE(waitFor(MSG_COM_RECEIVE, 1));
}

TEST_F(PortTest, AFrameWrittenJustBeforeCloseReachesTheFarEnd) {
  // The stop frame a job writes as it closes its lines: a pseudo-terminal reports its unread
  // bytes as sent, so nothing may be thrown away at close.
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(open()) << i;
    port.Write("$S0!", 4);
    ASSERT_TRUE(port.Close());
    ASSERT_EQ(pty.receive(4, 500), "$S0!") << i;
  }
}

TEST_F(PortTest, ReadWithNothingQueuedReturnsAtOnce) {
  ASSERT_TRUE(open());
  char b[16];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.Read(b, sizeof b, 5000), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);  // far below the 5 s time-out
}

TEST_F(PortTest, AShortReadLeavesTheRestQueuedWithoutANewNotification) {
  ASSERT_TRUE(open());
  pty.send("ABCDE");
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 1));
  char b[8] = {};
  ASSERT_EQ(port.Read(b, 3, 20), 3u);
  EXPECT_EQ(std::string(b, 3), "ABC");
  settle();
  EXPECT_EQ(count(MSG_COM_RECEIVE), 1u);  // two bytes still queued, but nothing new arrived
  pty.send("F");
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 2));
  EXPECT_EQ(readAll(), "DEF");
}

TEST_F(PortTest, EveryArrivalNotifiesOnceWithThePortNumber) {
  ASSERT_TRUE(open());
  for (int i = 0; i < 20; ++i) {
    std::string reply = "H" + std::to_string(i);
    pty.send(reply);
    ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, i + 1u)) << i;
    EXPECT_EQ(readAll(), reply);
  }
  settle();
  EXPECT_EQ(count(MSG_COM_RECEIVE), 20u);
  for (const auto& m : messages) {
    EXPECT_EQ(m.wParam, kPort);
    if (m.message == MSG_COM_RECEIVE) {
      EXPECT_EQ(m.lParam, 0);
    }
  }
}

TEST_F(PortTest, TheThresholdHoldsBackNotificationsUntilEnoughIsQueued) {
  ASSERT_TRUE(open());
  port.SetNotifyThreshold(4);
  pty.send("ab");
  settle();
  EXPECT_EQ(count(MSG_COM_RECEIVE), 0u);
  pty.send("cd");
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 1));
  EXPECT_EQ(readAll(), "abcd");
}

TEST_F(PortTest, NothingArrivesAfterClose) {
  ASSERT_TRUE(open());
  pty.send("late");
  std::this_thread::sleep_for(100ms);  // the monitor has posted; the loop has not run it yet
  port.Close();
  pty.send("later");
  settle();
  EXPECT_TRUE(messages.empty());
}

TEST_F(PortTest, NothingArrivesAfterTheOwnerIsGone) {
  auto own = std::make_unique<ComOwner>(loop, [this](const ComMessage& m) { messages.push_back(m); });
  port.SetOwner(own.get());
  ASSERT_TRUE(open());
  pty.send("x");
  std::this_thread::sleep_for(100ms);
  own.reset();
  pty.send("y");
  settle();
  EXPECT_TRUE(messages.empty());
}

TEST_F(PortTest, A16KiBFrameCrossesWholeAndInOrderBothWays) {
  ASSERT_TRUE(open());
  const std::string out = frame(16 * 1024);
  port.Write(out.data(), static_cast<uint32_t>(out.size()));
  // The caller's buffer may go at once: the port has its own copy of what is still to send.
  std::string copy = out;
  port.Write(copy.data(), 100);
  std::fill(copy.begin(), copy.end(), '!');
  EXPECT_EQ(pty.receive(out.size() + 100), out + out.substr(0, 100));

  const std::string in = frame(16 * 1024 + 5);
  std::thread machine([&] { pty.send(in); });
  std::string got = readUntil(in.size());
  machine.join();
  EXPECT_EQ(got.size(), in.size());
  EXPECT_TRUE(got == in);
  EXPECT_TRUE(std::all_of(messages.begin(), messages.end(), [](const ComMessage& m) { return m.wParam == kPort; }));
}

// An answer is stamped with the output that had left when it arrived: before a frame the far end
// has not taken yet has left, the stamp is short of it; once it has, the stamp reaches it.
TEST_F(PortTest, AnAnswerKnowsWhetherItCameBeforeTheFrameHadLeft) {
  ASSERT_TRUE(open());
  const std::string out = frame(512 * 1024);  // more than the terminal holds while the far end does not read
  port.Write(out.data(), static_cast<uint32_t>(out.size()));
  const uint64_t end = port.Written();
  EXPECT_EQ(end, out.size());
  pty.send("XN");
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 1));
  char b[8];
  ASSERT_EQ(port.Read(b, sizeof b, 20), 2u);
  EXPECT_LT(port.SentWhenArrived(0), end);
  EXPECT_LT(port.SentWhenArrived(1), end);
  EXPECT_TRUE(pty.receive(out.size()) == out);
  ASSERT_TRUE(waitFor(MSG_COM_TXEMPTY, 1));
  pty.send("X");
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 2));
  ASSERT_EQ(port.Read(b, sizeof b, 20), 1u);
  EXPECT_EQ(port.SentWhenArrived(0), end);
}

TEST_F(PortTest, TheLineIsRawInBothDirections) {
  ASSERT_TRUE(open());
  const std::string special = "\r\n\x03\x04\x11\x13\x1a\x7f\xff";
  pty.send(special);
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 1));
  EXPECT_EQ(readAll(), special);  // no CR translation, no signals, no flow control
  EXPECT_EQ(pty.receive(1, 100), "");  // and no echo
  port.Write(special.data(), static_cast<uint32_t>(special.size()));
  EXPECT_EQ(pty.receive(special.size()), special);  // no LF to CR LF on the way out
}

TEST_F(PortTest, TransmitEmptyFollowsAWrite) {
  ASSERT_TRUE(open());
  port.Write("$H!", 3);
  EXPECT_TRUE(waitFor(MSG_COM_TXEMPTY, 1));
  EXPECT_EQ(pty.receive(3), "$H!");
}

TEST_F(PortTest, LineSettingsAreTakenAndReadBack) {
  ASSERT_TRUE(port.Open());
  expectLineSettings({
      {115200, 8, NOPARITY, ONESTOPBIT, true}, {9600, 8, NOPARITY, ONESTOPBIT, true},
      {921600, 8, NOPARITY, TWOSTOPBITS, true}, {1200, 8, NOPARITY, ONESTOPBIT, true},
      // a pseudo-terminal has 8 bits without parity only: the driver's refusal is a failure
      {9600, 7, EVENPARITY, ONESTOPBIT, false}, {19200, 8, ODDPARITY, ONESTOPBIT, false},
      {12345, 8, NOPARITY, ONESTOPBIT, false},
      {9600, 9, NOPARITY, ONESTOPBIT, false},   {9600, 8, 5, ONESTOPBIT, false},
      {9600, 8, NOPARITY, 3, false},            {9600, 8, NOPARITY, ONE5STOPBITS, false},
  });
}

TEST_F(PortTest, SetupDiscardsWhatWasQueued) {
  ASSERT_TRUE(port.Open());
  pty.send("stale");
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 1));
  ASSERT_TRUE(port.SetupPort());
  char b[8];
  EXPECT_EQ(port.Read(b, sizeof b, 20), 0u);
}

// The lock file the serial tools look for while a pseudo-terminal is held ("" when the lock
// folder cannot be written, as for users who may not).
std::string lockFileOf(const test::Pty& pty) {
  if (::access("/run/lock", W_OK) != 0) return {};
  std::string name = pty.path().substr(5);  // pts/N
  std::replace(name.begin(), name.end(), '/', '_');
  return "/run/lock/LCK.." + name;
}

TEST_F(PortTest, ThePortIsHeldAgainstEveryoneElse) {
  const std::string lockFile = lockFileOf(pty);
  if (!lockFile.empty()) std::ofstream(lockFile) << "  99999999\n";  // left by a process long gone
  ASSERT_TRUE(open());
  cnComm second;
  second.SetPort(kPort, map);
  EXPECT_FALSE(second.Open());
  EXPECT_EQ(second.LastOpenError(), EBUSY);
  EXPECT_EQ(second.LastOpenErrorText(), pty.path() + ": in use by another program");
  EXPECT_FALSE(second.HasMonitor());
  // Nobody else gets in either, not even with administrator rights: the lock holds. The
  // pseudo-terminal is not put in exclusive mode, which would outlive us if we were killed.
  int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    int exclusive = 1;
    EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    ::close(fd);
  } else {
    EXPECT_EQ(errno, EBUSY);
  }
  // Serial tools see our own lock file in place of the stale one.
  char mine[16];
  std::snprintf(mine, sizeof mine, "%10d\n", static_cast<int>(::getpid()));
  if (!lockFile.empty()) EXPECT_EQ(readFile(lockFile, 64), std::string(mine));
  port.Close();
  if (!lockFile.empty()) EXPECT_FALSE(std::filesystem::exists(lockFile));
  EXPECT_TRUE(second.Open());
  EXPECT_EQ(second.LastOpenErrorText(), "");
}

TEST_F(PortTest, OnlyAProgramThatTakesThePortKeepsUsOut) {
  // Merely having the device open, as a bridge serving a pseudo-terminal or a sniffer does, is
  // not holding it: the port opens, and the listing names who else has it open. Nor is the
  // exclusive mode of a pseudo-terminal alone, which outlives the program that set it as long
  // as the other end is open: only a lock says the line is held.
  enum Hold { Plain, Exclusive, Locked, LockFile };
  const struct Case {
    Hold hold;
    bool opens;
  } cases[] = {{Plain, true}, {Exclusive, true}, {Locked, false}, {LockFile, false}};
  const std::string lockFile = lockFileOf(pty);
  for (const auto& c : cases) {
    if (c.hold == LockFile && lockFile.empty()) continue;
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t child = ::fork();
    if (child == 0) {  // the other program: takes the port, holds it until told, gives it up
      int fd = -1;
      char ok = 'y';
      if (c.hold == LockFile) {
        FILE* f = std::fopen(lockFile.c_str(), "w");
        ok = f && std::fprintf(f, "%10d\n", static_cast<int>(::getpid())) > 0 ? 'y' : 'n';
        if (f) std::fclose(f);
      } else {
        fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (c.hold == Exclusive) ::ioctl(fd, TIOCEXCL);
        if (c.hold == Locked) ::flock(fd, LOCK_EX);
        ok = fd >= 0 ? 'y' : 'n';
      }
      [[maybe_unused]] ssize_t w = ::write(ready[1], &ok, 1);
      [[maybe_unused]] ssize_t r = ::read(done[0], &ok, 1);
      if (fd >= 0) ::ioctl(fd, TIOCNXCL);
      if (c.hold == LockFile) ::unlink(lockFile.c_str());
      ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    auto listed = listPorts(map, kPort, kPort);
    ASSERT_EQ(listed.size(), 1u) << c.hold;
    EXPECT_EQ(listed[0].state, c.opens ? PortState::Free : PortState::InUse) << c.hold;
    const std::string holder = "(pid " + std::to_string(child) + ")";
    const bool named = std::any_of(listed[0].openIn.begin(), listed[0].openIn.end(),
                                   [&](const std::string& p) { return p.find(holder) != std::string::npos; });
    EXPECT_EQ(named, c.hold != LockFile) << c.hold;
    EXPECT_EQ(port.Open(), c.opens) << c.hold;
    if (!c.opens) EXPECT_EQ(port.LastOpenError(), EBUSY) << c.hold;
    port.Close();
    ASSERT_EQ(::write(done[1], "x", 1), 1);
    ::waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
    EXPECT_TRUE(port.Open()) << c.hold;
    port.Close();
  }
}

TEST_F(PortTest, TheFarEndVanishingIsReportedOnce) {
  ASSERT_TRUE(open());
  pty.closeMaster();
  ASSERT_TRUE(waitFor(MSG_COM_REMOVED, 1));
  port.Write("$S0!", 4);  // silently nothing
  char b[4];
  EXPECT_EQ(port.Read(b, 4, 20), 0u);
  settle();
  EXPECT_EQ(count(MSG_COM_REMOVED), 1u);
  EXPECT_TRUE(port.Close());
}

TEST(ListPorts, ListsTheMappedTerminalsThatExistFreeOrInUse) {
  test::Pty a, b;
  PortMap m;
  m.setPattern("");
  m.set(1, a.path());
  m.set(2, b.path());
  m.set(3, "/dev/marquill-no-such-port");
  m.set(4, "/dev/null");
  m.set(17, a.path());  // beyond the range asked for
  cnComm holder;
  holder.SetPort(2, m);
  ASSERT_TRUE(holder.Open());
  auto ports = listPorts(m, 1, 16);
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].port, 1);
  EXPECT_EQ(ports[0].device, a.path());
  EXPECT_EQ(ports[0].state, PortState::Free);
  EXPECT_EQ(ports[1].port, 2);
  EXPECT_EQ(ports[1].state, PortState::InUse);
  cnComm p;  // listing closed the free port again
  p.SetPort(1, m);
  EXPECT_TRUE(p.Open());
}

TEST(LineEvents, CounterChangesBecomeNotifications) {
  LineCounters a;
  struct Case {
    LineCounters after;
    int modem;
    std::vector<ComMessage> want;
  };
  auto with = [](auto set) {
    LineCounters c;
    set(c);
    return c;
  };
  const Case cases[] = {
      {a, 0, {}},
      {with([](LineCounters& c) { c.cts = 1; }), TIOCM_CTS, {{MSG_COM_CTS, 3, 1}}},
      {with([](LineCounters& c) { c.cts = 2; }), 0, {{MSG_COM_CTS, 3, 0}}},
      {with([](LineCounters& c) { c.dsr = 1; }), TIOCM_DSR, {{MSG_COM_DSR, 3, 1}}},
      {with([](LineCounters& c) { c.rng = 1; c.dcd = 1; }), 0, {{MSG_COM_RING, 3, 0}, {MSG_COM_RLSD, 3, 0}}},
      {with([](LineCounters& c) { c.brk = 1; }), 0, {{MSG_COM_BREAK, 3, 0}}},
      {with([](LineCounters& c) { c.frame = 1; c.parity = 4; }), 0, {{MSG_COM_ERROR, 3, CE_FRAME | CE_RXPARITY}}},
      {with([](LineCounters& c) { c.overrun = 1; c.bufOverrun = 1; }), 0, {{MSG_COM_ERROR, 3, CE_OVERRUN | CE_RXOVER}}},
  };
  for (const auto& c : cases) EXPECT_EQ(lineEventsBetween(a, c.after, c.modem, 3), c.want);
  EXPECT_EQ(lineErrorsBetween(a, with([](LineCounters& c) { c.brk = 1; c.frame = 1; })), CE_BREAK | CE_FRAME);
}

}  // namespace
}  // namespace mq
