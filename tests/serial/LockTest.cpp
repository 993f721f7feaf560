// The locks that keep a line to one program: they hold while their holder lives, and only then.
// The other programs here are real processes: forked children killed as a crash would end them,
// and marquill-cli.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "Serial/Ports.h"
#include "Serial/cnComm.h"
#include "platform/Files.h"
#include "tests/support/CliRun.h"
#include "tests/support/Pty.h"
#include "tests/support/TcpServer.h"

namespace mq {
namespace {

// A second program: a child that runs `hold` (which takes lines and says 'y' or 'n'), then waits
// to be killed.
struct Holder {
  pid_t pid = -1;
  template <class F>
  explicit Holder(F hold) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      char ok = hold() ? 'y' : 'n';
      [[maybe_unused]] ssize_t w = ::write(ready[1], &ok, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    took = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
    ::close(ready[0]);
  }
  void kill(int signal) {
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
  }
  ~Holder() {
    if (pid > 0) kill(SIGKILL);
  }
  bool took = false;
};

TEST(Locks, AKilledHolderLeavesThePseudoTerminalAndTheTcpLineFree) {
  // However the holder ends without closing, the next program gets both lines. A mode of
  // exclusive use the holder set itself (as older programs did) is found stale and cleared.
  test::TcpServer server;
  for (int signal : {SIGKILL, SIGHUP, SIGPIPE}) {
    for (bool leftExclusive : {false, true}) {
      test::Pty pty;
      PortMap map;
      map.setPattern("");
      map.set(1, pty.path());
      map.set(2, "tcp:127.0.0.1:" + std::to_string(server.port()));
      Holder holder([&] {
        static cnComm line, tcp;  // never closed: the process dies holding them
        line.SetPort(1, map);
        tcp.SetPort(2, map);
        if (!line.Open() || !tcp.Open()) return false;
        if (leftExclusive) {
          int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY);
          return fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0;
        }
        return true;
      });
      ASSERT_TRUE(holder.took) << signal;
      ASSERT_TRUE(server.accept());
      cnComm second, secondTcp;
      second.SetPort(1, map);
      secondTcp.SetPort(2, map);
      EXPECT_FALSE(second.Open());  // while it lives, it holds
      EXPECT_EQ(second.LastOpenError(), EBUSY);
      EXPECT_FALSE(secondTcp.Open());
      EXPECT_EQ(secondTcp.LastOpenError(), EBUSY);

      holder.kill(signal);
      EXPECT_TRUE(second.Open()) << signal << " " << second.LastOpenErrorText();
      EXPECT_EQ(second.LastOpenNote().rfind("stale lock cleared", 0) == 0, leftExclusive) << second.LastOpenNote();
      EXPECT_TRUE(secondTcp.Open()) << signal << " " << secondTcp.LastOpenErrorText();
      EXPECT_TRUE(server.accept());
      // and holds it in turn
      cnComm third;
      third.SetPort(1, map);
      EXPECT_FALSE(third.Open());
      EXPECT_EQ(third.LastOpenErrorText(), pty.path() + ": in use by another program");
    }
  }
}

TEST(Locks, TheTcpLockIsTheAddresssHoweverTheHostIsSpelt) {
  test::TcpServer server;
  const std::string port = std::to_string(server.port());
  PortMap map;
  map.set(1, "tcp:127.0.0.1:" + port);
  cnComm holder;
  holder.SetPort(1, map);
  ASSERT_TRUE(holder.Open());
  ASSERT_TRUE(server.accept());
  const char* spellings[] = {"127.0.0.1", "127.1", "localhost", "[::ffff:127.0.0.1]", "0x7f000001", "2130706433",
                             "LOCALHOST"};
  for (const char* host : spellings) {
    map.set(2, std::string("tcp:") + host + ":" + port);
    cnComm second;
    second.SetPort(2, map);
    EXPECT_FALSE(second.Open()) << host;
    EXPECT_EQ(second.LastOpenError(), EBUSY) << host;
    EXPECT_EQ(second.LastOpenErrorText(), map.device(2).value() + ": in use by another program") << host;
    EXPECT_EQ(listPorts(map, 2, 2).at(0).state, PortState::InUse) << host;
  }
  EXPECT_FALSE(server.accept(100));  // none of them reached the device server
  holder.Close();
  map.set(2, "tcp:127.1:" + port);
  cnComm second;
  second.SetPort(2, map);
  EXPECT_TRUE(second.Open()) << second.LastOpenErrorText();
}

// The folder the TCP lines' locks are kept in.
std::string tcpLockFolder() {
  for (const char* d : {"/run/lock/", "/var/lock/"})
    if (::access(d, W_OK) == 0) return d;
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/";
}

TEST(Locks, ALockThatCannotBeMadeMeansNoConnection) {
  test::TcpServer server;
  const std::string lock = tcpLockFolder() + "marquill-tcp-127.0.0.1-" + std::to_string(server.port()) + ".lock";
  PortMap map;
  map.set(1, "tcp:127.0.0.1:" + std::to_string(server.port()));
  const std::string target = lock + ".target";
  struct Case {
    const char* what;
    std::function<bool()> make;
  } cases[] = {
      {"a FIFO", [&] { return ::mkfifo(lock.c_str(), 0666) == 0; }},
      {"a folder", [&] { return ::mkdir(lock.c_str(), 0777) == 0; }},
      {"a link", [&] { return std::ofstream(target).good() && ::symlink(target.c_str(), lock.c_str()) == 0; }},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.make()) << c.what;
    cnComm port;
    port.SetPort(1, map);
    EXPECT_FALSE(port.Open()) << c.what;
    EXPECT_NE(port.LastOpenErrorText().find("cannot make the lock file " + lock), std::string::npos)
        << c.what << ": " << port.LastOpenErrorText();
    EXPECT_FALSE(server.accept(50)) << c.what;  // never a connection without a lock
    std::filesystem::remove(lock);
  }
  std::filesystem::remove(target);
  cnComm port;
  port.SetPort(1, map);
  EXPECT_TRUE(port.Open()) << port.LastOpenErrorText();
}

TEST(Locks, ALockTemporaryFileMadeInAdvanceIsNeverTakenOver) {
  // Another user makes the file our lock file would be written to first: it stays theirs and
  // untouched, and never becomes the lock of the port.
  const std::string cli = std::string(MARQUILL_BIN_DIR) + "/marquill-cli";
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "marquill-cli is not built";
  if (::access("/run/lock", W_OK) != 0) GTEST_SKIP() << "/run/lock cannot be written here";
  if (::geteuid() != 0) GTEST_SKIP() << "making a file of another user needs administrator rights";
  test::Pty pty;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  pid_t child = ::fork();
  if (child == 0) {  // marquill-cli ports, once the trap is laid for its process id
    ::close(go[1]);
    char c;
    if (::read(go[0], &c, 1) != 1) ::_exit(3);
    ::setenv("MARQUILL_PORTS", ("pattern=,1=" + pty.path()).c_str(), 1);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execl(cli.c_str(), cli.c_str(), "ports", "--probe", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(go[0]);
  std::vector<std::string> traps;
  for (int n = 0; n < 4; ++n) {
    traps.push_back("/run/lock/LTMP." + std::to_string(child) + "." + std::to_string(n));
    std::ofstream(traps.back()) << "theirs\n";
    ASSERT_EQ(::chown(traps.back().c_str(), 65534, 65534), 0);
    ::chmod(traps.back().c_str(), 0666);
  }
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  ::close(go[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (const auto& t : traps) {
    struct stat st {};
    ASSERT_EQ(::stat(t.c_str(), &st), 0) << t;
    EXPECT_EQ(st.st_nlink, 1u) << t;  // never linked as a lock
    EXPECT_EQ(st.st_uid, 65534u) << t;
    EXPECT_EQ(readFile(t, 64), std::string("theirs\n")) << t;
    std::filesystem::remove(t);
  }
}

TEST(Locks, LockFilesThatAreNoFilesOrWhoseOwnerIsGoneHoldNothing) {
  // Whatever sits under the lock's name, the open neither follows it nor waits on it.
  if (::access("/run/lock", W_OK) != 0) GTEST_SKIP() << "/run/lock cannot be written here";
  test::Pty pty;
  std::string name = pty.path().substr(5);
  std::replace(name.begin(), name.end(), '/', '_');
  const std::string lock = "/run/lock/LCK.." + name, target = lock + ".target";
  PortMap map;
  map.setPattern("");
  map.set(1, pty.path());
  struct Case {
    const char* what;
    std::function<bool()> make;
  } cases[] = {
      {"the process id of a process that is gone", [&] { return std::ofstream(lock) << "  99999999\n" ? true : false; }},
      {"no process id", [&] { return std::ofstream(lock) << "\n" ? true : false; }},
      {"a FIFO", [&] { return ::mkfifo(lock.c_str(), 0666) == 0; }},
      {"a link to a lock of a live process",
       [&] {
         return std::ofstream(target) << ::getppid() << "\n" && ::symlink(target.c_str(), lock.c_str()) == 0;
       }},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.make()) << c.what;
    cnComm port;
    port.SetPort(1, map);
    EXPECT_TRUE(port.Open()) << c.what << ": " << port.LastOpenErrorText();
    struct stat st {};
    EXPECT_EQ(::lstat(lock.c_str(), &st), 0) << c.what;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;  // ours now
    port.Close();
    std::filesystem::remove(lock);
  }
  std::filesystem::remove(target);
}

}  // namespace
}  // namespace mq
