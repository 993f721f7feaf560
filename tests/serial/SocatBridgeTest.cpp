// cnComm on the pseudo-terminal of a socat bridge to a TCP device server (the test plays the
// server, socat carries the bytes), and a second program asking for the same port.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "Serial/Ports.h"
#include "Serial/cnComm.h"
#include "tests/support/CliRun.h"
#include "tests/serial/PortHarness.h"
#include "tests/support/SocatBridge.h"
#include "tests/support/TcpServer.h"

namespace mq {
namespace {

using namespace std::chrono_literals;

struct BridgeTest : test::PortHarness {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("marquill-bridge-" + std::to_string(::getpid()));
  test::TcpServer server;
  std::unique_ptr<test::SocatBridge> bridge;

  void SetUp() override {
    if (test::socatProgram().empty()) GTEST_SKIP() << test::kNoSocat;
    std::filesystem::create_directories(dir);
    bridge = std::make_unique<test::SocatBridge>((dir / "ttyV0").string(), server.port());
    ASSERT_TRUE(bridge->running()) << "socat did not start";
    ASSERT_TRUE(server.accept()) << "socat did not connect";
    mapTo(bridge->link());
  }
  void TearDown() override {
    port.Close();
    bridge.reset();
    std::filesystem::remove_all(dir);
  }
  // `marquill-cli ports` as another program sees the port.
  std::string listedByAnotherProgram() {
    const std::string env = "MARQUILL_CONFIG_DIR='" + dir.string() + "' MARQUILL_PORTS='pattern=,7=" + bridge->link() + "'";
    return test::cli("ports --probe", env).out;
  }
};

TEST_F(BridgeTest, TheBridgedPortOpensThoughSocatHoldsItAndCarriesFramesBothWays) {
  auto listed = listPorts(map, kPort, kPort);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].state, PortState::Free);
  EXPECT_EQ(listed[0].openIn, std::vector<std::string>{"socat (pid " + std::to_string(bridge->pid()) + ")"});

  ASSERT_TRUE(open()) << port.LastOpenErrorText();
  port.Write("$H!", 3);
  EXPECT_EQ(server.receive(3), "$H!");
  server.send("H");
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 1));
  EXPECT_EQ(readAll(), "H");

  const std::string out = test::frame(16 * 1024);
  port.Write(out.data(), static_cast<uint32_t>(out.size()));
  EXPECT_TRUE(server.receive(out.size()) == out);
  const std::string in = test::frame(16 * 1024 + 7);
  server.send(in);
  EXPECT_TRUE(readUntil(in.size()) == in);
  for (const auto& m : messages) EXPECT_EQ(m.wParam, kPort);
}

TEST_F(BridgeTest, ASecondProgramAskingForThePortIsToldItIsInUse) {
  const std::string cli = std::string(MARQUILL_BIN_DIR) + "/marquill-cli";
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "marquill-cli is not built";
  const std::string socat = "socat (pid " + std::to_string(bridge->pid()) + ")";
  std::string out = listedByAnotherProgram();
  EXPECT_NE(out.find("free  open in " + socat + "\n"), std::string::npos) << out;

  ASSERT_TRUE(open());
  out = listedByAnotherProgram();
  const std::string self = "test_serial (pid " + std::to_string(::getpid()) + ")";
  EXPECT_NE(out.find(bridge->link()), std::string::npos) << out;
  EXPECT_NE(out.find("in use  open in " + self + ", " + socat + "\n"), std::string::npos) << out;
  cnComm second;
  second.SetPort(kPort, map);
  EXPECT_FALSE(second.Open());
  EXPECT_EQ(second.LastOpenErrorText(), bridge->link() + ": in use by another program");

  port.Close();
  EXPECT_TRUE(second.Open());
}

TEST_F(BridgeTest, TheServerDroppingTheConnectionRemovesThePort) {
  ASSERT_TRUE(open());
  server.send("$H");  // half a reply
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 1));
  server.drop(true);
  ASSERT_TRUE(bridge->exited(3s)) << "socat went on without its connection";
  ASSERT_TRUE(waitFor(MSG_COM_REMOVED, 1));
  EXPECT_EQ(messages.back().message, MSG_COM_REMOVED);
  port.Write("$S0!", 4);
  settle();
  EXPECT_EQ(count(MSG_COM_REMOVED), 1u);
  EXPECT_TRUE(port.Close());
}

}  // namespace
}  // namespace mq
