// marquill-cli ports on pseudo-terminals mapped through the environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Serial/cnComm.h"
#include "tests/serial/Pty.h"

namespace mq {
namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

TEST(PortsCommand, ListsWhatTheEnvironmentMapsAndWhoHoldsIt) {
  const std::string cli = std::string(MARQUILL_BIN_DIR) + "/marquill-cli";
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "marquill-cli is not built";
  test::Pty free, held;
  const std::string list = "pattern=,1=" + free.path() + ",2=" + held.path() + ",3=/dev/marquill-none,40=" + free.path();
  auto dir = std::filesystem::temp_directory_path() / ("marquill-ports-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);  // an empty config folder: no mapping file
  PortMap map;
  map.addList(list, "test");
  cnComm holder;
  holder.SetPort(2, map);
  ASSERT_TRUE(holder.Open());

  std::string out = run("MARQUILL_CONFIG_DIR='" + dir.string() + "' MARQUILL_PORTS='" + list + "' '" + cli +
                        "' ports 2>&1");
  char line[256];
  std::snprintf(line, sizeof line, "%-5d %-40s %s\n", 1, free.path().c_str(), "free");
  EXPECT_NE(out.find(line), std::string::npos) << out;
  std::snprintf(line, sizeof line, "%-5d %-40s %s\n", 2, held.path().c_str(), "in use");
  EXPECT_NE(out.find(line), std::string::npos) << out;
  std::snprintf(line, sizeof line, "%-5d %-40s %s\n", 40, free.path().c_str(), "free");  // mapped one by one
  EXPECT_NE(out.find(line), std::string::npos) << out;
  EXPECT_EQ(out.find("/dev/marquill-none"), std::string::npos) << out;
  EXPECT_NE(out.find("mapping: MARQUILL_PORTS (pattern none)"), std::string::npos) << out;

  out = run("MARQUILL_CONFIG_DIR='" + dir.string() + "' MARQUILL_PORTS='" + list + "' '" + cli + "' ports --json");
  EXPECT_NE(out.find("\"device\": \"" + held.path() + "\",\n      \"state\": \"in use\""), std::string::npos) << out;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mq
