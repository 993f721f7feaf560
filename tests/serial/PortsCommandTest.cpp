// marquill-cli ports on pseudo-terminals and TCP lines mapped through the environment.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Serial/cnComm.h"
#include "tests/support/CliRun.h"
#include "tests/support/Pty.h"
#include "tests/support/TcpServer.h"

namespace mq {
namespace {

TEST(PortsCommand, ListsWhatTheEnvironmentMapsAndWhoHoldsIt) {
  const std::string cli = std::string(MARQUILL_BIN_DIR) + "/marquill-cli";
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "marquill-cli is not built";
  test::Pty free, held;
  test::TcpServer server;
  const std::string tcp = "tcp:127.0.0.1:" + std::to_string(server.port());
  const std::string list = "pattern=,1=" + free.path() + ",2=" + held.path() + ",3=/dev/marquill-none,40=" +
                           free.path() + ",5=" + tcp + ",6=tcp:[::1]:" + std::to_string(server.port());
  auto dir = std::filesystem::temp_directory_path() / ("marquill-ports-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);  // an empty config folder: no mapping file
  PortMap map;
  map.addList(list, "test");
  cnComm holder, tcpHolder;
  holder.SetPort(2, map);
  ASSERT_TRUE(holder.Open());
  tcpHolder.SetPort(5, map);
  ASSERT_TRUE(tcpHolder.Open());
  ASSERT_TRUE(server.accept());
  const std::string self = "  open in test_serial (pid " + std::to_string(::getpid()) + ")";

  const std::string env = "MARQUILL_CONFIG_DIR='" + dir.string() + "' MARQUILL_PORTS='" + list + "'";
  std::string out = test::cli("ports --probe", env).out;
  char line[256];
  std::snprintf(line, sizeof line, "%-5d %-40s %s\n", 1, free.path().c_str(), "free");
  EXPECT_NE(out.find(line), std::string::npos) << out;
  std::snprintf(line, sizeof line, "%-5d %-40s %s%s\n", 2, held.path().c_str(), "in use", self.c_str());
  EXPECT_NE(out.find(line), std::string::npos) << out;
  std::snprintf(line, sizeof line, "%-5d %-40s %s\n", 40, free.path().c_str(), "free");  // mapped one by one
  EXPECT_NE(out.find(line), std::string::npos) << out;
  EXPECT_EQ(out.find("/dev/marquill-none"), std::string::npos) << out;
  std::snprintf(line, sizeof line, "%-5d %-40s %s\n", 5, tcp.c_str(), "in use");  // held here, never probed
  EXPECT_NE(out.find(line), std::string::npos) << out;
  std::snprintf(line, sizeof line, "%-5d %-40s %s\n", 6, ("tcp:[::1]:" + std::to_string(server.port())).c_str(),
                "tcp line");
  EXPECT_NE(out.find(line), std::string::npos) << out;
  EXPECT_FALSE(server.accept(0));  // the listing connected to nothing more
  EXPECT_NE(out.find("mapping: MARQUILL_PORTS (pattern none)"), std::string::npos) << out;

  out = test::cliStdout("ports --probe --json", env).out;
  EXPECT_NE(out.find("\"device\": \"" + held.path() + "\",\n      \"state\": \"in use\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"state\": \"tcp line\",\n      \"host\": \"::1\",\n      \"tcpPort\": " +
                     std::to_string(server.port())),
            std::string::npos)
      << out;
  std::filesystem::remove_all(dir);
}

// Without --probe the listing opens no device: the ports are there, and their state is what can
// be told without taking them from anyone.
TEST(PortsCommand, ListsWithoutOpeningUnlessAskedToProbe) {
  const std::string cli = std::string(MARQUILL_BIN_DIR) + "/marquill-cli";
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "marquill-cli is not built";
  test::Pty pty;
  auto dir = std::filesystem::temp_directory_path() / ("marquill-look-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string env = "MARQUILL_CONFIG_DIR='" + dir.string() + "' MARQUILL_PORTS='pattern=,1=" + pty.path() +
                          ",2=/dev/marquill-none,3=/dev/null'";
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, pty.path().c_str(), IN_OPEN), 0);
  auto opened = [&] {
    char events[4096];
    return ::read(watch, events, sizeof events) > 0;
  };

  test::CliRun looked = test::cli("ports", env);
  EXPECT_EQ(looked.status, 0) << looked.out;
  char line[256];
  std::snprintf(line, sizeof line, "%-5d %-40s %s\n", 1, pty.path().c_str(), "present");
  EXPECT_NE(looked.out.find(line), std::string::npos) << looked.out;
  EXPECT_EQ(looked.out.find("/dev/marquill-none"), std::string::npos) << looked.out;
  EXPECT_EQ(looked.out.find("/dev/null"), std::string::npos) << looked.out;  // no terminal: not a port
  EXPECT_FALSE(opened());

  test::CliRun probed = test::cli("ports --probe", env);
  std::snprintf(line, sizeof line, "%-5d %-40s %s\n", 1, pty.path().c_str(), "free");
  EXPECT_NE(probed.out.find(line), std::string::npos) << probed.out;
  EXPECT_TRUE(opened());  // the watch sees an open when there is one
  ::close(watch);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mq
