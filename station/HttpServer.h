#pragma once
// The station's HTTP server: the API and its page on every configured address, over TLS when
// the configuration gives a certificate, each request answered on a server thread from what the
// station's loop hands back.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "station/HttpApi.h"

namespace mq::station {

// "HOST:PORT" or "[V6]:PORT" split; false for anything else (a port past 65535 included).
bool splitAddress(const std::string& address, std::string& host, int& port);
// 127.0.0.0/8, ::1 and "localhost": addresses no other machine reaches.
bool isLoopback(const std::string& host);

class HttpServer {
 public:
  HttpServer(EventLoop& loop, Station& station, Tokens& tokens, const Clock& clock, HttpSettings settings,
             LogFunction log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds every address and starts serving; false with why when an address is refused (beyond
  // loopback without TLS or AllowPlainNetwork), the certificate does not load or a bind fails,
  // and then nothing listens. The loop need not run yet: requests wait for it (503 past the
  // deadline).
  bool start(std::string* error);
  // Ends the event streams and the servers and waits for their threads (a request waiting for
  // the loop waits up to its deadline): call it from another thread than the loop's, or after the
  // loop's run() returned; before the station goes.
  void stop();

  // The ports bound, in the order of the addresses (a configured port 0 shows the one taken).
  std::vector<int> ports() const;
  HttpApi& api() { return api_; }
  // The plant's view that /api/plant and /api/plant/events show; before start().
  void setPlantView(PlantView* plant) { api_.setPlantView(plant); }

 private:
  struct Listener;
  HttpApi api_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::atomic<bool> attached_{false};  // read by the stream threads
};

}  // namespace mq::station
