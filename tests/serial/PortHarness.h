#pragma once
// A port under test with its owner on a headless loop, recording every notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Serial/cnComm.h"

namespace mq::test {

// Every byte value in a repeating, position-dependent order, so loss, duplication, reordering
// or any byte the line discipline would rewrite (CR, ^C, ^Q, ...) shows.
inline std::string frame(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

// A line setting, and whether the port takes it.
struct LineCase {
  int32_t speed;
  int bits, parity, stop;
  bool ok;
};

struct PortHarness : ::testing::Test {
  static constexpr int32_t kPort = 7;
  PortMap map;
  PollEventLoop loop;
  std::vector<ComMessage> messages;
  ComOwner owner{loop, [this](const ComMessage& m) { messages.push_back(m); }};
  cnComm port;

  // Maps kPort to `device` alone and gives the port its owner.
  void mapTo(const std::string& device) {
    map.setPattern("");
    map.set(kPort, device);
    port.SetPort(kPort, map);
    port.SetOwner(&owner);
  }
  bool open() { return port.Open() && port.SetupPort() && port.SetState(115200, 8, NOPARITY, ONESTOPBIT); }
  std::size_t count(uint32_t message) const {
    return static_cast<std::size_t>(
        std::count_if(messages.begin(), messages.end(), [&](const ComMessage& m) { return m.message == message; }));
  }
  bool waitFor(uint32_t message, std::size_t n) {
    return loop.runUntil([&] { return count(message) >= n; }, std::chrono::seconds(3));
  }
  // Lets the monitor and the loop run for a while, to show that nothing more arrives.
  void settle() {
    loop.runUntil([] { return false; }, std::chrono::milliseconds(150));
  }
  std::string readAll() {
    std::string out;
    char buf[1000];
    while (uint32_t n = port.Read(buf, sizeof buf, 20)) out.append(buf, n);
    return out;
  }
  // Each setting that the port takes reads back as set; one that it refuses changes nothing.
  void expectLineSettings(std::initializer_list<LineCase> cases) {
    for (const auto& c : cases) {
      const auto before = port.GetState();
      EXPECT_EQ(port.SetState(c.speed, c.bits, c.parity, c.stop), c.ok) << c.speed;
      if (c.ok) EXPECT_EQ(port.GetState(), (LineSettings{c.speed, c.bits, c.parity, c.stop})) << c.speed;
      else EXPECT_EQ(port.GetState(), before) << c.speed;
    }
  }
  // Runs the loop, reading what arrives, until `size` bytes came or 5 s passed.
  std::string readUntil(std::size_t size) {
    std::string got;
    loop.runUntil(
        [&] {
          got += readAll();
          return got.size() >= size;
        },
        std::chrono::seconds(5));
    return got;
  }
};

}  // namespace mq::test
