// Any bytes as lines of the line protocol, each answered as the station's loop answers a PLC's
// command, for a client of the role the first byte picks: every answer is one line of printable
// ASCII beginning "OK " or "ER <code> ", and the station answers the next. Uploaded labels are not
// its business (the HTTP fuzzer's): its folder holds none, so every path meets the folder's checks.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "station/LineServer.h"
#include "station/Station.h"
#include "store/JobStore.h"

namespace {

using namespace mq::station;

struct Rig {
  std::string dir;
  mq::PollEventLoop loop;
  mq::SystemClock clock;
  std::unique_ptr<Station> station;

  Rig() {
    dir = std::filesystem::temp_directory_path() / ("marquill-fuzz-line-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/labels");
    StationSettings s;
    s.labelFolder = dir + "/labels";
    s.storeUrl = "sqlite:" + dir + "/station.db";
    s.stationName = "fuzz";
    s.stopWait = std::chrono::milliseconds(10);
    std::string error;
    if (!mq::JobStore::open(s.storeUrl, mq::StoreAccess::Create, &error)) __builtin_trap();
    station = std::make_unique<Station>(loop, clock, s);
    if (!station->open(&error)) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  if (size == 0) return 0;
  const Role role = static_cast<Role>(data[0] % 4);
  std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!in.empty()) {
    const auto nl = in.find('\n');
    std::string line(in.substr(0, std::min(nl, mq::station::line::kMaxLine)));
    in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string reply = answerLine(*rig.station, line, role);
    if (reply.rfind("OK ", 0) != 0 && reply.rfind("ER ", 0) != 0) __builtin_trap();
    if (reply.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    // A job a line started ends before the next input.
    rig.station->stop();
    rig.loop.runUntil([&] { return rig.station->state() == State::Idle || rig.station->state() == State::Fault; },
                      std::chrono::milliseconds(2000));
  }
  return 0;
}
