// marquill-cli print and download to marquill-sim's machines over the network, both ways a plant
// reaches a serial device server: a socat bridge in front of the simulator's TCP ports, and TCP
// lines in the port map. A dropped connection stops the run with the unplug messages; a refused
// connection, a host that never answers and a line another program holds end the command with a
// message and a failure.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <sstream>

#include "Serial/PortMap.h"
#include "Serial/cnComm.h"
#include "platform/Ui.h"
#include "app/Application.h"
#include "tests/support/CliRun.h"
#include "tests/support/Labels.h"
#include "tests/support/SocatBridge.h"
#include "tests/support/TcpServer.h"
#include "tests/support/SimProcess.h"

namespace mq {
namespace {

using namespace std::chrono_literals;
using test::CliRun;
using test::Json;
using test::SimProcess;
using test::TempDir;

enum class Way { TcpLine, SocatBridge };

// Photo-eye triggers far enough apart that the next print's data, 15 KiB through socat in a
// loaded sanitizer build, is there before the trigger.
constexpr const char* kTriggerMs = "250";

// The JSON lines of `marquill-cli print --json` with this event.
std::vector<Json> events(const CliRun& run, const std::string& event) {
  std::vector<Json> out;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] == '{') {
      Json j = Json::parse(line);
      if (j["event"] == event) out.push_back(j);
    }
  return out;
}

bool says(const CliRun& run, const std::string& text) { return run.out.find(text) != std::string::npos; }

uint16_t tcpPortOf(const test::SimDevice& d) {
  return static_cast<uint16_t>(std::stoi(d.tcp.substr(d.tcp.rfind(':') + 1)));
}

// The simulator's exit status after it is stopped: 0 when it rejected no frame.
int stopped(SimProcess& sim) {
  const int status = sim.stop();
  for (const auto& e : sim.events("reject")) ADD_FAILURE() << "rejected: " << e.dump();
  return status;
}

// A connected socket to a port of the loopback.
int connectTo(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return fd;
}

class NetworkRun : public ::testing::Test {
 protected:
  TempDir dir{"serial-e2e"};
  SilentUi ui;
  std::unique_ptr<Application> app;
  std::vector<std::unique_ptr<test::SocatBridge>> bridges;

  void SetUp() override {
    ::setenv("MARQUILL_CONFIG_DIR", dir.path().c_str(), 1);
    ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);  // the job store of this test's own
    app = std::make_unique<Application>(ui, ComConfig::atPath(dir.file("ComConfig.ini")));
    app->initInstance({});
  }

  // A label of a text and a counter whose heads are on `ports`.
  std::string label(const std::vector<int32_t>& ports, const std::string& name = "label.hd") {
    Renderer& r = app->renderer();
    CMarquillDoc& doc = app->document();
    doc.newDocument();
    ElementList l;
    l.push_back(test::textElement(r, kKindText, "NET", test::kAreaOrigin + 4, test::kAreaOrigin + 4, -30));
    l.push_back(test::counterElement(r, 1, 1, 999999, test::kAreaOrigin + 4, test::kAreaOrigin + 60));
    for (auto& e : l) test::addElement(doc, r, std::move(e));
    doc.options.headCount = static_cast<int32_t>(ports.size());
    for (std::size_t k = 0; k < ports.size(); ++k) doc.heads[k].port = ports[k];
    const std::string path = dir.file(name);
    EXPECT_TRUE(doc.saveFile(path));
    return path;
  }
  std::string label(const SimProcess& sim, int machines, const std::string& name = "label.hd") {
    std::vector<int32_t> ports;
    for (int k = 1; k <= machines; ++k) ports.push_back(sim.machine(k).port);
    return label(ports, name);
  }

  // The port map that reaches the simulator's machines `way`: its TCP lines as they are, or a
  // socat bridge to each machine's TCP port (with `bridgeOptions` on its TCP side), mapped by
  // its link.
  std::string linesTo(const SimProcess& sim, Way way, const std::string& bridgeOptions = "") {
    if (way == Way::TcpLine) return sim.tcpPortsLine();
    std::string map;
    for (const auto& d : sim.devices()) {
      const std::string link = dir.file("ttyV" + std::to_string(d.port));
      bridges.push_back(std::make_unique<test::SocatBridge>(link, tcpPortOf(d), bridgeOptions));
      EXPECT_TRUE(bridges.back()->running()) << "socat did not start";
      map += (map.empty() ? "" : ",") + std::to_string(d.port) + "=" + bridges.back()->link();
    }
    return map;
  }

  CliRun run(const std::string& args, const std::string& ports) {
    return test::cli(args, "MARQUILL_CONFIG_DIR='" + dir.path() + "' MARQUILL_PORTS='" + ports + "'");
  }

  // Every line the simulator's machines saw opened was a TCP connection.
  static void expectOnlyTcp(const SimProcess& sim) {
    const auto opened = sim.waitFor([](const Json& e) { return e["event"] == "line" && e["state"] == "open"; });
    ASSERT_FALSE(opened.empty());
    for (const auto& e : sim.events("line")) EXPECT_EQ(e["link"], "tcp") << e.dump();
  }
};

class NetworkLine : public NetworkRun, public ::testing::WithParamInterface<Way> {
 protected:
  void SetUp() override {
    if (GetParam() == Way::SocatBridge && test::socatProgram().empty()) GTEST_SKIP() << test::kNoSocat;
    NetworkRun::SetUp();
  }
};

TEST_P(NetworkLine, TwoMachinesPrintThreeLabels) {
  SimProcess sim({"--machines", "2", "--tcp", "0", "--trigger-ms", kTriggerMs});
  const std::string ports = linesTo(sim, GetParam());
  CliRun r = run("print " + label(sim, 2) + " --json --prints 3", ports);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(events(r, "printed").size(), 3u) << r.out;
  expectOnlyTcp(sim);
  EXPECT_EQ(stopped(sim), 0);  // no frame was rejected
  EXPECT_EQ(sim.events("print", 1).size(), 3u);
  EXPECT_EQ(sim.events("print", 2).size(), 3u);
}

TEST_P(NetworkLine, ADroppedConnectionStopsThePrintAsAnUnpluggedPort) {
  SimProcess sim({"--machines", "2", "--tcp", "0", "--trigger-ms", kTriggerMs, "--vanish-after", "2@2"});
  const std::string ports = linesTo(sim, GetParam());
  CliRun r = run("print " + label(sim, 2) + " --json --prints 20", ports);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(says(r, "the port was unplugged: printing stops")) << r.out;
  EXPECT_TRUE(says(r, "the machine was disconnected: printing stops")) << r.out;
  EXPECT_TRUE(says(r, "the run ended early: port removed")) << r.out;
  EXPECT_FALSE(says(r, "stopped answering")) << r.out;  // found by the line, not by the reply time-outs
  // A TCP line sees the connection end at once; socat lingers half a second after its
  // connection ends before it closes the terminal, and machine 1 prints on meanwhile.
  EXPECT_LE(events(r, "printed").size(), GetParam() == Way::TcpLine ? 3u : 8u) << r.out;
  const auto vanished = sim.events("fault", 2);
  ASSERT_EQ(vanished.size(), 1u);
  EXPECT_EQ(vanished[0]["fault"], "vanish");
  EXPECT_EQ(stopped(sim), 0);
}

TEST_P(NetworkLine, EveryMachineKeepsTheDownloadedLibrary) {
  std::filesystem::create_directories(dir.file("saved"));
  SimProcess sim({"--machines", "2", "--tcp", "0", "--save", dir.file("saved")});
  // Without nodelay socat sends the tail of each record only when the simulator's delayed
  // acknowledgement of its head comes: 40 ms a record, 8 s for this download.
  const std::string ports = linesTo(sim, GetParam(), ",nodelay");
  CliRun r = run("download " + label(sim, 2) + " --english --pause-ms 0", ports);
  ASSERT_EQ(r.status, 0) << r.out;
  CliRun f = test::cli("fontlib -o " + dir.file("lib.hzk") + " --english");
  ASSERT_EQ(f.status, 0) << f.out;
  const std::string file = test::readAll(dir.file("lib.hzk"));
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(test::readAll(dir.file("saved/machine1.hzk")) == file);
  EXPECT_TRUE(test::readAll(dir.file("saved/machine2.hzk")) == file);
  expectOnlyTcp(sim);
  EXPECT_EQ(stopped(sim), 0);
}

TEST_P(NetworkLine, ADroppedConnectionStopsTheDownload) {
  std::filesystem::create_directories(dir.file("saved"));
  SimProcess sim({"--machines", "2", "--tcp", "0", "--save", dir.file("saved"), "--vanish-after", "3@1"});
  const std::string ports = linesTo(sim, GetParam(), ",nodelay");
  CliRun r = run("download " + label(sim, 2) + " --english --pause-ms 0 --ack-timeout-ms 300 --retries 1", ports);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(says(r, "Note: The serial port of machine 1 was disconnected: the font library update stopped!")) << r.out;
  sim.stop();
  // The second machine was never begun.
  EXPECT_TRUE(sim.events("frame", 2).empty());
  EXPECT_FALSE(std::filesystem::exists(dir.file("saved/machine2.hzk")));
}

TEST_P(NetworkLine, ASecondProgramIsRefusedTheLineTheFirstPrintsOn) {
  SimProcess sim({"--tcp", "0", "--trigger-ms", kTriggerMs});
  const std::string ports = linesTo(sim, GetParam());
  const std::string hd = label(sim, 1);
  auto first = std::async(std::launch::async, [&] { return run("print " + hd + " --json --prints 6", ports); });
  ASSERT_EQ(sim.waitEvent("print", 1, 5000).size(), 1u) << "the first program does not print";
  // Another label on the same line: the line, not the label, is what the second program is refused.
  CliRun second = run("print " + label(sim, 1, "other.hd") + " --prints 1", ports);
  EXPECT_EQ(second.status, 1) << second.out;
  EXPECT_TRUE(says(second, "the run ended early: port not opened")) << second.out;
  CliRun r = first.get();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(events(r, "printed").size(), 6u) << r.out;
  // The machine heard the first program only, on one connection, and every frame fitted.
  EXPECT_EQ(sim.waitFor([](const Json& e) { return e["event"] == "line" && e["state"] == "open"; }).size(), 1u);
  EXPECT_EQ(stopped(sim), 0);
  EXPECT_EQ(sim.events("print", 1).size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Ways, NetworkLine, ::testing::Values(Way::TcpLine, Way::SocatBridge),
                         [](const auto& info) { return info.param == Way::TcpLine ? "TcpLine" : "SocatBridge"; });

TEST_F(NetworkRun, AConnectionResetInMidFrameStopsThePrintAsAnUnpluggedPort) {
  test::TcpServer server;  // the device server, its machine played here
  const std::string hd = label({1});
  auto printing = std::async(std::launch::async, [&] {
    return run("print " + hd + " --json --prints 3", "1=tcp:127.0.0.1:" + std::to_string(server.port()));
  });
  ASSERT_TRUE(server.accept(3000));
  EXPECT_EQ(server.receive(3), "$H!");
  server.send("H");
  EXPECT_EQ(server.receive(15).substr(0, 2), "$U");
  server.send("U");
  EXPECT_EQ(server.receive(1000).substr(0, 2), "$N");  // the first data frame has begun
  server.drop(true);                                    // the server reboots
  CliRun r = printing.get();
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(says(r, "the port was unplugged: printing stops")) << r.out;
  EXPECT_TRUE(says(r, "the machine was disconnected: printing stops")) << r.out;
  EXPECT_TRUE(says(r, "the run ended early: port removed")) << r.out;
  EXPECT_TRUE(events(r, "printed").empty()) << r.out;
}

// Lines that cannot be had: a port nobody listens on, a host that takes no connection (a
// listener whose queue is full drops the handshake, as a host that is down does), and a line
// another program of this machine holds.
class UnreachableLine : public NetworkRun {
 protected:
  struct Case {
    const char* what;
    std::string line;
    std::chrono::milliseconds atLeast, below;
    const char* reason;  // what the line's opening said
  };
  std::vector<Case> cases(bool withHeldLine) {
    closed.stopListening();
    filler = std::make_unique<test::SimLine>(connectTo(silent.port()));
    std::vector<Case> out = {
        {"a refused connection", line(closed), 0ms, 1500ms, "the connection was refused"},
        {"a host that does not answer", line(silent), 2000ms, 4500ms, "the connection timed out"},
    };
    if (withHeldLine) {
      PortMap map;
      map.set(1, line(open));
      holder.SetPort(1, map);
      EXPECT_TRUE(holder.Open()) << holder.LastOpenErrorText();
      out.push_back({"a line another program holds", line(open), 0ms, 1500ms, "in use by another program"});
    }
    return out;
  }
  CliRun print(const Case& c) { return run("print " + label({1}) + " --prints 1", "1=" + c.line); }

 private:
  static std::string line(const test::TcpServer& s) { return "tcp:127.0.0.1:" + std::to_string(s.port()); }
  test::TcpServer closed, silent{"127.0.0.1", 0}, open;
  std::unique_ptr<test::SimLine> filler;  // the one connection the silent host's queue takes
  cnComm holder;
};

TEST_F(UnreachableLine, FailsThePrintWithinTheConnectTimeout) {
  for (const Case& c : cases(false)) {
    const auto start = std::chrono::steady_clock::now();
    CliRun r = print(c);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_TRUE(says(r, "the port is not open: this cannot be done")) << c.what << "\n" << r.out;
    EXPECT_TRUE(says(r, "the run ended early: port not opened")) << c.what << "\n" << r.out;
    EXPECT_TRUE(says(r, "0 prints made, 0 prepared")) << c.what << "\n" << r.out;
    EXPECT_GE(took, c.atLeast) << c.what;
    EXPECT_LT(took, c.below) << c.what;
  }
}

// A refused connection, a silent host and a held line read differently: the status names the
// line and what its opening said.
TEST_F(UnreachableLine, ThePrintSaysWhichLineAndWhy) {
  for (const Case& c : cases(true)) {
    CliRun r = print(c);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_TRUE(says(r, c.line)) << c.what << "\n" << r.out;
    EXPECT_TRUE(says(r, c.reason)) << c.what << "\n" << r.out;
  }
}

// A print that comes before the data of the last "N" (late on a slow line) leaves two asks open:
// the late data and the data of the next "N" are both taken.
TEST(SimOverTcp, TheDataItsLastNAskedForIsTaken) {
  SimProcess sim({"--tcp", "0", "--trigger-ms", "300", "--reply-gap-ms", "200"}, test::Products::OnTrigger);
  test::SimLine line(connectTo(tcpPortOf(sim.machine(1))));
  const std::string data = test::frames::dataFrame(std::string(16 * 10, 'A'));
  line.send("$H!");
  EXPECT_EQ(line.receiveUntil("H"), "H");
  line.send(test::frames::params(10));
  EXPECT_EQ(line.receiveUntil("U"), "U");
  line.send(data + "$S1!");
  EXPECT_EQ(line.receiveUntil("S"), "S");
  EXPECT_EQ(line.receiveUntil("N", 3000), "XN");  // print 1, and the ask for the next data
  EXPECT_EQ(line.receiveUntil("X", 3000), "X");   // print 2, before that data came
  line.send(data);                                // the data late for print 2
  // Whatever the machine asks for now is taken.
  if (line.receiveUntil("N", 1000) == "N") line.send(data);
  sim.waitFor([](const Json& e) { return e.value("frame", "") == "data"; }, 3, 1000);
  EXPECT_EQ(stopped(sim), 0);
}

}  // namespace
}  // namespace mq
