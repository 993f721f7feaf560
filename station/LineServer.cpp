#include "station/LineServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>

#include "station/Log.h"
#include "station/StationConfig.h"

namespace mq::station {

namespace {

constexpr std::size_t kMaxOutput = 64 * 1024;  // a client that reads nothing is let go past this
constexpr std::size_t kMaxClients = 64;

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// A reply is one ASCII line: line ends and control bytes become spaces, other bytes '?'.
std::string ascii(const std::string& text) {
  std::string out;
  for (unsigned char c : text) out += c < 0x20 ? ' ' : c >= 0x7F ? '?' : static_cast<char>(c);
  return out;
}

std::string er(int code, const std::string& text) { return "ER " + std::to_string(code) + " " + ascii(text); }

std::string refused(const Result& r) { return er(lineCode(r.refusal), r.text); }

}  // namespace

int lineCode(Refusal r) {
  switch (r) {
    case Refusal::None: return 0;
    case Refusal::BadInput: return line::kRefused;
    case Refusal::NotFound: return line::kNotFound;
    case Refusal::Busy: return line::kBusy;
    case Refusal::NotReady: return line::kNotReady;
    case Refusal::StoreDown: return line::kStoreDown;
    case Refusal::TooLarge: return line::kRefused;
  }
  return line::kRefused;
}

std::string answerLine(Station& station, const std::string& command, Role role) {
  const auto space = command.find(' ');
  const std::string verb = upper(command.substr(0, space));
  std::string rest = space == std::string::npos ? std::string() : command.substr(space + 1);
  while (!rest.empty() && rest.front() == ' ') rest.erase(rest.begin());
  auto need = [&](Role r) { return allows(role, r); };
  const std::string notAllowed = er(line::kNotAllowed, std::string("the token's role may not ") + verb);

  if (verb == "STS") {
    const Status s = station.status();
    return "OK STS " + std::string(stateName(s.state)) + " " + std::to_string(s.count) + " " +
           (s.label.empty() ? "-" : ascii(s.label));
  }
  if (verb == "CNT") return "OK CNT " + std::to_string(station.status().count);
  if (verb == "ERR") {
    const Status s = station.status();
    return "OK ERR " + (s.fault.empty() ? std::string("NONE") : ascii(s.fault));
  }
  if (verb == "GET") {
    if (rest.empty()) return er(line::kBadArgument, "GET NAME");
    const auto v = station.field(rest);
    if (!v) return er(line::kNotFound, "no value set for " + rest);
    return "OK GET " + rest + " " + *v;
  }
  if (verb == "SEL") {
    if (!need(Role::Designer)) return notAllowed;
    if (rest.empty()) return er(line::kBadArgument, "SEL NAME.hd");
    const Result r = station.select(rest);
    return r.ok() ? "OK SEL " + rest : refused(r);
  }
  if (verb == "SET") {
    if (!need(Role::Operator)) return notAllowed;
    const auto gap = rest.find(' ');
    if (rest.empty()) return er(line::kBadArgument, "SET NAME VALUE");
    const std::string name = rest.substr(0, gap), value = gap == std::string::npos ? std::string() : rest.substr(gap + 1);
    FieldSet where;
    const Result r = station.setField(name, value, &where);
    return r.ok() ? "OK SET " + name + " " + std::to_string(where.fromPrint) : refused(r);
  }
  if (verb == "STA") {
    if (!need(Role::Operator)) return notAllowed;
    long prints = 0;
    if (!rest.empty()) {
      char* end = nullptr;
      errno = 0;
      prints = std::strtol(rest.c_str(), &end, 10);
      if (*end || errno || prints < 1 || prints > INT32_MAX) return er(line::kBadArgument, "STA [N], N from 1");
    }
    const Result r = station.start(static_cast<int32_t>(prints));
    return r.ok() ? "OK STA" : refused(r);
  }
  if (verb == "STP") {
    if (!need(Role::Operator)) return notAllowed;
    const Result r = station.stop();
    return r.ok() ? "OK STP" : refused(r);
  }
  if (verb == "TOK") return er(line::kTokenGiven, "the token was given already");
  return er(line::kUnknown, "unknown command " + verb + " (SEL, SET, GET, STA, STP, STS, CNT, ERR)");
}

struct LineServer::Impl {
  EventLoop& loop;
  Station& station;
  Tokens& tokens;
  Log& log;
  std::vector<std::string> listen;
  std::chrono::seconds idle;
  Lifetime life;
  std::vector<int> listeners;
  int wake = -1;
  std::thread thread;
  std::atomic<bool> quit{false};

  using Clock = std::chrono::steady_clock;
  struct Client {
    int fd = -1;
    std::string peer;
    std::string in, out;
    std::optional<Role> role;
    bool busy = false;     // a command is on the loop
    bool closing = false;  // closed once its output is out
    std::optional<Clock::time_point> delayUntil;  // a wrong token's answer waits
    std::string delayed;
    Clock::time_point active;
  };
  std::map<uint64_t, Client> clients;
  uint64_t nextId = 1;

  // Replies from the loop, to be written by the socket thread.
  std::mutex m;
  std::vector<std::pair<uint64_t, std::string>> replies;

  Impl(EventLoop& l, Station& s, Tokens& t, Log& g, std::vector<std::string> a, std::chrono::seconds i)
      : loop(l), station(s), tokens(t), log(g), listen(std::move(a)), idle(i) {}

  void signal() const {
    const uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake, &one, sizeof one);
  }

  void send(Client& c, const std::string& text) {
    c.out += text + "\r\n";
    if (c.out.size() > kMaxOutput) {
      log.warning("line client " + c.peer + " reads nothing: let go");
      c.out.clear();
      c.closing = true;
    }
  }

  void command(uint64_t id, Client& c, const std::string& text) {
    const auto space = text.find(' ');
    const std::string verb = upper(text.substr(0, space));
    if (verb == "TOK" && !c.role) {
      const std::string token = space == std::string::npos ? std::string() : text.substr(space + 1);
      if (auto who = tokens.check(token)) {
        c.role = who->role;
        log.info("line client " + c.peer + ": token " + who->name + " (" + roleName(who->role) + ")");
        send(c, std::string("OK TOK ") + roleName(who->role));
      } else {
        log.warning("wrong token from " + c.peer);
        c.delayUntil = Clock::now() + Tokens::kWrongTokenDelay;
        c.delayed = er(line::kWrongToken, "wrong token");
      }
      return;
    }
    if (!c.role) {
      send(c, er(line::kTokenNeeded, "give the token first: TOK <token>"));
      return;
    }
    c.busy = true;
    const Role role = *c.role;
    loop.post(life, [this, id, text, role] {
      std::string reply = answerLine(station, text, role);
      {
        std::lock_guard<std::mutex> lock(m);
        replies.emplace_back(id, std::move(reply));
      }
      signal();
    });
  }

  // The lines a client sent, one at a time: the next waits for the reply to the one before.
  void serveLines(uint64_t id, Client& c) {
    while (!c.busy && !c.delayUntil && !c.closing) {
      const auto nl = c.in.find('\n');
      if (nl == std::string::npos) {
        if (c.in.size() > line::kMaxLine) {
          send(c, er(line::kTooLong, "a line holds at most " + std::to_string(line::kMaxLine) + " bytes"));
          c.closing = true;
        }
        return;
      }
      std::string text = c.in.substr(0, nl);
      c.in.erase(0, nl + 1);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.size() > line::kMaxLine) {
        send(c, er(line::kTooLong, "a line holds at most " + std::to_string(line::kMaxLine) + " bytes"));
        c.closing = true;
        return;
      }
      if (text.empty()) continue;
      command(id, c, text);
    }
  }

  void acceptFrom(int listener) {
    for (;;) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      char host[NI_MAXHOST] = "?", port[NI_MAXSERV] = "?";
      ::getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV);
      if (clients.size() >= kMaxClients) {
        const std::string text = er(line::kTooMany, "too many connections") + "\r\n";
        [[maybe_unused]] auto n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        continue;
      }
      Client c;
      c.fd = fd;
      c.peer = std::string(host) + ":" + port;
      c.active = Clock::now();
      clients.emplace(nextId++, std::move(c));
    }
  }

  void run() {
    while (!quit.load()) {
      // Replies from the loop.
      {
        std::lock_guard<std::mutex> lock(m);
        for (auto& [id, text] : replies) {
          auto it = clients.find(id);
          if (it == clients.end()) continue;
          it->second.busy = false;
          send(it->second, text);
        }
        replies.clear();
      }
      const auto now = Clock::now();
      int timeout = 1000;
      for (auto it = clients.begin(); it != clients.end();) {
        Client& c = it->second;
        if (c.delayUntil && now >= *c.delayUntil) {
          c.delayUntil.reset();
          send(c, c.delayed);
        }
        serveLines(it->first, c);
        if (c.delayUntil)
          timeout = std::min<int>(timeout, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(*c.delayUntil - now).count()) + 1);
        // Written as far as the client takes it; never waited on.
        while (!c.out.empty()) {
          const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          if (n <= 0) break;
          c.out.erase(0, static_cast<std::size_t>(n));
        }
        const bool idleTooLong = !c.busy && now - c.active > idle;
        if ((c.closing && c.out.empty()) || idleTooLong) {
          if (idleTooLong) log.info("line client " + c.peer + " silent for " + std::to_string(idle.count()) + " s: let go");
          ::close(c.fd);
          it = clients.erase(it);
          continue;
        }
        ++it;
      }
      std::vector<pollfd> fds;
      fds.push_back({wake, POLLIN, 0});
      for (int l : listeners) fds.push_back({l, POLLIN, 0});
      std::vector<uint64_t> ids;
      for (auto& [id, c] : clients) {
        short events = c.closing ? 0 : POLLIN;
        if (!c.out.empty()) events |= POLLOUT;
        fds.push_back({c.fd, events, 0});
        ids.push_back(id);
      }
      if (::poll(fds.data(), fds.size(), std::max(timeout, 1)) < 0 && errno != EINTR) break;
      if (fds[0].revents & POLLIN) {
        uint64_t v;
        [[maybe_unused]] auto n = ::read(wake, &v, sizeof v);
      }
      for (std::size_t i = 0; i < listeners.size(); ++i)
        if (fds[1 + i].revents & POLLIN) acceptFrom(listeners[i]);
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const pollfd& p = fds[1 + listeners.size() + i];
        auto it = clients.find(ids[i]);
        if (it == clients.end()) continue;
        Client& c = it->second;
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
          char buffer[4096];
          const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
          if (n > 0) {
            c.in.append(buffer, static_cast<std::size_t>(n));
            c.active = Clock::now();
            // More than a line's worth without its end is cut off as it comes.
            if (c.in.size() > 4 * line::kMaxLine && c.in.find('\n') == std::string::npos) {
              send(c, er(line::kTooLong, "a line holds at most " + std::to_string(line::kMaxLine) + " bytes"));
              c.in.clear();
              c.closing = true;
            }
          } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            ::close(c.fd);
            clients.erase(it);
          }
        }
      }
    }
    for (auto& [id, c] : clients) ::close(c.fd);
    clients.clear();
  }
};

LineServer::LineServer(EventLoop& loop, Station& station, Tokens& tokens, Log& log, std::vector<std::string> listen,
                       std::chrono::seconds idle)
    : impl_(std::make_unique<Impl>(loop, station, tokens, log, std::move(listen), idle)) {}

LineServer::~LineServer() { stop(); }

bool LineServer::start(std::string* error) {
  Impl& m = *impl_;
  for (const auto& address : m.listen) {
    const auto hp = splitListen(address);
    if (!hp) {
      if (error) *error = "not HOST:PORT: " + address;
      return false;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(hp->first.c_str(), std::to_string(hp->second).c_str(), &hints, &found); rc != 0) {
      if (error) *error = address + ": " + gai_strerror(rc);
      return false;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
      if (error) *error = "cannot listen on " + address + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      ::freeaddrinfo(found);
      return false;
    }
    ::freeaddrinfo(found);
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    const int port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                 : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    ports_.push_back(port);
    m.listeners.push_back(fd);
  }
  m.wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  m.thread = std::thread([&m] { m.run(); });
  return true;
}

void LineServer::stop() {
  Impl& m = *impl_;
  m.life.end();
  if (m.thread.joinable()) {
    m.quit = true;
    m.signal();
    m.thread.join();
  }
  for (int fd : m.listeners) ::close(fd);
  m.listeners.clear();
  if (m.wake >= 0) ::close(m.wake);
  m.wake = -1;
}

}  // namespace mq::station
