// marquill-sim driven over its pseudo-terminals (and TCP ports) with frames built by hand.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/Files.h"
#include "platform/Png.h"
#include "tests/support/SimProcess.h"

namespace mq::test {
namespace {

using frames::dataFrame;
using frames::params;

// The kernel removes a pseudo-terminal's node a moment after its last end closed.
bool disappears(const std::string& path) {
  for (int i = 0; i < 200 && std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return !std::filesystem::exists(path);
}

std::string blankBand(int columns) { return std::string(16 * static_cast<std::size_t>(columns), '\0'); }

// Hello, parameters, the first data and the start, each answered as the exchange says.
void startPrinting(SimLine& line, const std::string& band, int columns, int heads = 1) {
  line.send("$H!");
  ASSERT_EQ(line.receiveUntil("H"), "H");
  line.send(params(columns));
  ASSERT_EQ(line.receiveUntil("U"), "U");
  line.send(dataFrame(band, heads) + "$S1!");  // as the program sends them: back to back
  ASSERT_EQ(line.receiveUntil("S"), "S");
}

TEST(SimExchange, HelloParamsDataStartPrintsAndStop) {
  TempDir out("sim-save");
  SimProcess sim({"--trigger-ms", "150", "--save", out.path()}, test::Products::OnTrigger);
  SimLine line(sim.machine(1).pty);
  std::string band1 = blankBand(10), band2 = blankBand(10);
  band1[8] = '\x80';
  band2[16 * 5 + 3] = '\x0f';
  startPrinting(line, band1, 10);

  EXPECT_EQ(line.receiveUntil("N"), "XN");
  line.send(dataFrame(band2));
  EXPECT_EQ(line.receiveUntil("N"), "XN");
  line.send("$S0!");
  EXPECT_EQ(line.receiveUntil("S"), "S");
  EXPECT_EQ(line.receiveFor(400), "");  // stopped: no more prints

  auto prints = sim.events("print", 1);
  ASSERT_EQ(prints.size(), 2u);
  EXPECT_EQ(prints[0]["dots"], 1);
  EXPECT_EQ(prints[1]["dots"], 4);
  EXPECT_NE(prints[0]["band"], prints[1]["band"]);
  EXPECT_EQ(prints[0]["file"], out.file("machine1-print1.png"));
  EXPECT_TRUE(fileExists(out.file("machine1-print2.png")));
  // "X" and "N" leave apart, so the program reads them as two answers.
  std::vector<double> at;
  for (auto& r : sim.events("reply", 1))
    if (r["reply"] == "X" || r["reply"] == "N") at.push_back(r["t"].get<double>());
  ASSERT_EQ(at.size(), 4u);
  EXPECT_GE(at[1] - at[0], 0.045);
  auto params = sim.events("frame", 1)[1];
  EXPECT_EQ(params["frame"], "params");
  EXPECT_EQ(params["period"], 1250);
  EXPECT_EQ(params["delay"], 160);
  EXPECT_EQ(params["columns"], 10);
  EXPECT_EQ(sim.stop(), 0);
}

TEST(SimExchange, EachMachineOnItsOwnPortAndFaultsPerMachine) {
  SimProcess sim({"--machines", "2", "--instrument", "--first-port", "5", "--silent=2"}, test::Products::OnTrigger);
  ASSERT_EQ(sim.devices().size(), 3u);
  EXPECT_EQ(sim.machine(2).port, 6);
  EXPECT_EQ(sim.instrument(1).port, 7);
  EXPECT_EQ(sim.portsLine(), "5=" + sim.machine(1).pty + ",6=" + sim.machine(2).pty + ",7=" + sim.instrument(1).pty);
  SimLine one(sim.machine(1).pty), two(sim.machine(2).pty);
  one.send("$H!");
  two.send("$H!");
  EXPECT_EQ(one.receiveUntil("H"), "H");
  EXPECT_EQ(two.receiveFor(200), "");
  EXPECT_EQ(sim.events("fault", 2).at(0)["fault"], "silent");

  SimProcess listed({"--machines", "2", "--ports", "3,1"});
  EXPECT_EQ(listed.portsLine(), "3=" + listed.machine(1).pty + ",1=" + listed.machine(2).pty);
}

TEST(SimExchange, ClosingTheLineWhilePrintingEndsTheRun) {
  SimProcess sim({"--trigger-ms", "200"}, test::Products::OnTrigger);
  auto line = std::make_unique<SimLine>(sim.machine(1).pty);
  startPrinting(*line, blankBand(10), 10);
  ASSERT_EQ(line->receiveUntil("X"), "X");
  line.reset();
  ASSERT_EQ(sim.waitFor([](const Json& e) { return e.value("warning", "") == "closed-while-printing"; }).size(), 1u);
  SimLine again(sim.machine(1).pty);
  EXPECT_EQ(again.receiveFor(250), "");
  EXPECT_EQ(sim.events("print").size(), 1u);
}

// The head's orientation undone: every case puts the dots of the label's top-left corner (and
// a few more) where that orientation sends them.
TEST(SimPictures, OrientationFlagsAreUndone) {
  struct Dot {
    int group, byte, mask;
  };
  struct Pixel {
    int x, y;
  };
  struct Case {
    std::vector<std::string> flags;
    std::vector<Dot> dots;
    std::vector<Pixel> black;
  } cases[] = {
      {{}, {{0, 8, 0x80}, {0, 7, 0x01}, {3, 0, 0x80}}, {{0, 0}, {0, 127}, {3, 64}}},
      {{"--upside-down"}, {{0, 7, 0x01}, {0, 8, 0x80}, {3, 15, 0x01}}, {{0, 0}, {0, 127}, {3, 64}}},
      {{"--mirror"}, {{9, 8, 0x80}, {0, 15, 0x01}}, {{0, 0}, {9, 63}}},
      {{"--mirror", "--upside-down"}, {{9, 7, 0x01}}, {{0, 0}}},
  };
  for (const auto& c : cases) {
    std::string flags;
    for (auto& f : c.flags) flags += f + " ";
    SCOPED_TRACE(flags);
    TempDir out("sim-png");
    std::vector<std::string> args{"--trigger-ms", "50", "--save", out.path()};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    SimProcess sim(args, test::Products::OnTrigger);
    SimLine line(sim.machine(1).pty);
    std::string band = blankBand(10);
    for (const auto& d : c.dots) band[16 * d.group + d.byte] = static_cast<char>(d.mask);
    startPrinting(line, band, 10);
    ASSERT_EQ(line.receiveUntil("X"), "X");
    ColorBitmap png;
    ASSERT_TRUE(readPng(out.file("machine1-print1.png"), png));
    ASSERT_EQ(png.width(), 10);
    ASSERT_EQ(png.height(), 128);
    int blackCount = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 10; ++x) blackCount += (png.at(x, y) & 0xFFFFFF) == 0;
    EXPECT_EQ(blackCount, static_cast<int>(c.black.size()));
    for (const auto& p : c.black) EXPECT_EQ(png.at(p.x, p.y) & 0xFFFFFF, 0u) << p.x << "," << p.y;
  }
}

TEST(SimRejections, MalformedOrMisplacedFramesAreRejectedAndNotAnswered) {
  auto withByte = [](std::string s, std::size_t i, char c) {
    s[i] = c;
    return s;
  };
  frames::ParamValues badMode;
  badMode.mode = 2;
  frames::ParamValues noColumns;
  noColumns.columns = 0;
  const std::string band = blankBand(10);
  const std::pair<std::string, std::string> hello{"$H!", "H"}, par{params(10), "U"}, first{dataFrame(band), ""},
      started{dataFrame(band) + "$S1!", "S"};
  std::string otherHead = dataFrame(band, 2);
  otherHead[2 + 160 + 5] = 1;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> setup;  // frames and their answers first
    std::string bad;
    const char* reason;
  } cases[] = {
      {"stray text", {}, {}, "hello\r\n", "outside a frame"},
      {"unknown command", {}, {}, "$Q!", "unknown command"},
      {"hello without end", {}, {}, "$H?", "byte 2 is 0x3f"},
      {"params end", {}, {hello}, withByte(params(10), 14, '?'), "byte 14 is 0x3f"},
      {"params pair", {}, {hello}, withByte(withByte(params(10), 2, '\xff'), 3, '\0'), "period: bytes 2 and 3"},
      {"params mode", {}, {hello}, params(badMode), "byte 13 is 0x02"},
      {"params columns", {}, {hello}, params(noColumns), "columns 0"},
      {"params before hello", {}, {}, params(10), "before any hello"},
      {"data before params", {}, {hello}, dataFrame(band), "before any parameters"},
      {"data a byte too long", {}, {hello, par}, "$N" + band + std::string(1, '\0') + "!", "byte 162 is 0x00"},
      {"data a byte short", {"--frame-timeout-ms", "100"}, {hello, par}, "$N" + band.substr(1) + "!",
       "incomplete data frame: 162 of 163"},
      {"other head's share", {"--heads", "2"}, {hello, par}, otherHead, "beyond this machine's band"},
      {"start before data", {}, {hello, par}, "$S1!", "before any data"},
      {"start of another mode", {}, {hello, par, first}, "$S4!", "does not match mode 1"},
      {"start code", {}, {}, "$S2!", "not 0, 1 or 4"},
      {"font tag", {}, {}, "$TX ", "neither"},
      {"font of the other length", {"--frame-timeout-ms", "100"}, {}, "$TC " + std::string(5992, '\x11') + "!",
       "incomplete font frame: 5997 of 11965"},
      {"data not asked for", {"--trigger-ms", "100000"}, {hello, par, started}, dataFrame(band),
       "not asked for"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim(c.args, test::Products::OnTrigger);
    SimLine line(sim.machine(1).pty);
    for (const auto& [frame, answer] : c.setup) {
      line.send(frame);
      ASSERT_EQ(line.receiveFor(answer.empty() ? 30 : 100), answer);
    }
    line.send(c.bad);
    auto rejected = sim.waitEvent("reject");
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_NE(rejected[0]["reason"].get<std::string>().find(c.reason), std::string::npos) << rejected[0].dump();
    EXPECT_EQ(line.receiveFor(60), "");
    // Listening again once the line has been quiet, when the frame's bytes could not be told apart.
    if (rejected[0]["resync"] == true) {
      ASSERT_EQ(sim.waitEvent("resync").size(), 1u);
    }
    line.send("$H!");
    EXPECT_EQ(line.receiveUntil("H"), "H");
    EXPECT_EQ(sim.stop(), 3);
  }
}

TEST(SimFaults, SilentIgnoreHelloSlowAndGarbled) {
  {
    SimProcess sim({"--silent"}, test::Products::OnTrigger);
    SimLine line(sim.machine(1).pty);
    line.send("$H!");
    EXPECT_EQ(line.receiveFor(200), "");
    EXPECT_EQ(sim.events("frame").size(), 1u);  // read and logged all the same
    EXPECT_EQ(sim.events("fault").at(0)["withheld"], "H");
  }
  {
    SimProcess sim({"--ignore-hello", "2"}, test::Products::OnTrigger);
    SimLine line(sim.machine(1).pty);
    for (int i = 0; i < 2; ++i) {
      line.send("$H!");
      EXPECT_EQ(line.receiveFor(150), "") << i;
    }
    line.send("$H!");
    EXPECT_EQ(line.receiveUntil("H"), "H");
    EXPECT_EQ(sim.events("fault").size(), 2u);
  }
  {
    SimProcess sim({"--slow-ms", "250"}, test::Products::OnTrigger);
    SimLine line(sim.machine(1).pty);
    const auto sent = std::chrono::steady_clock::now();
    line.send("$H!");
    EXPECT_EQ(line.receiveUntil("H", 2000), "H");
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(240));
  }
  {
    SimProcess sim({"--garble-every", "2"}, test::Products::OnTrigger);
    SimLine line(sim.machine(1).pty);
    line.send("$H!");
    EXPECT_EQ(line.receiveUntil("H"), "H");
    line.send(params(10));
    EXPECT_EQ(line.receiveUntil("\xfe"), "\xff\x13#U~\xfe");
    EXPECT_EQ(sim.events("reply").at(1)["garbled"], true);
  }
}

TEST(SimFaults, ResendAsksForTheSameDataAndChecksIt) {
  for (bool same : {true, false}) {
    SCOPED_TRACE(same ? "sent again unchanged" : "sent again changed");
    SimProcess sim({"--resend-every", "2", "--trigger-ms", "150"}, test::Products::OnTrigger);
    SimLine line(sim.machine(1).pty);
    std::string band1 = blankBand(10), band2 = blankBand(10), changed = blankBand(10);
    band1[0] = 1;
    band2[1] = 1;
    changed[2] = 1;
    startPrinting(line, band1, 10);
    ASSERT_EQ(line.receiveUntil("N"), "XN");
    line.send(dataFrame(band2));  // print 2's data: taken as damaged
    ASSERT_EQ(line.receiveUntil("Z"), "Z");
    line.send(dataFrame(same ? band2 : changed));
    ASSERT_EQ(line.receiveUntil("N"), "XN");
    auto prints = sim.events("print");
    ASSERT_EQ(prints.size(), 2u);
    std::vector<Json> data;
    for (auto& f : sim.events("frame"))
      if (f["frame"] == "data") data.push_back(f);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(prints[1]["band"], data[2]["band"]);  // what came after "Z" is printed
    line.send(dataFrame(band1));  // print 3: taken
    ASSERT_EQ(line.receiveUntil("N"), "XN");
    EXPECT_EQ(sim.events("error").size(), same ? 0u : 1u);
    EXPECT_EQ(sim.stop(), same ? 0 : 3);
  }
}

TEST(SimFaults, VanishHangsUpLikeAnUnpluggedAdapter) {
  SimProcess sim({"--vanish-after", "2", "--trigger-ms", "100"}, test::Products::OnTrigger);
  const std::string path = sim.machine(1).pty;
  SimLine line(path);
  startPrinting(line, blankBand(10), 10);
  ASSERT_EQ(line.receiveUntil("N"), "XN");
  line.send(dataFrame(blankBand(10)));
  EXPECT_EQ(line.receiveUntil("X"), "X");
  EXPECT_TRUE(line.hungUp());
  ASSERT_EQ(sim.waitFor([](const Json& e) { return e["event"] == "fault" && e["fault"] == "vanish"; }).size(), 1u);
  line.close();
  EXPECT_TRUE(disappears(path));
  EXPECT_EQ(sim.events("print").size(), 2u);
  EXPECT_EQ(sim.stop(), 0);

  SimProcess atOnce({"--vanish-after", "0"});
  SimLine first(atOnce.machine(1).pty);
  first.send("$H!");
  EXPECT_TRUE(first.hungUp());
  EXPECT_EQ(atOnce.events("reply").size(), 0u);
}

// ---- font download -------------------------------------------------------------------------

std::string record(int r, std::size_t length) {
  std::string out(length, '\0');
  for (std::size_t i = 0; i < length; i += 7) out[i] = static_cast<char>((r * 31 + i) & 0xff);
  return out;
}

TEST(SimFont, RecordsAreAcknowledgedAndSavedAsTheLibraryFile) {
  TempDir out("sim-hzk");
  SimProcess sim({"--save", out.path()}, test::Products::OnTrigger);
  SimLine line(sim.machine(1).pty);
  std::string library = "C:";
  for (int r = 0; r < 100; ++r) {
    const std::string rec = record(r, 11960);
    library += rec;
    if (r % 10 == 3) {  // the bytes cut anywhere: the machine reassembles the frame
      line.send("$T");
      line.send("C " + rec.substr(0, 100));
      line.send(rec.substr(100) + "!");
    } else {
      line.send("$TC ");
      line.send(rec);
      line.send("!");
    }
    ASSERT_EQ(line.receiveUntil("$TC !"), "$TC !") << r;
  }
  auto saved = readFile(out.file("machine1.hzk"), 2'000'000);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 1196002u);
  EXPECT_TRUE(*saved == library);
  EXPECT_EQ(sim.events("frame").back()["record"], 100);
  EXPECT_EQ(sim.stop(), 0);
}

TEST(SimFont, EnglishLibraryEqualsTheFileTheCommandLineWrites) {
  TempDir out("sim-hzk");
  const std::string cli = std::string(MARQUILL_BIN_DIR) + "/marquill-cli";
  std::string expected;
  const std::string made = out.file("english.hzk");
  if (std::filesystem::exists(cli) &&
      std::system(("'" + cli + "' fontlib -o '" + made + "' --english >/dev/null 2>&1").c_str()) == 0) {
    expected = readFile(made, 2'000'000).value_or("");
  } else {  // no font library command in this build: records of our own
    expected = "E:";
    for (int r = 0; r < 95; ++r) expected += record(r, 5992);
    expected += std::string(5 * 5992, '\0');
  }
  ASSERT_EQ(expected.size(), 599202u);
  SimProcess sim({"--save", out.path()}, test::Products::OnTrigger);
  SimLine line(sim.machine(1).pty);
  for (int r = 0; r < 95; ++r) {
    line.send("$TE ");
    line.send(expected.substr(2 + 5992 * static_cast<std::size_t>(r), 5992));
    line.send("!");
    ASSERT_EQ(line.receiveUntil("$TE !"), "$TE !") << r;
  }
  auto saved = readFile(out.file("machine1.hzk"), 2'000'000);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(*saved == expected);
}

TEST(SimFont, FaultsDuringADownload) {
  TempDir out("sim-hzk");
  {
    SimProcess sim({"--save", out.path(), "--vanish-after", "3", "--slow-ms", "20"}, test::Products::OnTrigger);
    SimLine line(sim.machine(1).pty);
    for (int r = 0; r < 3; ++r) {
      line.send("$TE " + record(r, 5992) + "!");
      ASSERT_EQ(line.receiveUntil("$TE !"), "$TE !") << r;
    }
    line.send("$TE " + record(3, 5992) + "!");  // on its way out: not taken, not answered
    EXPECT_TRUE(line.hungUp());
    // What arrived before the machine went away is kept.
    auto saved = sim.waitEvent("saved");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["records"], 3);
    auto file = readFile(out.file("machine1.hzk"), 2'000'000).value_or("");
    EXPECT_EQ(file.size(), 599202u);
    EXPECT_TRUE(file.substr(2, 3 * 5992) == record(0, 5992) + record(1, 5992) + record(2, 5992));
    EXPECT_EQ(file.find_first_not_of('\0', 2 + 3 * 5992), std::string::npos);
  }
  {
    SimProcess sim({"--silent"}, test::Products::OnTrigger);
    SimLine line(sim.machine(1).pty);
    line.send("$TC " + record(0, 11960) + "!");
    EXPECT_EQ(line.receiveFor(200), "");
    EXPECT_EQ(sim.events("frame").at(0)["record"], 1);
  }
  {
    // A download cut off by SIGINT: what was received is saved on the way out.
    SimProcess sim({"--save", out.path()}, test::Products::OnTrigger);
    SimLine line(sim.machine(1).pty);
    line.send("$TC " + record(7, 11960) + "!");
    ASSERT_EQ(line.receiveUntil("$TC !"), "$TC !");
    EXPECT_EQ(sim.stop(SIGINT), 0);
    auto file = readFile(out.file("machine1.hzk"), 2'000'000).value_or("");
    EXPECT_EQ(file.size(), 1196002u);
    EXPECT_TRUE(file.substr(0, 2 + 11960) == "C:" + record(7, 11960));
  }
}

// ---- instruments and TCP -------------------------------------------------------------------

TEST(SimInstrument, SendsReadingsWhileTheLineIsHeld) {
  SimProcess sim({"--instrument", "--reading-ms", "40", "--reading-digits", "6"}, test::Products::OnTrigger);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(sim.events("reading").size(), 0u);  // nobody listens yet
  SimLine line(sim.instrument(1).pty);
  EXPECT_EQ(line.receiveUntil("000002", 1000), "000001000002");
  line.close();

  SimProcess listed({"--instruments", "2", "--reading-ms", "30", "--readings", "12.5,13.0"});
  SimLine second(listed.instrument(2).pty);
  EXPECT_EQ(second.receiveUntil("13.0", 1000), "12.513.0");
}

int connectTo(const std::string& tcpName) {
  // "tcp:127.0.0.1:4001"
  auto colon = tcpName.rfind(':');
  const std::string host = tcpName.substr(4, colon - 4);
  const int port = std::stoi(tcpName.substr(colon + 1));
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(SimTcp, TheExchangeOverTcpAndVanishDropsTheConnection) {
  SimProcess sim({"--tcp", "0", "--vanish-after", "1", "--trigger-ms", "100", "--instrument", "--reading-ms", "30"}, test::Products::OnTrigger);
  const std::string tcp = sim.machine(1).tcp;
  ASSERT_EQ(tcp.rfind("tcp:127.0.0.1:", 0), 0u) << tcp;
  EXPECT_EQ(sim.tcpPortsLine(), "1=" + tcp + ",2=" + sim.instrument(1).tcp);
  SimLine line(connectTo(tcp));
  ASSERT_GE(line.fd(), 0);
  ASSERT_FALSE(sim.waitFor([](const Json& e) { return e["event"] == "line" && e["link"] == "tcp"; }).empty());
  {
    SimLine second(connectTo(tcp));  // one connection at a time, as a device server's port
    EXPECT_TRUE(second.hungUp());
  }
  startPrinting(line, blankBand(10), 10);
  EXPECT_EQ(line.receiveUntil("X"), "X");
  EXPECT_TRUE(line.hungUp());
  EXPECT_EQ(connectTo(tcp), -1);
  EXPECT_TRUE(disappears(sim.machine(1).pty));

  SimLine instrument(connectTo(sim.instrument(1).tcp));
  EXPECT_EQ(instrument.receiveUntil("00002", 1000), "0000100002");
}

// ---- the command line ----------------------------------------------------------------------

TEST(SimCommandLine, BadOptionsFailWithAMessage) {
  TempDir dir("sim-cli");
  const char* cases[] = {"--machines 0",          "--machines 2 --silent=3", "--slow-ms abc",
                         "--ports 1,2",           "--machines 2 --ports 4,4", "--vanish-after 2@9",
                         "--first-port 1024 --machines 2", "--bogus"};
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    const std::string err = dir.file("err");
    int st = std::system(("'" + SimProcess::binary() + "' " + args + " >/dev/null 2>'" + err + "'").c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 2);
    EXPECT_FALSE(readFile(err, 65536).value_or("").empty());
  }
  const std::string help = dir.file("help");
  ASSERT_EQ(std::system(("'" + SimProcess::binary() + "' --help >'" + help + "'").c_str()), 0);
  const std::string text = readFile(help, 1 << 20).value_or("");
  for (const char* option : {"--machines", "--heads", "--trigger-ms", "--save", "--mirror", "--upside-down", "--silent",
                             "--ignore-hello", "--resend-every", "--slow-ms", "--vanish-after", "--garble-every",
                             "--instrument", "--tcp", "--json", "MARQUILL_PORTS="})
    EXPECT_NE(text.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace mq::test
