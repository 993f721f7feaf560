// Any bytes as a request to the station's API, as the server hands it over once the HTTP library
// has read it: a method line, a path with its query, which token it carries, and the body. The
// answer is whatever the routes say, always a status and, for an error, a JSON object; the
// station behind it runs on its own loop as it does in the program, with a label folder and a
// record of its own and no machines.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Json.h"
#include "station/HttpApi.h"
#include "station/Station.h"
#include "station/Tokens.h"

namespace {

using namespace mq::station;

struct Rig {
  std::string dir;
  mq::PollEventLoop loop;
  mq::SystemClock clock;
  std::unique_ptr<Station> station;
  std::unique_ptr<Tokens> tokens;
  std::unique_ptr<HttpApi> api;
  std::string token[4];
  std::thread thread;

  Rig() {
    dir = std::filesystem::temp_directory_path() / ("marquill-fuzz-http-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/labels");
    StationSettings s;
    s.labelFolder = dir + "/labels";
    s.storeUrl = "sqlite:" + dir + "/station.db";
    s.stationName = "fuzz";
    s.uploadLimit = 1 << 16;
    std::string error;
    if (!mq::JobStore::open(s.storeUrl, mq::StoreAccess::Create, &error)) __builtin_trap();
    station = std::make_unique<Station>(loop, clock, s);
    if (!station->open(&error)) __builtin_trap();
    tokens = std::make_unique<Tokens>(dir + "/tokens");
    for (int r = 0; r < 4; ++r) token[r] = *tokens->add("t" + std::to_string(r), static_cast<Role>(r), nullptr);
    HttpSettings h;
    h.webFolder = std::string(MARQUILL_SOURCE_DIR) + "/station/web";
    h.statusWithoutToken = true;
    api = std::make_unique<HttpApi>(loop, *station, *tokens, clock, h, nullptr);
    api->attach();
    thread = std::thread([this] { loop.run(); });
    thread.detach();  // the fuzzer exits without tearing down
  }
};

std::string_view takeLine(std::string_view& in) {
  const auto nl = in.find('\n');
  std::string_view line = in.substr(0, nl);
  in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  ApiRequest r;
  r.method = std::string(takeLine(in));
  const std::string_view target = takeLine(in);
  const auto q = target.find('?');
  r.path = std::string(target.substr(0, q));
  if (q != std::string_view::npos) {
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
      const auto amp = query.find('&');
      const std::string_view pair = query.substr(0, amp);
      const auto eq = pair.find('=');
      r.query.emplace(std::string(pair.substr(0, eq)),
                      eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1)));
      query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
  }
  const std::string_view who = takeLine(in);
  // "0".."3": a token of that role; anything else is sent as the header is.
  if (who.size() == 1 && who[0] >= '0' && who[0] <= '3') r.authorization = "Bearer " + rig.token[who[0] - '0'];
  else r.authorization = std::string(who);
  r.body = std::string(in);
  r.contentLength = r.body.size();
  r.loopbackPeer = true;
  r.peer = "127.0.0.1:1";

  if (r.path == "/api/events") return 0;  // a stream, served by the server's thread
  // A job started by a request is stopped again, so that every input meets an idle station.
  const ApiResponse a = rig.api->serve(r);
  if (a.status < 200 || a.status > 599) __builtin_trap();
  if (a.status >= 400) {
    const auto j = nlohmann::json::parse(a.body, nullptr, false);
    if (!j.is_object() || !j.contains("error") || !j["error"].is_string()) __builtin_trap();
  }
  if (r.path == "/api/job/start" && a.status == 200) {
    ApiRequest stop;
    stop.method = "POST";
    stop.path = "/api/job/stop";
    stop.authorization = "Bearer " + rig.token[1];
    rig.api->serve(stop);
  }
  return 0;
}
