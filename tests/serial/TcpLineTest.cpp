// cnComm on a TCP line: the test plays a serial device server on a loopback socket.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <thread>

#include "Serial/Ports.h"
#include "Serial/cnComm.h"
#include "tests/serial/PortHarness.h"
#include "tests/support/TcpServer.h"

namespace mq {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct TcpLineTest : test::PortHarness {
  test::TcpServer server;
  std::string line() const { return "tcp:127.0.0.1:" + std::to_string(server.port()); }
  TcpLineTest() { mapTo(line()); }
  // Opens the port and takes the connection on the server side.
  bool connect() { return open() && server.accept(); }
};

TEST_F(TcpLineTest, RepliesNotifyOnceEachAndFramesCrossWholeBothWays) {
  ASSERT_TRUE(connect());
  EXPECT_TRUE(port.IsTcpLine());
  EXPECT_EQ(port.GetPortName(), line());
  port.Write("$H!", 3);
  EXPECT_EQ(server.receive(3), "$H!");
  for (int i = 0; i < 10; ++i) {
    const std::string reply = "H" + std::to_string(i);
    server.send(reply);
    ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, i + 1u)) << i;
    EXPECT_EQ(readAll(), reply);
  }
  server.send("ABCDE");  // a short read leaves the rest without a new notification
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 11));
  char b[3];
  ASSERT_EQ(port.Read(b, 3, 20), 3u);
  settle();
  EXPECT_EQ(count(MSG_COM_RECEIVE), 11u);
  EXPECT_EQ(readAll(), "DE");

  const std::string out = test::frame(256 * 1024);  // more than the socket takes at once
  port.Write(out.data(), static_cast<uint32_t>(out.size()));
  EXPECT_TRUE(server.receive(out.size()) == out);
  EXPECT_TRUE(waitFor(MSG_COM_TXEMPTY, 1));
  const std::string in = test::frame(64 * 1024 + 3);
  std::thread machine([&] { server.send(in); });
  const std::string got = readUntil(in.size());
  machine.join();
  EXPECT_TRUE(got == in);
  for (const auto& m : messages) EXPECT_EQ(m.wParam, kPort);
}

TEST_F(TcpLineTest, LineSettingsAreNoOpsThatSucceedWhereADeviceWouldTakeThem) {
  ASSERT_TRUE(port.Open());
  expectLineSettings({
      {115200, 8, NOPARITY, ONESTOPBIT, true}, {9600, 7, EVENPARITY, ONESTOPBIT, true},
      {1200, 5, MARKPARITY, ONE5STOPBITS, true},
      // what no line takes still fails, so a caller's mistake shows on a TCP line too
      {12345, 8, NOPARITY, ONESTOPBIT, false}, {9600, 9, NOPARITY, ONESTOPBIT, false},
      {9600, 8, 5, ONESTOPBIT, false},         {9600, 8, NOPARITY, ONE5STOPBITS, false},
  });
  ASSERT_TRUE(server.accept());
  server.send("stale");
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 1));
  EXPECT_TRUE(port.SetupPort());  // discards what came before
  char b[8];
  EXPECT_EQ(port.Read(b, sizeof b, 20), 0u);
  server.send("fresh");
  ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 2));
  EXPECT_EQ(readAll(), "fresh");
}

TEST_F(TcpLineTest, ARefusedConnectionFailsAtOnceAndLeavesNoThread) {
  server.stopListening();  // the device server's port is closed: it answers with a reset
  const auto start = Clock::now();
  EXPECT_FALSE(port.Open());
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_EQ(port.LastOpenError(), ECONNREFUSED);
  EXPECT_EQ(port.LastOpenErrorText(), line() + ": connection refused");
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.HasMonitor());
  port.Write("x", 1);  // nothing, and nothing reported
  EXPECT_FALSE(port.SetState(9600, 8, NOPARITY, ONESTOPBIT));
}

TEST(TcpLine, AHostThatDoesNotAnswerFailsWithinTheConnectTimeout) {
  // A listener whose queue is full drops every further handshake, as a host that is down does.
  test::TcpServer silent("0.0.0.0", 0);
  cnComm filler;
  PortMap map;
  map.set(1, "tcp:127.0.0.1:" + std::to_string(silent.port()));
  filler.SetPort(1, map);
  filler.SetConnectTimeout(1000ms);
  ASSERT_TRUE(filler.Open());  // the one connection the queue takes, never accepted

  // The second program on this machine is refused by the line's lock, without connecting;
  // another address of the same silent host waits its time-out.
  cnComm second;
  second.SetPort(1, map);
  EXPECT_FALSE(second.Open());
  EXPECT_EQ(second.LastOpenErrorText(), map.device(1).value() + ": in use by another program");

  map.set(2, "tcp:127.0.0.2:" + std::to_string(silent.port()));  // the same host, another address
  for (auto timeout : {150ms, 400ms}) {
    cnComm port;
    port.SetPort(2, map);
    port.SetConnectTimeout(timeout);
    const auto start = Clock::now();
    EXPECT_FALSE(port.Open());
    const auto took = Clock::now() - start;
    EXPECT_GE(took, timeout);
    EXPECT_LT(took, timeout + 500ms);
    EXPECT_EQ(port.LastOpenError(), ETIMEDOUT);
    EXPECT_EQ(port.LastOpenErrorText(),
              map.device(2).value() + ": no answer within " + std::to_string(timeout.count()) + " ms");
    EXPECT_FALSE(port.HasMonitor());
  }
}

TEST_F(TcpLineTest, ASecondOpenOfTheLineIsRefusedAndTheServerSeesNoSecondConnection) {
  ASSERT_TRUE(connect());
  cnComm second;
  second.SetPort(kPort, map);
  EXPECT_FALSE(second.Open());
  EXPECT_EQ(second.LastOpenError(), EBUSY);
  EXPECT_FALSE(server.accept(200));
  auto listed = listPorts(map, kPort, kPort);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].state, PortState::InUse);
  port.Close();
  listed = listPorts(map, kPort, kPort);
  EXPECT_EQ(listed[0].state, PortState::Network);
  EXPECT_TRUE(second.Open());
}

TEST_F(TcpLineTest, AConnectionThatDropsIsRemovedOnceAfterWhatCameBefore) {
  struct Case {
    bool reset;       // a reset (a device server rebooting) or an orderly close
    bool midReply;    // the far end drops in the middle of a reply
  } cases[] = {{false, true}, {true, false}, {false, false}};
  for (const auto& c : cases) {
    messages.clear();
    ASSERT_TRUE(connect());
    if (c.midReply) {
      server.send("$H");  // half a frame, then the end
      ASSERT_TRUE(waitFor(MSG_COM_RECEIVE, 1));
    } else {
      // We are mid-frame: a large write the server takes a part of before it goes.
      const std::string big = test::frame(1 << 20);
      port.Write(big.data(), static_cast<uint32_t>(big.size()));
      EXPECT_EQ(server.receive(1000).size(), 1000u);
    }
    server.drop(c.reset);
    // Writes that race the monitor's noticing: the far end answers the first with a reset, and
    // a write after that must fail quietly, not raise a signal that ends the program.
    for (int i = 0; i < 50; ++i) port.Write("$S0!", 4);
    ASSERT_TRUE(waitFor(MSG_COM_REMOVED, 1)) << c.reset << c.midReply;
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().message, MSG_COM_REMOVED);
    EXPECT_EQ(messages.back().wParam, kPort);
    if (c.midReply) EXPECT_EQ(readAll(), "$H");  // the bytes that came are not lost
    port.Write("$S0!", 4);  // silently nothing, and no signal kills the program
    settle();
    EXPECT_EQ(count(MSG_COM_REMOVED), 1u);
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.HasMonitor());
  }
}

TEST_F(TcpLineTest, AFrameWrittenJustBeforeCloseStillArrives) {
  ASSERT_TRUE(connect());
  const std::string big = test::frame(512 * 1024);  // more than the socket takes at once
  port.Write(big.data(), static_cast<uint32_t>(big.size()));
  port.Write("$S0!", 4);
  std::string got;
  std::thread reader([&] { got = server.receive(big.size() + 4); });
  EXPECT_TRUE(port.Close());
  reader.join();
  EXPECT_TRUE(got == big + "$S0!");
  EXPECT_TRUE(server.closedByPeer());
}

TEST(TcpLine, IPv6LinesConnect) {
  std::unique_ptr<test::TcpServer> server;
  try {
    server = std::make_unique<test::TcpServer>("::1");
  } catch (const std::exception&) {
    GTEST_SKIP() << "this machine has no IPv6 loopback";
  }
  PortMap map;
  map.set(2, "tcp:[::1]:" + std::to_string(server->port()));
  PollEventLoop loop;
  int received = 0;
  ComOwner owner(loop, [&](const ComMessage& m) { received += m.message == MSG_COM_RECEIVE && m.wParam == 2; });
  cnComm port;
  port.SetPort(2, map);
  port.SetOwner(&owner);
  ASSERT_TRUE(port.Open()) << port.LastOpenErrorText();
  ASSERT_TRUE(server->accept());
  server->send("U");
  EXPECT_TRUE(loop.runUntil([&] { return received == 1; }, 3s));
  char b[2];
  EXPECT_EQ(port.Read(b, 2, 20), 1u);
}

}  // namespace
}  // namespace mq
