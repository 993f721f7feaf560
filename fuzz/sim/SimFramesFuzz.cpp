// A simulated machine on arbitrary bytes, cut into arbitrary reads, with time moving between
// them: its frame reader and state machine must reject or take every frame within their bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/sim/Machine.h"

namespace {

mq::sim::Log& quietLog() {
  static mq::sim::Log log;
  static bool opened = log.open("/dev/null", true, nullptr);
  (void)opened;
  return log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace std::chrono_literals;
  if (size < 2) return 0;
  mq::sim::MachineSetup setup;
  setup.heads = 1 + data[0] % 8;
  setup.faults.resendEvery = data[1] % 4;
  setup.faults.garbleEvery = data[1] / 4 % 3;
  setup.trigger = 20ms;
  setup.replyGap = 5ms;
  setup.frameTimeout = 50ms;
  setup.resyncQuiet = 10ms;
  bool open = true;
  mq::sim::Machine::Wiring wiring{[](int, const std::string&) {}, [&] { open = false; }, [&](int) { return open; }};
  mq::sim::Machine machine(setup, quietLog(), wiring);
  auto now = mq::sim::Clock::now();
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  // Each read: one byte of length (0: the line closes), one of time passing, then the bytes.
  while (rest.size() >= 2 && !machine.vanished()) {
    const std::size_t length = static_cast<uint8_t>(rest[0]) * 64;
    now += std::chrono::milliseconds(static_cast<uint8_t>(rest[1]) % 80);
    rest.remove_prefix(2);
    machine.run(now);
    if (length == 0) {
      machine.lineClosed(mq::sim::Machine::Pty, now);
      continue;
    }
    const std::size_t take = std::min(length, rest.size());
    machine.received(static_cast<int>(take % 2), rest.substr(0, take), now);
    rest.remove_prefix(take);
  }
  machine.run(now + 1s);
  machine.finish();
  return 0;
}
