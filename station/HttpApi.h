#pragma once
// The station's HTTP API apart from the sockets: which route a request takes, whether its token
// may take it, and the answer the station gives on its event loop. The server threads call it;
// the station itself is only ever called on the loop's thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/EventLoop.h"
#include "station/Station.h"
#include "station/Tokens.h"

namespace mq {
class Clock;
}

namespace mq::station {

class PlantView;

// The log's priorities are syslog's: 3 error, 4 warning, 5 notice, 6 info, 7 debug.
using LogFunction = std::function<void(int priority, const std::string& text)>;

struct HttpSettings {
  std::vector<std::string> listen{"127.0.0.1:8470"};  // "HOST:PORT", "[V6]:PORT"; port 0 takes a free one
  std::string tlsCertificate, tlsKey;                 // PEM files; both or neither
  bool allowPlainNetwork = false;                     // plain HTTP beyond loopback (warned at start)
  bool statusWithoutToken = false;                    // GET /api/status without a token, loopback peers only
  std::string webFolder;                              // empty: the page's files where the program finds them
  std::chrono::milliseconds loopDeadline{5000};       // a request the loop does not answer in this time: 503
  std::chrono::seconds readTimeout{5}, writeTimeout{5}, keepAlive{2};
  std::chrono::milliseconds wrongTokenDelay = Tokens::kWrongTokenDelay;
  // Connections served at once, per address: each holds a thread while it stays (keep-alive
  // included); event streams have their own share.
  int requestThreads = 128;
  int eventClients = 64;                              // event streams at once, per address
  std::size_t jsonLimit = 64 * 1024;                  // bytes of a JSON request body
};

struct ApiRequest {
  std::string method;
  std::string path;  // decoded, without the query
  std::multimap<std::string, std::string> query;
  std::string authorization;  // the Authorization header as sent
  std::optional<std::uint64_t> contentLength;
  std::string body;
  bool loopbackPeer = false;
  std::string peer;  // "HOST:PORT", for the log
  std::string param(const std::string& key) const {
    const auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
  }
};

struct ApiResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool wrongToken = false;  // answered only after Tokens::kWrongTokenDelay
};

// What the station says to those who follow it, as Server-Sent Events: each stream holds its own
// bounded queue, so a reader that falls behind loses its stream (and reconnects) rather than slow
// the loop that writes them.
class EventStream {
 public:
  using Text = std::shared_ptr<const std::string>;  // one event's text, shared by every stream
  explicit EventStream(std::size_t capacity) : capacity_(capacity) {}
  // The writer's side: queues events; past the capacity the stream is overrun and ends.
  void push(const std::string& text) { push(std::make_shared<const std::string>(text)); }
  void push(Text text) { push(&text, 1); }
  void push(const Text* texts, std::size_t n);
  void close();
  // The server's side: waits up to `wait` for events; false once the stream ended (closed or
  // overrun) and nothing is left to send. `out` empty after a wait that saw nothing.
  bool next(std::string& out, std::chrono::milliseconds wait);
  bool overrun() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Text> queue_;
  std::size_t capacity_;
  bool closed_ = false, overrun_ = false;
};

class HttpApi {
 public:
  // One route of the API: who may take it and how large a body it reads.
  enum class Access { Public, Status, Token };
  struct Route {
    const char* method;
    const char* path;  // a trailing '*' takes one path segment, a name
    Access access;
    Role role;
    bool body;  // reads a body (JSON, or the upload's bytes)
  };
  static const std::vector<Route>& routes();

  HttpApi(EventLoop& loop, Station& station, Tokens& tokens, const Clock& clock, HttpSettings settings,
          LogFunction log);
  ~HttpApi();
  HttpApi(const HttpApi&) = delete;
  HttpApi& operator=(const HttpApi&) = delete;

  // Follows the station's events from when the loop takes the request on; detach() before the
  // station goes (the loop need not run: the station forgets the follower when it next runs).
  void attach();
  void detach();

  // Whether a request may go on, from its line and headers alone (before its body is read):
  // nullopt when it may, else the refusal to send.
  std::optional<ApiResponse> admit(const ApiRequest& request) const;
  // The whole answer to a request whose body was read (admit() is applied again).
  ApiResponse serve(const ApiRequest& request);
  // A new event stream, primed with the station's status, or the refusal; the caller serves it
  // and calls release() when its client has gone.
  std::shared_ptr<EventStream> openEvents(ApiResponse& refusal);
  void release(const std::shared_ptr<EventStream>& stream);
  std::size_t eventStreams() const;

  // The plant's view for /api/plant and its stream; none: those answer 404. Set before serving.
  void setPlantView(PlantView* plant) { plant_ = plant; }
  PlantView* plantView() const { return plant_; }
  // A plant stream may open (within the streams' limit); release with closePlant().
  bool openPlant(ApiResponse& refusal);
  void closePlant() { --plantStreams_; }

  const HttpSettings& settings() const { return settings_; }
  std::size_t bodyLimit(const ApiRequest& request) const;
  std::size_t largestBody() const;
  void log(int priority, const std::string& text) const {
    if (log_) log_(priority, text);
  }

  static ApiResponse error(int status, const std::string& text, const std::string& field = {});
  // The folder the page's files are taken from.
  static std::string findWebFolder(const std::string& configured);

 private:
  class Hub;
  const Route* find(const std::string& method, const std::string& path, bool* otherMethod) const;
  // Runs `f` on the loop and waits for it within the deadline.
  template <class F>
  auto onLoop(F f) -> std::optional<decltype(f())>;
  ApiResponse route(const Route& r, const ApiRequest& request, const std::optional<TokenEntry>& who);
  ApiResponse staticFile(const std::string& path) const;

  EventLoop& loop_;
  Station& station_;
  Tokens& tokens_;
  const Clock& clock_;
  HttpSettings settings_;
  LogFunction log_;
  std::size_t uploadLimit_;
  std::map<std::string, std::string> files_;  // the page's files by name, read at start
  std::shared_ptr<Hub> hub_;
  PlantView* plant_ = nullptr;
  std::atomic<int> plantStreams_{0};
  Lifetime lifetime_;
};

}  // namespace mq::station
