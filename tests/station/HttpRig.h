#pragma once
// A station with its HTTP server on a free loopback port, its loop on a thread of its own, a
// token for each role, and a raw HTTP/1.1 client over a real socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "station/HttpServer.h"
#include "station/PlantView.h"
#include "station/Station.h"
#include "station/Tokens.h"
#include "store/JobStore.h"
#include "tests/support/SimProcess.h"

namespace mq::station::test {

using mq::test::TempDir;
using Json = nlohmann::json;

struct Reply {
  int status = 0;  // 0: no answer (the connection closed or timed out)
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  Json json() const { return Json::parse(body, nullptr, false); }
  std::string header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

// One TCP connection to the server; what is sent is sent as it is.
class Connection {
 public:
  explicit Connection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  bool send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Reads until `done(buffer)` holds, the peer closes or `timeout` passes; returns the buffer.
  template <class Done>
  std::string readUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done(buffer_)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[8192];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      buffer_.append(buf, static_cast<std::size_t>(n));
    }
    return buffer_;
  }
  bool closed() const { return closed_; }
  std::string& buffer() { return buffer_; }

  // One whole reply (Content-Length or chunked), taken off the buffer.
  Reply reply(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    Reply r;
    std::size_t total = 0;
    readUntil([&](const std::string& b) { return whole(b, r, total); }, timeout);
    if (r.status && total) buffer_.erase(0, total);
    return r;
  }

  // Parses a reply at the front of `b`; `total` its length in bytes.
  static bool whole(const std::string& b, Reply& r, std::size_t& total) {
    const auto headEnd = b.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    Reply out;
    std::size_t pos = b.find("\r\n");
    const std::string statusLine = b.substr(0, pos);
    if (statusLine.size() < 12) return false;
    out.status = std::atoi(statusLine.c_str() + 9);
    while (pos < headEnd) {
      const std::size_t next = b.find("\r\n", pos + 2);
      const std::string line = b.substr(pos + 2, next - pos - 2);
      const auto colon = line.find(':');
      if (colon != std::string::npos) {
        std::string key = line.substr(0, colon);
        for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(value.begin());
        out.headers[key] = value;
      }
      pos = next;
    }
    std::size_t at = headEnd + 4;
    if (out.headers.count("content-length")) {
      const std::size_t n = std::stoul(out.headers["content-length"]);
      if (b.size() < at + n) return false;
      out.body = b.substr(at, n);
      total = at + n;
    } else if (out.headers["transfer-encoding"] == "chunked") {
      for (;;) {
        const auto eol = b.find("\r\n", at);
        if (eol == std::string::npos) return false;
        const std::size_t n = std::stoul(b.substr(at, eol - at), nullptr, 16);
        if (b.size() < eol + 2 + n + 2) return false;
        out.body += b.substr(eol + 2, n);
        at = eol + 2 + n + 2;
        if (n == 0) break;
      }
      total = at;
    } else {
      total = at;
    }
    r = std::move(out);
    return true;
  }

 private:
  int fd_ = -1;
  std::string buffer_;
  bool closed_ = false;
};

inline std::string request(const std::string& method, const std::string& path, const std::string& token,
                           const std::string& body = {}, const std::string& extra = {}) {
  std::string r = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!token.empty()) r += "Authorization: Bearer " + token + "\r\n";
  if (!body.empty() || method == "POST" || method == "PUT")
    r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  r += extra + "\r\n" + body;
  return r;
}

// The station on a free port. `setup` may change the settings before the server starts.
class StationRig {
 public:
  struct Options {
    StationSettings station;
    HttpSettings http;
    const PortMap* portMap = nullptr;  // null: the process's
    // Makes the plant's view on the station's store, when the station shows one.
    std::function<PlantView*(const std::string& storeUrl)> plant;
  };

  explicit StationRig(std::function<void(Options&)> setup = nullptr) : dir_("station-http") {
    labels_ = dir_.file("labels");
    std::filesystem::create_directories(labels_);
    Options o;
    o.station.labelFolder = labels_;
    o.station.storeUrl = "sqlite:" + dir_.file("station.db");
    o.station.stationName = "line-1";
    o.http.listen = {"127.0.0.1:0"};
    o.http.webFolder = std::string(MARQUILL_SOURCE_DIR) + "/station/web";
    if (setup) setup(o);
    tokens_ = std::make_unique<Tokens>(dir_.file("tokens"));
    for (Role r : {Role::Viewer, Role::Operator, Role::Designer, Role::Admin})
      token_[r] = tokens_->add(std::string(roleName(r)) + "-1", r, nullptr).value();
    std::string error;
    // The station records in a store made beforehand, as "marquill-cli store init" makes one.
    if (!JobStore::open(o.station.storeUrl, StoreAccess::Create, &error)) throw std::runtime_error("store: " + error);
    station_ = std::make_unique<Station>(loop_, clock_, o.station, o.portMap);
    if (!station_->open(&error)) throw std::runtime_error("station: " + error);
    thread_ = std::thread([this] { loop_.run(); });
    server_ = std::make_unique<HttpServer>(loop_, *station_, *tokens_, clock_, o.http,
                                           [this](int priority, const std::string& text) {
                                             std::lock_guard lock(logMutex_);
                                             log_ += std::to_string(priority) + " " + text + "\n";
                                           });
    if (o.plant) server_->setPlantView(o.plant(o.station.storeUrl));
    if (!server_->start(&error)) throw std::runtime_error("server: " + error);
  }
  ~StationRig() {
    server_->stop();
    loop_.post([this] { station_->shutdown([this] { loop_.quit(); }); });
    thread_.join();
  }

  int port() const { return server_->ports().at(0); }
  const std::string& token(Role r) { return token_.at(r); }
  const std::string& labelFolder() const { return labels_; }
  std::string log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  Tokens& tokens() { return *tokens_; }

  // One request on a connection of its own.
  Reply call(const std::string& method, const std::string& path, const std::string& token = {},
             const std::string& body = {}) {
    Connection c(port());
    c.send(request(method, path, token, body, "Connection: close\r\n"));
    return c.reply();
  }

 private:
  TempDir dir_;
  std::string labels_;
  PollEventLoop loop_;
  SystemClock clock_;
  std::unique_ptr<Tokens> tokens_;
  std::map<Role, std::string> token_;
  std::unique_ptr<Station> station_;
  std::unique_ptr<HttpServer> server_;
  std::thread thread_;
  std::mutex logMutex_;
  std::string log_;
};

}  // namespace mq::station::test
