#include "Serial/cnComm.h"

#include <fcntl.h>
#include <poll.h>
#include <linux/serial.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "Serial/Ports.h"
#include "platform/Gbk.h"

namespace mq {

// ---- owner ---------------------------------------------------------------------------------

struct ComOwner::Shared : std::enable_shared_from_this<ComOwner::Shared> {
  EventLoop* loop = nullptr;
  Handler handler;
  std::mutex mutex;  // held while posting, so the loop is never used after the owner is gone
  std::atomic<bool> alive{true};
};

ComOwner::ComOwner(EventLoop& loop, Handler handler) : shared_(std::make_shared<Shared>()) {
  shared_->loop = &loop;
  shared_->handler = std::move(handler);
}

ComOwner::~ComOwner() {
  std::lock_guard lock(shared_->mutex);
  shared_->alive.store(false);
}

// One open of the port: notifications posted during it are dropped once it has ended.
struct cnComm::Session {
  std::atomic<bool> live{true};
};

// ---- line counters -------------------------------------------------------------------------

uint32_t lineErrorsBetween(const LineCounters& a, const LineCounters& b) {
  uint32_t flags = 0;
  if (b.bufOverrun != a.bufOverrun) flags |= CE_RXOVER;
  if (b.overrun != a.overrun) flags |= CE_OVERRUN;
  if (b.parity != a.parity) flags |= CE_RXPARITY;
  if (b.frame != a.frame) flags |= CE_FRAME;
  if (b.brk != a.brk) flags |= CE_BREAK;
  return flags;
}

std::vector<ComMessage> lineEventsBetween(const LineCounters& a, const LineCounters& b, int modemBits,
                                          int32_t port) {
  std::vector<ComMessage> out;
  if (b.cts != a.cts) out.push_back({MSG_COM_CTS, port, (modemBits & TIOCM_CTS) ? 1 : 0});
  if (b.dsr != a.dsr) out.push_back({MSG_COM_DSR, port, (modemBits & TIOCM_DSR) ? 1 : 0});
  if (b.rng != a.rng) out.push_back({MSG_COM_RING, port, 0});
  if (b.dcd != a.dcd) out.push_back({MSG_COM_RLSD, port, 0});
  if (b.brk != a.brk) out.push_back({MSG_COM_BREAK, port, 0});
  if (uint32_t errors = lineErrorsBetween(a, b) & ~CE_BREAK) out.push_back({MSG_COM_ERROR, port, errors});
  return out;
}

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

constexpr uint64_t kTagWake = 0, kTagInput = 1, kTagOutput = 2;
constexpr auto kCountersPeriod = std::chrono::milliseconds(50);
constexpr auto kCloseDrainLimit = std::chrono::milliseconds(200);
constexpr std::size_t kMaxQueuedOutput = 4u << 20;
constexpr std::size_t kMaxStamps = 256;

bool readCounters(int fd, LineCounters* out) {
  serial_icounter_struct c{};
  if (::ioctl(fd, TIOCGICOUNT, &c) != 0) return false;
  *out = {c.cts, c.dsr, c.rng, c.dcd, c.frame, c.overrun, c.parity, c.brk, c.buf_overrun};
  return true;
}

struct Speed {
  int32_t bits;
  speed_t code;
};
constexpr Speed kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

std::optional<speed_t> speedCode(int32_t bits) {
  for (const auto& s : kSpeeds)
    if (s.bits == bits) return s.code;
  return std::nullopt;
}

int32_t speedBits(speed_t code) {
  for (const auto& s : kSpeeds)
    if (s.code == code) return s.bits;
  return 0;
}

int queuedInput(int fd) {
  int n = 0;
  return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Throws away what is queued on a socket now (a terminal has tcflush for it).
void discardQueued(int fd) {
  char buf[4096];
  for (int left = queuedInput(fd); left > 0;) {
    ssize_t n = ::read(fd, buf, std::min<std::size_t>(sizeof buf, static_cast<std::size_t>(left)));
    if (n <= 0) break;
    left -= static_cast<int>(n);
  }
}

void wake(int fd) {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

int32_t currentSpeed(int fd) {
  termios t{};
  return ::tcgetattr(fd, &t) == 0 ? speedBits(cfgetospeed(&t)) : 0;
}

}  // namespace

// ---- cnComm --------------------------------------------------------------------------------

cnComm::cnComm() = default;

cnComm::~cnComm() { Close(); }

void cnComm::SetPort(int32_t port, const PortMap& map) {
  port_.store(port);
  name_ = map.device(port).value_or(std::string());
}

void cnComm::SetOwner(ComOwner* owner) {
  std::lock_guard lock(mutex_);
  owner_ = owner ? owner->shared_ : nullptr;
}

void cnComm::closeHandles() {
  for (int* fd : {&epollFd_, &wakeFd_, &outFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (tcp_) {
    closeTcpLine(tcpLine_);
  } else {
    closeSerialDevice(fd_);
  }
  fd_ = -1;
  tcp_ = false;
}

void cnComm::failOpen(int error, const std::string& reason) {
  openError_ = error;
  openErrorText_ = reason;
}

bool cnComm::openDevice() {
  tcp_ = false;
  openNote_.clear();
  if (auto line = parseTcpLine(name_)) {
    int err = 0;
    std::string why;
    TcpConnection c = openTcpLine(*line, connectTimeout_, &err, &why);
    if (c.fd < 0) {
      failOpen(err, name_ + ": " + why);
      return false;
    }
    fd_ = c.fd;
    tcpLine_ = std::move(c);
    tcp_ = true;
    tcpSettings_ = LineSettings{};
    return true;
  }
  int err = 0;
  std::string note;
  fd_ = openSerialDevice(name_, &err, &note);
  if (fd_ >= 0) {
    openNote_ = std::move(note);
    return true;
  }
  failOpen(err, name_.empty() ? "port " + std::to_string(port_.load()) + " is mapped to no device"
                              : openErrorText(name_, err) + (note.empty() ? "" : " (" + note + ")"));
  return false;
}

ssize_t cnComm::put(const char* bytes, std::size_t length) {
  // A socket whose far end has gone would raise SIGPIPE on write(): a dead line must stay silent.
  return tcp_ ? ::send(fd_, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT) : ::write(fd_, bytes, length);
}

bool cnComm::Open() {
  if (IsOpen()) Close();
  if (!openDevice()) return false;
  // Raw from the start: no echo, no line editing, no signals, no flow control, no output
  // rewriting; the speed stays what the driver has until SetState.
  termios t{};
  if (!tcp_ && ::tcgetattr(fd_, &t) == 0) {
    speed_t in = cfgetispeed(&t), out = cfgetospeed(&t);
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, in);
    ::cfsetospeed(&t, out);
    ::tcsetattr(fd_, TCSANOW, &t);
  }
  outFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  bool ready = outFd_ >= 0 && wakeFd_ >= 0 && epollFd_ >= 0;
  if (ready) {
    epoll_event w{EPOLLIN, {.u64 = kTagWake}};
    // Edge-triggered: one arrival is one event, and bytes left queued raise none by themselves.
    // A socket also says when the far end has closed its side (a device server ending the
    // session), which a terminal says by hanging up.
    epoll_event in{EPOLLIN | EPOLLET | (tcp_ ? EPOLLRDHUP : 0u), {.u64 = kTagInput}};
    ready = ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &w) == 0 &&
            ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd_, &in) == 0;
  }
  if (!ready) {
    failOpen(errno, name_ + ": " + std::strerror(errno));
    closeHandles();
    return false;
  }
  countersSupported_ = readCounters(fd_, &readCounters_);
  {
    std::lock_guard lock(rxMutex_);
    rxTaken_ = rxNotified_ = 0;
    rxStamps_.clear();
  }
  readMarks_.clear();
  {
    std::lock_guard lock(mutex_);
    session_ = std::make_shared<Session>();
    output_.clear();
    outputBytes_ = 0;
    written_ = gone_ = 0;
    txEmptyOwed_ = false;
    outWatched_ = false;
    hungUp_ = false;
  }
  running_.store(true);
  try {
    monitor_ = std::thread([this] { monitorMain(); });
  } catch (const std::system_error& e) {
    failOpen(e.code().value(), name_ + ": cannot start the monitor thread");
    running_.store(false);
    {
      std::lock_guard lock(mutex_);
      session_.reset();
    }
    closeHandles();
    return false;
  }
  openError_ = 0;
  openErrorText_.clear();
  return true;
}

bool cnComm::SetupPort() {
  if (!IsOpen()) return false;
  // The driver's queues have fixed sizes on Linux; what is left to do is the time-outs (writes
  // only: reads never wait) and throwing away whatever is queued either way.
  {
    std::lock_guard lock(mutex_);
    writeConstant_ = std::chrono::milliseconds(1000);
    writeMultiplier_ = std::chrono::milliseconds(1);
    dropOutputLocked();
  }
  std::lock_guard lock(rxMutex_);
  // What a socket has taken to send cannot be called back; what it has received is read away.
  bool ok = true;
  if (tcp_) discardQueued(fd_);
  else ok = ::tcflush(fd_, TCIOFLUSH) == 0;
  rxTaken_ = rxNotified_ = 0;
  rxStamps_.clear();
  return ok;
}

void cnComm::discardInput() {
  std::lock_guard lock(rxMutex_);
  if (tcp_) discardQueued(fd_);
  else ::tcflush(fd_, TCIFLUSH);
  rxTaken_ = rxNotified_ = 0;
  rxStamps_.clear();
}

bool cnComm::IsStandardSpeed(int32_t speed) { return speedCode(speed).has_value(); }

bool cnComm::SetState(int32_t speed, int byteSize, int parity, int stopBits) {
  if (!IsOpen()) return false;
  auto code = speedCode(speed);
  if (!code || byteSize < 5 || byteSize > 8 || parity < NOPARITY || parity > SPACEPARITY ||
      stopBits < ONESTOPBIT || stopBits > TWOSTOPBITS || (stopBits == ONE5STOPBITS && byteSize != 5))
    return false;
  if (tcp_) {
    tcpSettings_ = LineSettings{speed, byteSize, parity, stopBits};
    return true;
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return false;
  const termios before = t;
  ::cfsetispeed(&t, *code);
  ::cfsetospeed(&t, *code);
  t.c_cflag &= ~CSIZE;
  t.c_cflag |= byteSize == 5 ? CS5 : byteSize == 6 ? CS6 : byteSize == 7 ? CS7 : CS8;
  t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
  t.c_iflag &= ~INPCK;
  if (parity != NOPARITY) {
    t.c_cflag |= PARENB;
    t.c_iflag |= INPCK;  // so the driver counts parity errors
    if (parity == ODDPARITY || parity == MARKPARITY) t.c_cflag |= PARODD;
    if (parity == MARKPARITY || parity == SPACEPARITY) t.c_cflag |= CMSPAR;
  }
  if (stopBits == ONESTOPBIT) t.c_cflag &= ~CSTOPB;
  else t.c_cflag |= CSTOPB;
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  // tcsetattr succeeds when any part was taken: check that all of it was, and otherwise leave
  // the line as it was (a pseudo-terminal, for one, only ever has 8 bits and no parity).
  auto now = GetState();
  if (now && *now == LineSettings{speed, byteSize, parity, stopBits}) return true;
  ::tcsetattr(fd_, TCSANOW, &before);
  return false;
}

std::optional<LineSettings> cnComm::GetState() const {
  if (!IsOpen()) return std::nullopt;
  if (tcp_) return tcpSettings_;
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return std::nullopt;
  LineSettings s;
  s.speed = speedBits(cfgetospeed(&t));
  switch (t.c_cflag & CSIZE) {
    case CS5: s.byteSize = 5; break;
    case CS6: s.byteSize = 6; break;
    case CS7: s.byteSize = 7; break;
    default: s.byteSize = 8; break;
  }
  if (!(t.c_cflag & PARENB)) s.parity = NOPARITY;
  else if (t.c_cflag & CMSPAR) s.parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
  else s.parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
  s.stopBits = !(t.c_cflag & CSTOPB) ? ONESTOPBIT : s.byteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
  return s;
}

uint32_t cnComm::takeLineErrors() {
  if (!countersSupported_) return 0;
  LineCounters now;
  if (!readCounters(fd_, &now)) return 0;
  uint32_t flags = lineErrorsBetween(readCounters_, now);
  readCounters_ = now;
  return flags;
}

uint32_t cnComm::Read(void* buffer, uint32_t size, uint32_t timeoutMs) {
  readMarks_.clear();
  if (!IsOpen() || size == 0) return 0;
  if (takeLineErrors()) {
    discardInput();
    return 0;
  }
  std::lock_guard lock(rxMutex_);
  int queued = queuedInput(fd_);
  if (queued <= 0) return 0;
  ssize_t n;
  do n = ::read(fd_, buffer, std::min<uint32_t>(size, static_cast<uint32_t>(queued)));
  while (n < 0 && errno == EINTR);
  if (n <= 0) return 0;
  // Each byte takes the mark of the first arrival the monitor saw that covers it; a byte read
  // before the monitor saw it arrive takes what has left by now.
  uint64_t now;
  {
    std::lock_guard out(mutex_);
    now = leftLocked();
  }
  readMarks_.resize(static_cast<std::size_t>(n), now);
  auto stamp = rxStamps_.begin();
  for (ssize_t i = 0; i < n; ++i) {
    while (stamp != rxStamps_.end() && stamp->first <= rxTaken_ + i) ++stamp;
    if (stamp == rxStamps_.end()) break;
    readMarks_[static_cast<std::size_t>(i)] = std::min(stamp->second, now);
  }
  rxTaken_ += n;
  while (!rxStamps_.empty() && rxStamps_.front().first <= rxTaken_) rxStamps_.pop_front();
  return static_cast<uint32_t>(n);
}

uint64_t cnComm::leftLocked() const {
  int pending = 0;
  if (::ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending < 0) pending = 0;  // SIOCOUTQ on a socket
  return gone_ - std::min<uint64_t>(gone_, static_cast<uint64_t>(pending));
}

void cnComm::dropOutputLocked() {
  gone_ += outputBytes_;
  output_.clear();
  outputBytes_ = 0;
}

void cnComm::Write(const void* data, uint32_t length) {
  if (!IsOpen() || length == 0) return;
  if (takeLineErrors()) {
    std::lock_guard lock(mutex_);
    dropOutputLocked();
    ::tcflush(fd_, TCOFLUSH);
  }
  const auto* bytes = static_cast<const char*>(data);
  std::lock_guard lock(mutex_);
  if (hungUp_) return;
  std::size_t sent = 0;
  if (output_.empty()) {  // nothing ahead of these bytes: give the driver what it takes now
    while (sent < length) {
      ssize_t n = put(bytes + sent, length - sent);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        written_ += static_cast<uint64_t>(n);
        gone_ += static_cast<uint64_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno != EAGAIN) {
        return;  // a dead line: write failures are silent
      } else {
        break;
      }
    }
  }
  if (sent < length) {
    if (outputBytes_ + (length - sent) > kMaxQueuedOutput) return;  // a line this far behind is dead
    Chunk c;
    c.bytes.assign(bytes + sent, length - sent);
    if (output_.empty())
      c.deadline = std::chrono::steady_clock::now() + writeConstant_ + writeMultiplier_ * length;
    outputBytes_ += c.bytes.size();
    written_ += c.bytes.size();
    output_.push_back(std::move(c));
  }
  txEmptyOwed_ = true;
  wake(wakeFd_);
}

void cnComm::flushOutputLocked(SteadyTime now) {
  while (!output_.empty()) {
    Chunk& c = output_.front();
    if (c.deadline == SteadyTime{}) c.deadline = now + writeConstant_ + writeMultiplier_ * c.bytes.size();
    if (now >= c.deadline) {  // timed out: the rest of this write is dropped, as a failed write
      outputBytes_ -= c.bytes.size() - c.sent;
      gone_ += c.bytes.size() - c.sent;
      output_.pop_front();
      continue;
    }
    ssize_t n = put(c.bytes.data() + c.sent, c.bytes.size() - c.sent);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) {
      dropOutputLocked();
      return;
    }
    c.sent += static_cast<std::size_t>(n);
    outputBytes_ -= static_cast<std::size_t>(n);
    gone_ += static_cast<uint64_t>(n);
    if (c.sent == c.bytes.size()) output_.pop_front();
  }
}

void cnComm::notify(uint32_t message, int64_t lParam) {
  std::shared_ptr<ComOwner::Shared> owner;
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(mutex_);
    owner = owner_;
    session = session_;
  }
  if (!owner || !session) return;
  ComMessage m{message, port_.load(), lParam};
  std::lock_guard lock(owner->mutex);
  if (!owner->alive.load()) return;
  owner->loop->post([owner, session, m] {
    if (owner->alive.load() && session->live.load()) owner->handler(m);
  });
}

void cnComm::monitorMain() {
  LineCounters seen;
  if (countersSupported_) readCounters(fd_, &seen);
  auto nextCounters = std::chrono::steady_clock::now() + kCountersPeriod;
  SteadyTime txRecheck{};
  bool watching = true;
  epoll_event events[4];
  while (running_.load()) {
    // How long to wait: until the head write's time-out, a pending transmit-empty check or the
    // next look at the line counters, whichever comes first.
    auto now = std::chrono::steady_clock::now();
    SteadyTime until = SteadyTime::max();
    if (watching) {
      std::lock_guard lock(mutex_);
      if (!output_.empty() && output_.front().deadline != SteadyTime{}) until = output_.front().deadline;
      if (txEmptyOwed_ && output_.empty() && txRecheck != SteadyTime{}) until = std::min(until, txRecheck);
      if (countersSupported_) until = std::min(until, nextCounters);
    }
    int timeout = -1;
    if (until != SteadyTime::max())
      timeout = static_cast<int>(std::max<int64_t>(
          0, std::chrono::ceil<std::chrono::milliseconds>(until - now).count()));
    int n = ::epoll_wait(epollFd_, events, 4, timeout);
    if (!running_.load()) break;
    bool input = false, gone = false;
    for (int i = 0; i < n; ++i) {
      if (events[i].data.u64 == kTagWake) {
        uint64_t count;
        [[maybe_unused]] ssize_t r = ::read(wakeFd_, &count, sizeof count);
      } else if (events[i].data.u64 == kTagInput) {
        if (events[i].events & EPOLLIN) input = true;
        if (events[i].events & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) gone = true;
      } else if (events[i].events & (EPOLLHUP | EPOLLERR)) {
        gone = true;
      }
    }
    if (!watching) continue;
    if (input) {
      int queued;
      bool fresh = false;
      {
        std::lock_guard lock(rxMutex_);
        queued = queuedInput(fd_);
        const int64_t arrived = rxTaken_ + std::max(queued, 0);
        if (arrived > rxNotified_) {
          rxNotified_ = arrived;
          fresh = true;
          // What had left when these bytes were seen: read after them, so never before they came.
          uint64_t left;
          {
            std::lock_guard out(mutex_);
            left = leftLocked();
          }
          if (rxStamps_.size() >= kMaxStamps) rxStamps_.pop_front();  // a later mark only errs late
          rxStamps_.emplace_back(arrived, left);
        }
      }
      if (fresh && static_cast<uint32_t>(queued) >= threshold_.load()) notify(MSG_COM_RECEIVE, 0);
    }
    now = std::chrono::steady_clock::now();
    if (countersSupported_ && (input || now >= nextCounters)) {
      LineCounters c;
      if (readCounters(fd_, &c)) {
        int bits = 0;
        ::ioctl(fd_, TIOCMGET, &bits);
        for (const auto& m : lineEventsBetween(seen, c, bits, port_.load())) notify(m.message, m.lParam);
        seen = c;
      }
      nextCounters = now + kCountersPeriod;
    }
    if (gone) {
      watching = false;
      ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd_, nullptr);
      {
        std::lock_guard lock(mutex_);
        if (outWatched_) ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, outFd_, nullptr);
        outWatched_ = false;
        hungUp_ = true;
        dropOutputLocked();
        txEmptyOwed_ = false;
      }
      notify(MSG_COM_REMOVED, 0);
      continue;
    }
    bool txEmpty = false;
    {
      std::lock_guard lock(mutex_);
      flushOutputLocked(now);
      bool want = !output_.empty();
      if (want != outWatched_) {
        epoll_event out{EPOLLOUT, {.u64 = kTagOutput}};
        ::epoll_ctl(epollFd_, want ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, outFd_, &out);
        outWatched_ = want;
      }
      if (txEmptyOwed_ && output_.empty()) {
        int pending = 0;
        if (::ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending <= 0) {
          txEmptyOwed_ = false;
          txRecheck = SteadyTime{};
          txEmpty = true;
        } else {
          // Look again about when the driver's bytes will have gone out on the wire (a socket's
          // when the far end should have acknowledged them).
          int32_t speed = std::max<int32_t>(currentSpeed(fd_), 300);
          auto wire = tcp_ ? std::chrono::microseconds(2000)
                           : std::chrono::microseconds(int64_t{pending} * 10'000'000 / speed);
          txRecheck = now + std::clamp<std::chrono::microseconds>(wire, std::chrono::milliseconds(1),
                                                                   std::chrono::milliseconds(50));
        }
      }
    }
    if (txEmpty) notify(MSG_COM_TXEMPTY, 0);
  }
}

bool cnComm::drainBeforeClose() {
  // Frames written just before closing (a stop command, say) should reach the machine: give
  // them the time they need on the wire, within a bound that keeps the caller responsive.
  const auto start = std::chrono::steady_clock::now();
  if (hungUp_) return true;
  if (tcp_) {
    // What the socket has taken it sends on after close: only our own queue has to reach it.
    while (!output_.empty() && std::chrono::steady_clock::now() < start + kCloseDrainLimit) {
      flushOutputLocked(std::chrono::steady_clock::now());
      if (output_.empty()) return true;
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 5);
    }
    return output_.empty();
  }
  const int32_t speed = std::max<int32_t>(currentSpeed(fd_), 300);
  std::size_t pending = outputBytes_;
  int driver = 0;
  if (::ioctl(fd_, TIOCOUTQ, &driver) == 0 && driver > 0) pending += static_cast<std::size_t>(driver);
  if (pending == 0) return true;
  auto wire = std::chrono::microseconds(static_cast<int64_t>(pending) * 10'000'000 / speed);
  const auto end = start + std::min<std::chrono::steady_clock::duration>(
                               wire * 2 + std::chrono::milliseconds(20), kCloseDrainLimit);
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    flushOutputLocked(now);
    if (output_.empty() && (::ioctl(fd_, TIOCOUTQ, &driver) != 0 || driver <= 0)) return true;
    if (now >= end) return false;
    ::usleep(500);
  }
}

bool cnComm::Close() {
  if (!IsOpen()) return false;
  {
    std::lock_guard lock(mutex_);
    if (session_) session_->live.store(false);
    session_.reset();
  }
  // The monitor waits nowhere but in epoll_wait, which the wake-up ends at once.
  running_.store(false);
  wake(wakeFd_);
  if (monitor_.joinable()) monitor_.join();
  bool drained;
  {
    std::lock_guard lock(mutex_);
    drained = drainBeforeClose();
    dropOutputLocked();
  }
  // Output that a stuck line still holds would make close() wait for it (up to 30 s): discard
  // it then, and only then. A pseudo-terminal (a simulator, a bridge to a device server) reports
  // its unread bytes as sent; flushing it would throw away a last "$S0!" its reader has not read.
  if (!tcp_ && !drained) ::tcflush(fd_, TCOFLUSH);
  closeHandles();
  return true;
}

Message openFailureMessage(int32_t n, const cnComm& c) {
  if (n < PortMap::kFirstPort || n > PortMap::kLastPort) return msg(Msg::PortNumberInvalid, n);
  // In the operator's words alone: the device, and why (LastOpenErrorText() says it for the log).
  if (c.GetPortName().empty()) return msg(Msg::PortUnmapped, n);
  return msg(Msg::PortCannotOpen, n, c.GetPortName(), openErrorMessage(c.LastOpenError()));
}

std::string openFailureText(int32_t n, const cnComm& c) { return utf8ToGbkLossy(openFailureMessage(n, c).text()); }

std::optional<Message> openNoteMessage(int32_t n, const cnComm& c) {
  if (c.LastOpenNote().empty()) return std::nullopt;
  return msg(Msg::PortNote, n, reasonIn(c.LastOpenNote()));
}

std::string openNoteText(int32_t n, const cnComm& c) {
  const auto note = openNoteMessage(n, c);
  return note ? utf8ToGbkLossy(note->text()) : std::string();
}

bool openNumberedPort(cnComm& c, int32_t n, const PortMap& map, std::optional<Message>& why, std::optional<Message>& note) {
  note.reset();
  if (n >= PortMap::kFirstPort && n <= PortMap::kLastPort) {
    c.SetPort(n, map);
    if (c.Open()) {
      why.reset();
      note = openNoteMessage(n, c);
      return true;
    }
  }
  why = openFailureMessage(n, c);
  return false;
}

bool openNumberedPort(cnComm& c, int32_t n, const PortMap& map, std::string& why, std::string& note) {
  std::optional<Message> whyMessage, noteMessage;
  const bool open = openNumberedPort(c, n, map, whyMessage, noteMessage);
  why = whyMessage ? utf8ToGbkLossy(whyMessage->text()) : std::string();
  note = noteMessage ? utf8ToGbkLossy(noteMessage->text()) : std::string();
  return open;
}

}  // namespace mq
