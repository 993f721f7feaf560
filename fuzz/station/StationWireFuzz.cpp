// Any bytes as what a client sends on a connection to the station's HTTP server: the HTTP
// library's reading of them, then the server's own checks before the body (route, size, token,
// role) and the answer. "@T" in the input stands for an operator's token. The server, its station
// and loop run for the whole session; an input is one connection, written, then read until the
// server closes it or a moment passes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "station/HttpServer.h"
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
  std::unique_ptr<HttpServer> server;
  std::string token;
  int port = 0;

  Rig() {
    dir = std::filesystem::temp_directory_path() / ("marquill-fuzz-wire-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/labels");
    StationSettings s;
    s.labelFolder = dir + "/labels";
    s.storeUrl = "sqlite:" + dir + "/station.db";
    s.uploadLimit = 1 << 16;
    std::string error;
    if (!mq::JobStore::open(s.storeUrl, mq::StoreAccess::Create, &error)) __builtin_trap();
    station = std::make_unique<Station>(loop, clock, s);
    if (!station->open(&error)) __builtin_trap();
    tokens = std::make_unique<Tokens>(dir + "/tokens");
    token = *tokens->add("op", Role::Operator, nullptr);
    HttpSettings h;
    h.listen = {"127.0.0.1:0"};
    h.webFolder = std::string(MARQUILL_SOURCE_DIR) + "/station/web";
    h.readTimeout = std::chrono::seconds(1);
    h.wrongTokenDelay = std::chrono::milliseconds(1);  // the delay is the tests' business, not the fuzzer's
    server = std::make_unique<HttpServer>(loop, *station, *tokens, clock, h, nullptr);
    if (!server->start(&error)) __builtin_trap();
    port = server->ports().at(0);
    std::thread([this] { loop.run(); }).detach();  // the fuzzer exits without tearing down
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (std::size_t at; (at = bytes.find("@T")) != std::string::npos;) bytes.replace(at, 2, rig.token);

  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Closed with a reset, so that thousands of connections a second leave no local port waiting
  // in TIME_WAIT (the fuzzer would run out of them, not the server).
  const linger reset{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(rig.port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (errno == ECONNREFUSED) __builtin_trap();  // the server no longer listens
    ::close(fd);
    return 0;
  }
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  char buf[16384];
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    if (::recv(fd, buf, sizeof buf, 0) <= 0) break;
  }
  ::close(fd);
  return 0;
}
