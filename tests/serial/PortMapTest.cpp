#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Serial/PortMap.h"

namespace mq {
namespace {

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
