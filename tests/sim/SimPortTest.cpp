// The program's own serial port class on the simulator's lines: the devices it prints open as
// ports (pseudo-terminal and TCP line alike), the program's close-and-reopen of a retry is seen as
// such, and a machine that vanishes is a removed port.
#include <gtest/gtest.h>

#include "Serial/PortMap.h"
#include "Serial/cnComm.h"
#include "platform/EventLoop.h"
#include "tests/support/SimProcess.h"

namespace mq::test {
namespace {

struct Port {
  PollEventLoop loop;
  std::vector<ComMessage> messages;
  ComOwner owner{loop, [this](const ComMessage& m) { messages.push_back(m); }};
  cnComm com;
  std::string received;

  Port(const std::string& mapText, int port) {
    PortMap map;
    map.setPattern("");
    map.addList(mapText, "simulator");
    com.SetPort(port, map);
    com.SetOwner(&owner);
  }
  bool has(uint32_t message) const {
    for (const auto& m : messages)
      if (m.message == message) return true;
    return false;
  }
  // Runs the loop until `text` has arrived (read on every receive notification, as the job does).
  bool waitFor(const std::string& text, int timeoutMs = 2000) {
    return loop.runUntil(
        [&] {
          char buf[1024];
          while (uint32_t n = com.Read(buf, sizeof buf, 20)) received.append(buf, n);
          return received.find(text) != std::string::npos;
        },
        std::chrono::milliseconds(timeoutMs));
  }
};

TEST(SimPorts, TheProgramsPortOpensTheSimulatorsLinesAndSeesAVanishedMachineRemoved) {
  // Machine 1 is reached on its pty, machine 2 on its TCP port.
  SimProcess sim({"--machines", "2", "--tcp", "0", "--vanish-after", "0"}, test::Products::OnTrigger);
  for (int machine : {1, 2}) {
    const std::string map = machine == 1 ? sim.portsLine() : sim.tcpPortsLine();
    SCOPED_TRACE(map);
    Port port(map, machine);
    // Opened and closed again as a retry does; the simulator holds none of its lines open.
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(port.com.Open()) << port.com.LastOpenError();
      ASSERT_TRUE(port.com.Close());
    }
    ASSERT_TRUE(port.com.Open());
    EXPECT_EQ(port.messages.size(), 0u);
    port.com.Write("$H!", 3);  // the machine vanishes at its first frame
    EXPECT_TRUE(port.loop.runUntil([&] { return port.has(MSG_COM_REMOVED); }, std::chrono::seconds(3)));
  }
}

TEST(SimPorts, AnExchangeThroughTheProgramsPort) {
  SimProcess sim({"--tcp", "0", "--slow-ms", "30"}, test::Products::OnTrigger);
  for (const std::string& map : {sim.portsLine(), sim.tcpPortsLine()}) {
    SCOPED_TRACE(map);
    Port port(map, 1);
    ASSERT_TRUE(port.com.Open());
    const std::string hello = "$H!", par = frames::params(491);
    port.com.Write(hello.data(), 3);
    EXPECT_TRUE(port.waitFor("H"));
    port.com.Write(par.data(), static_cast<uint32_t>(par.size()));
    EXPECT_TRUE(port.waitFor("U"));
    // A frame of 491 columns handed over in one write, as the job sends it, and the start.
    const std::string data = frames::dataFrame(std::string(16 * 491, '\x55')) + "$S1!";
    port.com.Write(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_TRUE(port.waitFor("S"));
    port.com.Write("$S0!", 4);
    EXPECT_TRUE(port.waitFor("SS"));
    port.com.Close();
  }
  EXPECT_EQ(sim.events("reject").size(), 0u);
  EXPECT_EQ(sim.stop(), 0);
}

}  // namespace
}  // namespace mq::test
