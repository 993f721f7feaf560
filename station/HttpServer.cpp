#include "station/HttpServer.h"

#include "station/PlantView.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

namespace mq::station {
namespace {

// Threads of one address: those that answer requests (HttpSettings::requestThreads), those that
// serve event streams (each holds one while its client stays), and those that hold a wrong
// token's answer back.
constexpr int kDelayedAnswers = 16;      // wrong-token answers held back at once, all peers
constexpr int kDelayedPerPeer = 2;       // ... from one address
constexpr auto kEventKeepAlive = std::chrono::seconds(15);
constexpr auto kPlantWait = std::chrono::milliseconds(2000);

// Holds a wrong token's answer back on its own thread, within bounds: a peer that has its share
// of answers waiting gets 429 without its token being looked at, so that guessing never gets
// faster than one answer per delay and slot, and the threads that serve everyone else stay free.
class DelayGate {
 public:
  bool enter(const std::string& host) {
    std::lock_guard lock(mutex_);
    if (total_ >= kDelayedAnswers || perPeer_[host] >= kDelayedPerPeer) return false;
    ++total_;
    ++perPeer_[host];
    return true;
  }
  void leave(const std::string& host) {
    std::lock_guard lock(mutex_);
    --total_;
    if (--perPeer_[host] <= 0) perPeer_.erase(host);
  }
  bool full(const std::string& host) {
    std::lock_guard lock(mutex_);
    const auto it = perPeer_.find(host);
    return total_ >= kDelayedAnswers || (it != perPeer_.end() && it->second >= kDelayedPerPeer);
  }

 private:
  std::mutex mutex_;
  int total_ = 0;
  std::map<std::string, int> perPeer_;
};

ApiRequest fromHttplib(const httplib::Request& req, bool withBody) {
  ApiRequest r;
  r.method = req.method;
  r.path = req.path;
  for (const auto& [k, v] : req.params) r.query.emplace(k, v);
  r.authorization = req.get_header_value("Authorization");
  if (req.has_header("Content-Length")) {
    const std::string n = req.get_header_value("Content-Length");
    char* end = nullptr;
    const unsigned long long v = std::strtoull(n.c_str(), &end, 10);
    r.contentLength = (end && *end == '\0' && !n.empty()) ? v : UINT64_MAX;
  }
  if (withBody) r.body = req.body;
  r.loopbackPeer = isLoopback(req.remote_addr);
  r.peer = (req.remote_addr.find(':') != std::string::npos ? "[" + req.remote_addr + "]" : req.remote_addr) + ":" +
           std::to_string(req.remote_port);
  return r;
}

void toHttplib(const ApiResponse& a, httplib::Response& res) {
  res.status = a.status;
  for (const auto& [k, v] : a.headers) res.set_header(k, v);
  res.set_content(a.body, a.contentType.c_str());
}

}  // namespace

bool splitAddress(const std::string& address, std::string& host, int& port) {
  std::string portText;
  if (!address.empty() && address[0] == '[') {
    const auto close = address.find(']');
    if (close == std::string::npos || close + 1 >= address.size() || address[close + 1] != ':') return false;
    host = address.substr(1, close - 1);
    portText = address.substr(close + 2);
  } else {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || address.find(':') != colon) return false;
    host = address.substr(0, colon);
    portText = address.substr(colon + 1);
  }
  if (host.empty() || portText.empty() || portText.size() > 5) return false;
  for (char c : portText)
    if (c < '0' || c > '9') return false;
  port = std::stoi(portText);
  return port <= 65535;
}

bool isLoopback(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    // An IPv4 peer on a dual-stack socket shows as ::ffff:127.x.x.x.
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(v6.s6_addr, mapped, 12) == 0) return v6.s6_addr[12] == 127;
    return IN6_IS_ADDR_LOOPBACK(&v6);
  }
  return false;
}

struct HttpServer::Listener {
  std::string address, host;
  int port = 0;
  std::atomic<int> socket{-1};  // the listening socket, once made
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<bool> ended{false};  // listen_after_bind() returned
  DelayGate gate;
};

HttpServer::HttpServer(EventLoop& loop, Station& station, Tokens& tokens, const Clock& clock,
                       HttpSettings settings, LogFunction log)
    : api_(loop, station, tokens, clock, std::move(settings), std::move(log)) {}

HttpServer::~HttpServer() { stop(); }

std::vector<int> HttpServer::ports() const {
  std::vector<int> out;
  for (const auto& l : listeners_) out.push_back(l->port);
  return out;
}

bool HttpServer::start(std::string* error) {
  const HttpSettings& s = api_.settings();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    stop();
    return false;
  };
  const bool tls = !s.tlsCertificate.empty() || !s.tlsKey.empty();
  if (tls && (s.tlsCertificate.empty() || s.tlsKey.empty()))
    return fail("TlsCertificate and TlsKey go together: give both or neither");
  if (s.listen.empty()) return fail("no address to listen on");

  for (const auto& address : s.listen) {
    auto l = std::make_unique<Listener>();
    l->address = address;
    if (!splitAddress(address, l->host, l->port)) return fail("not an address HOST:PORT: " + address);
    if (!isLoopback(l->host)) {
      if (!tls && !s.allowPlainNetwork)
        return fail(address +
                    " is reachable from other machines: give TlsCertificate and TlsKey, or AllowPlainNetwork=yes "
                    "(tokens then cross the network in the clear)");
      if (!tls) api_.log(4, "plain HTTP on " + address + ": tokens cross the network in the clear (AllowPlainNetwork=yes)");
    }
    if (tls) {
      auto ssl = std::make_unique<httplib::SSLServer>(s.tlsCertificate.c_str(), s.tlsKey.c_str());
      if (!ssl->is_valid()) return fail("the TLS certificate " + s.tlsCertificate + " or key " + s.tlsKey + " does not load");
      l->server = std::move(ssl);
    } else {
      l->server = std::make_unique<httplib::Server>();
    }
    listeners_.push_back(std::move(l));
  }

  for (auto& lp : listeners_) {
    Listener& l = *lp;
    httplib::Server& svr = *l.server;
    const int threads = std::max(s.requestThreads, 1) + std::max(s.eventClients, 0) + kDelayedAnswers;
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    svr.set_read_timeout(s.readTimeout.count(), 0);
    svr.set_write_timeout(s.writeTimeout.count(), 0);
    svr.set_keep_alive_timeout(s.keepAlive.count());
    svr.set_keep_alive_max_count(100);
    svr.set_tcp_nodelay(true);
    // The library's own options take SO_REUSEPORT, which lets a second program bind the same
    // port and take half the connections unnoticed: a port in use must refuse the bind.
    svr.set_socket_options([&l](int fd) {
      const int yes = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      l.socket = fd;
    });
    // The largest body any route takes; each route's own limit is applied before the body is read.
    svr.set_payload_max_length(api_.largestBody());
    svr.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                             {"X-Frame-Options", "DENY"},
                             {"Referrer-Policy", "no-referrer"},
                             {"Content-Security-Policy",
                              "default-src 'self'; img-src 'self' blob: data:; frame-ancestors 'none'"}});

    svr.set_pre_routing_handler([this, &l](const httplib::Request& req, httplib::Response& res) {
      const ApiRequest r = fromHttplib(req, false);
      const bool tokenGiven = !r.authorization.empty();
      if (tokenGiven && l.gate.full(req.remote_addr)) {
        toHttplib(HttpApi::error(429, "too many wrong tokens from this address: try again later"), res);
        res.set_header("Retry-After", "1");
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
      }
      auto refused = api_.admit(r);
      if (!refused) return httplib::Server::HandlerResponse::Unhandled;
      if (refused->wrongToken) {
        if (!l.gate.enter(req.remote_addr)) {
          toHttplib(HttpApi::error(429, "too many wrong tokens from this address: try again later"), res);
          res.set_header("Retry-After", "1");
          res.set_header("Connection", "close");
          return httplib::Server::HandlerResponse::Handled;
        }
        std::this_thread::sleep_for(api_.settings().wrongTokenDelay);
        l.gate.leave(req.remote_addr);
      }
      toHttplib(*refused, res);
      // A body that was never read would be taken for the next request.
      if (r.contentLength && *r.contentLength > 0) res.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    });

    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      const ApiRequest r = fromHttplib(req, true);
      if (r.path == "/api/events" && (r.method == "GET")) {
        if (auto refused = api_.admit(r)) return toHttplib(*refused, res);
        ApiResponse refusal;
        auto stream = api_.openEvents(refusal);
        if (!stream) return toHttplib(refusal, res);
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Accel-Buffering", "no");
        res.set_chunked_content_provider(
            "text/event-stream",
            [stream](std::size_t, httplib::DataSink& sink) {
              std::string text;
              if (!stream->next(text, std::chrono::duration_cast<std::chrono::milliseconds>(kEventKeepAlive))) {
                sink.done();
                return true;
              }
              if (text.empty()) text = ": keep-alive\n\n";  // a comment, so a dead peer is found
              return sink.write(text.data(), text.size());
            },
            [this, stream](bool) { api_.release(stream); });
        return;
      }
      if (r.path == "/api/plant/events" && r.method == "GET") {
        if (auto refused = api_.admit(r)) return toHttplib(*refused, res);
        ApiResponse refusal;
        if (!api_.openPlant(refusal)) return toHttplib(refusal, res);
        res.set_header("Cache-Control", "no-store");
        // The plant as it is first, then each newer one as the view reads it.
        auto seen = std::make_shared<uint64_t>(0);
        auto first = std::make_shared<bool>(true);
        PlantView* plant = api_.plantView();
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, plant, seen, first](std::size_t, httplib::DataSink& sink) {
              if (!attached_) {
                sink.done();
                return true;
              }
              std::optional<PlantView::Snapshot> s;
              if (*first) s = plant->current();
              else s = plant->next(*seen, kPlantWait);  // short, so that a stop is not held up
              *first = false;
              std::string text = ": keep-alive\n\n";
              if (s) {
                *seen = s->version;
                text = "event: plant\ndata: " + s->json + "\n\n";
              }
              return sink.write(text.data(), text.size());
            },
            [this](bool) { api_.closePlant(); });
        return;
      }
      toHttplib(api_.serve(r), res);
    };
    // Every path reaches the API's own routing, which answers 404 and 405 in its words.
    svr.Get(".*", handler);
    svr.Post(".*", handler);
    svr.Put(".*", handler);
    svr.Patch(".*", handler);
    svr.Delete(".*", handler);
    svr.Options(".*", handler);

    svr.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
      if (!res.body.empty()) return;
      const char* why = res.status == 413   ? "the body is too large"
                        : res.status == 404 ? "no such path"
                        : res.status == 414 ? "the address is too long"
                        : res.status == 408 ? "the request took too long"
                                            : "the request does not read";
      const int status = res.status;
      toHttplib(HttpApi::error(status, why), res);
    });
    svr.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
      std::string what = "unknown";
      try {
        std::rethrow_exception(ep);
      } catch (const std::exception& e) {
        what = e.what();
      } catch (...) {
      }
      api_.log(3, "a request to " + req.path + " failed: " + what);
      toHttplib(HttpApi::error(500, "the station failed to answer"), res);
    });
    svr.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      // The path alone: no header, no query and no body ever reaches the log.
      api_.log(7, req.method + " " + req.path + " " + std::to_string(res.status) + " from " + req.remote_addr);
    });

    if (l.port == 0) {
      l.port = svr.bind_to_any_port(l.host);
      if (l.port <= 0) return fail("cannot listen on " + l.address);
    } else if (!svr.bind_to_port(l.host, l.port)) {
      return fail("cannot listen on " + l.address + " (in use, or no such address here)");
    }
  }
  // The library listens with a backlog of 5: a hundred clients connecting at once would wait
  // seconds for the kernel's retries. Listening again on the bound socket only widens it.
  for (auto& l : listeners_)
    if (l->socket >= 0) ::listen(l->socket, SOMAXCONN);
  api_.attach();
  attached_ = true;
  for (auto& lp : listeners_) {
    Listener& l = *lp;
    l.thread = std::thread([&l] {
      l.server->listen_after_bind();
      l.ended = true;
    });
    api_.log(6, std::string("listening on ") + (tls ? "https://" : "http://") + l.address +
                    (l.address.back() == '0' && l.port ? " (port " + std::to_string(l.port) + ")" : ""));
  }
  return true;
}

void HttpServer::stop() {
  if (attached_) {
    api_.detach();
    attached_ = false;
  }
  for (auto& l : listeners_) {
    if (l->thread.joinable()) {
      // A server told to stop before it runs would run on: wait until it runs (or gave up).
      while (!l->server->is_running() && !l->ended) std::this_thread::yield();
      l->server->stop();
      l->thread.join();
    } else if (l->socket >= 0) {
      // Bound but never served (a later address failed): the library closes only a socket that
      // it runs, so the port would stay taken until the program ends.
      ::close(l->socket.exchange(-1));
    }
  }
  listeners_.clear();
}

}  // namespace mq::station
