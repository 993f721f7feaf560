// The station's HTTP server under load: GET /api/status from 100 clients at once (p50 and p99 of
// a request's time, in milliseconds), and a job printing the 65 mm label on a pty while event
// streams follow it: a machine's "X" and "N" to the last byte of the next data frame, as a fraction
// of that frame's time on the wire at 115 200 bit/s (10 bits a byte), with no stream and with 50,
// and the CPU the station's loop spends per print.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "Serial/PortMap.h"
#include "app/Application.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Ui.h"
#include "station/HttpServer.h"
#include "station/Station.h"
#include "station/Tokens.h"
#include "tests/support/Labels.h"
#include "tests/support/Pty.h"

namespace mq {
namespace {

namespace fs = std::filesystem;
using namespace station;

double wireSeconds(std::size_t frameBytes) { return static_cast<double>(frameBytes) * 10.0 / 115200.0; }

int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Reads one reply with a Content-Length off a keep-alive connection.
bool readReply(int fd, std::string& buffer) {
  for (;;) {
    const auto head = buffer.find("\r\n\r\n");
    if (head != std::string::npos) {
      const auto cl = buffer.find("Content-Length: ");
      if (cl != std::string::npos && cl < head) {
        const std::size_t n = std::stoul(buffer.substr(cl + 16));
        if (buffer.size() >= head + 4 + n) {
          buffer.erase(0, head + 4 + n);
          return true;
        }
      }
    }
    char buf[16384];
    const ssize_t k = ::recv(fd, buf, sizeof buf, 0);
    if (k <= 0) return false;
    buffer.append(buf, static_cast<std::size_t>(k));
  }
}

// A station on a free loopback port with the 65 mm label in its folder, printing on one pty.
struct Bench {
  SilentUi ui;
  fs::path dir = fs::temp_directory_path() / ("mq_bench_station_" + std::to_string(::getpid()));
  std::unique_ptr<Application> app;
  test::Pty machine;
  PortMap map;
  PollEventLoop loop;
  SystemClock clock;
  std::unique_ptr<Tokens> tokens;
  std::string token;
  std::unique_ptr<Station> station;
  std::unique_ptr<HttpServer> server;
  std::thread runner;
  clockid_t loopCpu{};
  std::atomic<bool> running{false};

  // CPU seconds the loop's thread has used.
  double loopSeconds() const {
    timespec t{};
    clock_gettime(loopCpu, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }

  Bench() {
    fs::remove_all(dir);
    fs::create_directories(dir / "labels");
    app = std::make_unique<Application>(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
    app->initInstance({});
    saveLabel65((dir / "labels" / "label65.hd").string());
    map.setPattern("");
    map.set(1, machine.path());
    StationSettings s;
    s.labelFolder = (dir / "labels").string();
    s.storeUrl = "sqlite:" + (dir / "station.db").string();
    s.stationName = "bench";
    std::string error;
    if (!JobStore::open(s.storeUrl, StoreAccess::Create, &error)) throw std::runtime_error(error);
    station = std::make_unique<Station>(loop, clock, s, &map);
    if (!station->open(&error)) throw std::runtime_error(error);
    tokens = std::make_unique<Tokens>((dir / "tokens").string());
    token = *tokens->add("bench", Role::Admin, nullptr);
    HttpSettings h;
    h.listen = {"127.0.0.1:0"};
    server = std::make_unique<HttpServer>(loop, *station, *tokens, clock, h, nullptr);
    if (!server->start(&error)) throw std::runtime_error(error);
    runner = std::thread([this] {
      pthread_getcpuclockid(pthread_self(), &loopCpu);
      running = true;
      loop.run();
    });
    while (!running) std::this_thread::yield();
  }
  ~Bench() {
    server->stop();
    loop.post([this] { station->shutdown([this] { loop.quit(); }); });
    runner.join();
    server.reset();
    station.reset();
    fs::remove_all(dir);
  }
  int port() const { return server->ports().at(0); }

  // Twenty elements over a 65 mm, one-head label: fourteen texts in two faces, two dates, a
  // counter, a barcode with its caption counting, a picture.
  void saveLabel65(const std::string& path) {
    CMarquillDoc& doc = app->document();
    doc.newDocument();
    Renderer& r = app->renderer();
    const int32_t o = test::kAreaOrigin;
    ElementList l;
    for (int i = 0; i < 14; ++i)
      l.push_back(test::textElement(r, kKindText, i % 2 ? "批号 B-17" : "LOT 0001", o + (i % 4) * 110, o + (i / 4) * 24,
                                    -18, i % 3 ? "宋体" : "Arial"));
    for (int i = 0; i < 2; ++i) {
      auto d = test::textElement(r, kKindDate, "2026-12-24 ", o + 250 + i * 120, o + 100, -16);
      d->dateFormat = 2;
      d->monthOffset = 6 * i;
      l.push_back(std::move(d));
    }
    l.push_back(test::counterElement(r, 1, 1, 999999, o + 4, o + 100));
    test::addBarcode(l, r, 41, 999999, o + 300, o + 2);
    l.push_back(test::pictureElement(r, (dir / "logo.bmp").string(), o + 420, o + 90));
    for (auto& e : l) test::addElement(doc, r, std::move(e));
    doc.heads[0].port = 1;
    std::string error;
    if (!doc.saveFile(path, &error)) throw std::runtime_error(error);
  }

  std::string request(const std::string& method, const std::string& path, const std::string& body = {}) {
    return method + " " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  bool call(const std::string& method, const std::string& path, const std::string& body = {}) {
    const int fd = connectTo(port());
    const std::string r = request(method, path, body);
    std::string buffer;
    const bool ok = ::send(fd, r.data(), r.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(r.size()) &&
                    readReply(fd, buffer) && buffer.empty() == true;
    ::close(fd);
    return ok;
  }
};

void BM_StatusFrom100Clients(benchmark::State& state) {
  Bench b;
  constexpr int kClients = 100, kEach = 50;
  std::vector<double> ms;
  std::mutex m;
  for (auto _ : state) {
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&] {
        const int fd = connectTo(b.port());
        const std::string r = b.request("GET", "/api/status");
        std::string buffer;
        std::vector<double> mine;
        for (int i = 0; i < kEach; ++i) {
          const auto t0 = std::chrono::steady_clock::now();
          if (::send(fd, r.data(), r.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(r.size()) || !readReply(fd, buffer)) {
            ++failed;
            break;
          }
          mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        ::close(fd);
        std::lock_guard lock(m);
        ms.insert(ms.end(), mine.begin(), mine.end());
      });
    for (auto& t : clients) t.join();
    if (failed) state.SkipWithError("a request failed");
  }
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["requests"] = static_cast<double>(ms.size());
}
BENCHMARK(BM_StatusFrom100Clients)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReplyToNextFrameWhileWatched(benchmark::State& state) {
  Bench b;
  const int watchers = static_cast<int>(state.range(0));
  std::atomic<bool> done{false};
  std::atomic<int64_t> eventBytes{0};
  std::vector<std::thread> readers;
  std::atomic<int> connected{0};
  for (int i = 0; i < watchers; ++i)
    readers.emplace_back([&] {
      const int fd = connectTo(b.port());
      const std::string r = b.request("GET", "/api/events");
      ::send(fd, r.data(), r.size(), MSG_NOSIGNAL);
      bool counted = false;
      char buf[8192];
      while (!done) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t k = ::recv(fd, buf, sizeof buf, 0);
        if (k <= 0) break;
        eventBytes += k;
        if (!counted) {
          counted = true;
          ++connected;
        }
      }
      ::close(fd);
    });
  while (connected < watchers) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  if (!b.call("POST", "/api/job/select", R"({"label":"label65.hd"})") || !b.call("POST", "/api/job/start", "{}")) {
    state.SkipWithError("the job did not start");
    done = true;
    for (auto& t : readers) t.join();
    return;
  }
  const int fd = b.machine.master();
  auto readAll = [&](std::size_t n) {
    std::string got;
    char buf[16384];
    while (got.size() < n) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      const ssize_t k = ::read(fd, buf, std::min(sizeof buf, n - got.size()));
      if (k > 0) got.append(buf, static_cast<std::size_t>(k));
    }
    return got;
  };
  const std::size_t frame = 16 * 491 + 3;
  readAll(3);
  b.machine.send("H");
  readAll(15);
  b.machine.send("U");
  readAll(frame + 4);
  b.machine.send("S");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int64_t bytesBefore = eventBytes;
  const double cpuBefore = b.loopSeconds();
  for (auto _ : state) {
    b.machine.send("XN");  // printed, and asks for the next
    if (readAll(frame).size() != frame) state.SkipWithError("no data frame");
  }
  state.counters["wire_ratio"] = benchmark::Counter(wireSeconds(frame) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The loop's own work per print, against the wire time: what the streams cost the job itself,
  // apart from the machine's other load.
  const double cpu = (b.loopSeconds() - cpuBefore) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["loop_cpu_per_print_us"] = cpu * 1e6;
  state.counters["loop_cpu_to_wire"] = cpu / wireSeconds(frame);
  state.counters["event_bytes_per_print"] =
      static_cast<double>(eventBytes - bytesBefore) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  b.call("POST", "/api/job/stop", "{}");
  b.machine.send("S");
  done = true;
  for (auto& t : readers) t.join();
}
BENCHMARK(BM_ReplyToNextFrameWhileWatched)->Arg(0)->Arg(50)->ArgName("streams")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace mq
