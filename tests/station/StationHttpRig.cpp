// station-http-rig LABELS STORE TOKENS PORT: a station with its HTTP server on 127.0.0.1:PORT for
// the browser test, on the machines of the process's port map (MARQUILL_PORTS), until SIGTERM.
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "station/HttpServer.h"
#include "station/Station.h"
#include "station/Tokens.h"
#include "store/JobStore.h"

int main(int argc, char** argv) {
  using namespace mq;
  using namespace mq::station;
  if (argc != 5) {
    std::fprintf(stderr, "usage: station-http-rig LABELS STORE TOKENS PORT\n");
    return 2;
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  PollEventLoop loop;
  SystemClock clock;
  StationSettings s;
  s.labelFolder = argv[1];
  s.storeUrl = argv[2];
  s.stationName = "browser";
  std::string error;
  if (!JobStore::open(s.storeUrl, StoreAccess::Create, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Station station(loop, clock, s);
  if (!station.open(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Tokens tokens(argv[3]);
  HttpSettings h;
  h.listen = {std::string("127.0.0.1:") + argv[4]};
  HttpServer server(loop, station, tokens, clock, h, [](int p, const std::string& t) {
    std::fprintf(stderr, "<%d>%s\n", p, t.c_str());
  });
  if (!server.start(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::thread signals([&] {
    int sig = 0;
    sigwait(&stop, &sig);
    loop.post([&] { station.shutdown([&] { loop.quit(); }); });
  });
  loop.run();
  server.stop();
  signals.join();
  return 0;
}
