#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Serial/PortMap.h"

namespace mq {
namespace {

TEST(PortMap, HostileEntriesAreReportedEscaped) {
  // Whatever a file or the environment holds, the report shows it without letting a terminal
  // act on it: no NUL, no escape sequence, no bytes that are not text.
  const struct Case {
    std::string entry;
    std::string shown;
  } cases[] = {
      {std::string("1=dev\0null", 10), "\"dev\\0null\""},
      {"1=\x1b]0;owned\x07\x1b[2J", "\"\\x1b]0;owned\\x07\\x1b[2J\""},
      {"pattern=\x1b[31m{n}", "\"\\x1b[31m{n}\""},
      {"1=tty\xff\xfe", "\"tty\\xff\\xfe\""},
      {"1=tty\xc2\x9b" "31m", "\"tty\\xc2\\x9b31m\""},  // the one-character CSI of C1
      {"1=a\\b\tc", "\"a\\\\b\\tc\""},
      {"1=串口", "\"串口\""},  // text that is text stays itself
  };
  for (const auto& c : cases) {
    PortMap m;
    m.addProfile("[Ports]\n" + c.entry + "\n", "SerialPorts.ini");
    ASSERT_EQ(m.problems().size(), 1u) << c.shown;
    const std::string& p = m.problems()[0];
    EXPECT_NE(p.find(c.shown), std::string::npos) << p;
    for (char ch : p) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << p;
  }
}

TEST(PortMap, AProfileAtItsSizeLimitIsReadWhole) {
  // 1 MiB of blank lines, the entries at its end: they are found (the time it takes is measured
  // by bench_serial).
  std::string text = "[Ports]\n" + std::string((1 << 20) - 64, '\n') + "pattern=\n1=/dev/ttyUSB4\n1024=/dev/ttyACM9\n";
  PortMap m;
  m.addProfile(text, "SerialPorts.ini");
  EXPECT_TRUE(m.problems().empty());
  EXPECT_EQ(m.device(1), "/dev/ttyUSB4");
  EXPECT_EQ(m.device(1024), "/dev/ttyACM9");
  EXPECT_EQ(m.device(2), std::nullopt);
}

TEST(PortMap, DefaultNamesTheStandardSerialDevices) {
  PortMap m;
  struct Case {
    int32_t port;
    std::optional<std::string> device;
  } cases[] = {{1, "/dev/ttyS0"}, {2, "/dev/ttyS1"}, {10, "/dev/ttyS9"}, {1024, "/dev/ttyS1023"},
               {0, std::nullopt}, {-3, std::nullopt}, {1025, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(m.device(c.port), c.device) << c.port;
}

TEST(PortMap, ProfileEntriesAndPatternReplaceTheDefault) {
  PortMap m;
  m.addProfile(
      "; USB adapters\r\n"
      "[ports]\r\n"
      "pattern = /dev/ttyUSB{n-1}\r\n"
      "1=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\r\n"
      "3 = /dev/ttyACM0\r\n"
      "[Other]\r\n"
      "2=/dev/ttyS7\r\n",
      "SerialPorts.ini");
  EXPECT_EQ(m.device(1), "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
  EXPECT_EQ(m.device(2), "/dev/ttyUSB1");
  EXPECT_EQ(m.device(3), "/dev/ttyACM0");
  EXPECT_EQ(m.device(8), "/dev/ttyUSB7");
  EXPECT_TRUE(m.problems().empty());

  m.addList("2=/dev/pts/4; pattern=/dev/x{n}-{n-1} ,", "MARQUILL_PORTS");
  EXPECT_EQ(m.device(2), "/dev/pts/4");
  EXPECT_EQ(m.device(1), "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");  // untouched
  EXPECT_EQ(m.device(5), "/dev/x5-4");
  EXPECT_EQ(m.sources(), (std::vector<std::string>{"SerialPorts.ini", "MARQUILL_PORTS"}));

  m.addList("pattern=", "MARQUILL_PORTS");  // only the ports given one by one remain
  EXPECT_EQ(m.device(5), std::nullopt);
  EXPECT_EQ(m.device(3), "/dev/ttyACM0");
}

TEST(PortMap, UnusableEntriesAreIgnoredAndReported) {
  PortMap m;
  m.addList("1=ttyUSB0,2=,0=/dev/a,1025=/dev/b,x=/dev/c,pattern=/dev/fixed,pattern=tty{n},9,12=/dev/ttyUSB3",
            "MARQUILL_PORTS");
  EXPECT_EQ(m.problems().size(), 8u);
  EXPECT_EQ(m.device(1), "/dev/ttyS0");  // the default stays
  EXPECT_EQ(m.device(2), "/dev/ttyS1");
  EXPECT_EQ(m.device(12), "/dev/ttyUSB3");
  EXPECT_EQ(m.device(1025), std::nullopt);
}

TEST(PortMap, TcpLinesNameAHostAndAPort) {
  struct Case {
    const char* entry;
    std::optional<TcpLine> line;
  } cases[] = {
      {"tcp:192.168.1.50:4001", TcpLine{"192.168.1.50", 4001}},
      {"tcp:Printers-Hall2.example:4002", TcpLine{"Printers-Hall2.example", 4002}},
      {"tcp:localhost:1", TcpLine{"localhost", 1}},
      {"tcp:[fd00::50]:65535", TcpLine{"fd00::50", 65535}},
      {"tcp:[fe80::1%eth0]:4001", TcpLine{"fe80::1%eth0", 4001}},
      {"tcp:[::ffff:10.0.0.1]:23", TcpLine{"::ffff:10.0.0.1", 23}},
      {"tcp:fd00::50:4001", std::nullopt},  // IPv6 without brackets
      {"tcp:[fd00::zz]:4001", std::nullopt},
      {"tcp:[fe80::1%]:4001", std::nullopt},
      {"tcp:host:0", std::nullopt},
      {"tcp:host:65536", std::nullopt},
      {"tcp:host:99999999", std::nullopt},
      {"tcp:host:", std::nullopt},
      {"tcp:host:40a1", std::nullopt},
      {"tcp:host", std::nullopt},
      {"tcp::4001", std::nullopt},
      {"tcp:-oProxyCommand=x:22", std::nullopt},
      {"tcp:two words:4001", std::nullopt},
      {"tcp:a/b:4001", std::nullopt},
      {"TCP:host:4001", std::nullopt},
      {"/dev/ttyS0", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseTcpLine(c.entry), c.line) << c.entry;
    if (c.line) EXPECT_EQ(parseTcpLine(c.line->text()), c.line) << c.entry;  // the text reads back the same
  }
  EXPECT_EQ(parseTcpLine("tcp:[fd00::50]:4001")->text(), "tcp:[fd00::50]:4001");
}

TEST(PortMap, TcpLinesMapInTheFileAndTheEnvironment) {
  PortMap m;
  m.addProfile("[Ports]\n3=tcp:192.168.1.50:4001\n4 = tcp:[fd00::50]:4002\n5=tcp:nowhere\n", "SerialPorts.ini");
  m.addList("6=tcp:hall2-server:4001;7=tcp:[fe80::2%enp3s0]:4003,8=tcp:fd00::1:4001", "MARQUILL_PORTS");
  EXPECT_EQ(m.device(3), "tcp:192.168.1.50:4001");
  EXPECT_EQ(m.tcpLine(3), (TcpLine{"192.168.1.50", 4001}));
  EXPECT_EQ(m.tcpLine(4), (TcpLine{"fd00::50", 4002}));
  EXPECT_EQ(m.tcpLine(6), (TcpLine{"hall2-server", 4001}));
  EXPECT_EQ(m.tcpLine(7), (TcpLine{"fe80::2%enp3s0", 4003}));
  EXPECT_EQ(m.device(5), "/dev/ttyS4");  // refused: the default stays
  EXPECT_EQ(m.device(8), "/dev/ttyS7");
  EXPECT_EQ(m.tcpLine(1), std::nullopt);
  ASSERT_EQ(m.problems().size(), 2u);
  EXPECT_NE(m.problems()[0].find("port 5 TCP line \"tcp:nowhere\""), std::string::npos) << m.problems()[0];
  // A pattern names devices only.
  m.addList("pattern=tcp:server:{n}", "MARQUILL_PORTS");
  EXPECT_EQ(m.device(9), "/dev/ttyS8");
}

TEST(PortMap, StandardReadsTheConfigFolderThenTheEnvironment) {
  auto dir = std::filesystem::temp_directory_path() / ("marquill-portmap-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / PortMap::kFileName) << "[Ports]\n1=/dev/ttyUSB0\n2=/dev/ttyUSB1\n";
  ::setenv("MARQUILL_CONFIG_DIR", dir.c_str(), 1);
  ::setenv("MARQUILL_PORTS", "2=/dev/pts/9", 1);
  PortMap m = PortMap::standard();
  EXPECT_EQ(portMapFile(), (dir / PortMap::kFileName).string());
  EXPECT_EQ(m.device(1), "/dev/ttyUSB0");
  EXPECT_EQ(m.device(2), "/dev/pts/9");
  EXPECT_EQ(m.device(3), "/dev/ttyS2");
  ::unsetenv("MARQUILL_PORTS");
  std::filesystem::remove_all(dir);
  m = PortMap::standard();  // no file in the named folder: the default alone
  EXPECT_EQ(m.device(1), "/dev/ttyS0");
  EXPECT_TRUE(m.sources().empty());
  ::unsetenv("MARQUILL_CONFIG_DIR");
}

}  // namespace
}  // namespace mq
