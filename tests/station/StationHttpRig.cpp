// station-http-rig LABELS STORE TOKENS PORT [NAME]: a station with its HTTP server on 127.0.0.1:PORT
// for the browser tests, on the machines of the process's port map (MARQUILL_PORTS), until SIGTERM.
// With NAME, the station of that name keeps its row in the store and serves the plant's view.
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "station/HttpServer.h"
#include "station/PlantView.h"
#include "station/StationPlant.h"
#include "station/Station.h"
#include "station/Tokens.h"
#include "store/JobStore.h"

int main(int argc, char** argv) {
  using namespace mq;
  using namespace mq::station;
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: station-http-rig LABELS STORE TOKENS PORT [NAME]\n");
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
  s.stationName = argc == 6 ? argv[5] : "browser";
  std::string error;
  if (!JobStore::open(s.storeUrl, StoreAccess::Create, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  auto log = [](int p, const std::string& t) { std::fprintf(stderr, "<%d>%s\n", p, t.c_str()); };
  std::unique_ptr<StationPlant> plant;
  std::unique_ptr<PlantView> view;
  if (argc == 6) {
    plant = StationPlant::start(loop, clock, {s.storeUrl, s.stationName, "localhost", "rig",
                                              std::string("http://127.0.0.1:") + argv[4] + "/", {}},
                                log, &error);
    s.plantStatus = &plant->status();
    PlantSettings ps;
    ps.storeUrl = s.storeUrl;
    view = std::make_unique<PlantView>(ps, clock);
  }
  Station station(loop, clock, s);
  if (!station.open(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (plant) plant->follow(station);
  Tokens tokens(argv[3]);
  HttpSettings h;
  h.listen = {std::string("127.0.0.1:") + argv[4]};
  HttpServer server(loop, station, tokens, clock, h, [](int p, const std::string& t) {
    std::fprintf(stderr, "<%d>%s\n", p, t.c_str());
  });
  if (view) server.setPlantView(view.get());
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
  if (plant) plant->unfollow();
  return 0;
}
