// From bytes written on the far end of a pseudo-terminal to the receive notification running on
// the owner's loop thread, against the bare floor: a thread blocked on the same kind of device
// waking up. The protocol reads a reply in a 20 ms window and ticks every 100 ms; the transport
// must take a vanishing share of both. The same path on a TCP line over the loopback (a device
// server next door) is reported as a ratio to the pseudo-terminal's.
#include <benchmark/benchmark.h>
#include <sys/epoll.h>
#include <termios.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "Serial/cnComm.h"
#include "tests/support/Pty.h"
#include "tests/support/TcpServer.h"

namespace mq {
namespace {

using Clock = std::chrono::steady_clock;

double medianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

double gReceiveMedianUs = 0, gFloorMedianUs = 0, gTcpMedianUs = 0;

void report(benchmark::State& state, const std::vector<double>& us, double* median) {
  *median = medianOf(us);
  state.counters["median_us"] = *median;
  state.counters["p99_us"] = percentile(us, 0.99);
  state.counters["share_of_20ms_window"] = *median / 20000.0;
  state.counters["share_of_100ms_tick"] = *median / 100000.0;
}

// One byte from the far end per iteration, timed to the handler on the loop thread.
template <class FarEnd>
void measureNotification(benchmark::State& state, const std::string& device, FarEnd& farEnd, double* median) {
  PortMap map;
  map.setPattern("");
  map.set(1, device);
  PollEventLoop loop;
  Clock::time_point handled{};
  bool got = false;
  ComOwner owner(loop, [&](const ComMessage& m) {
    if (m.message != MSG_COM_RECEIVE) return;
    handled = Clock::now();
    got = true;
  });
  cnComm port;
  port.SetPort(1, map);
  port.SetOwner(&owner);
  if (!port.Open() || !port.SetupPort() || !port.SetState(115200, 8, NOPARITY, ONESTOPBIT) || !farEnd.ready()) {
    state.SkipWithError(("cannot open " + device).c_str());
    return;
  }
  std::vector<double> us;
  char buf[64];
  for (auto _ : state) {
    got = false;
    const auto sent = Clock::now();
    if (::write(farEnd.fd(), "H", 1) != 1) {
      state.SkipWithError("write failed");
      break;
    }
    if (!loop.runUntil([&] { return got; }, std::chrono::seconds(2))) {
      state.SkipWithError("no notification");
      break;
    }
    const double t = std::chrono::duration<double, std::micro>(handled - sent).count();
    state.SetIterationTime(t / 1e6);
    us.push_back(t);
    while (port.Read(buf, sizeof buf, 20)) {
    }
  }
  report(state, us, median);
}

struct PtyEnd {
  test::Pty pty;
  bool ready() { return true; }
  int fd() { return pty.master(); }
};

void BM_ReceiveNotification(benchmark::State& state) {
  PtyEnd end;
  measureNotification(state, end.pty.path(), end, &gReceiveMedianUs);
}
BENCHMARK(BM_ReceiveNotification)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The device server's side of the connection, taken once the port has connected.
struct TcpEnd {
  test::TcpServer server;
  int conn = -1;
  bool ready() {
    if (conn < 0 && server.accept()) conn = server.connection();
    return conn >= 0;
  }
  int fd() { return conn; }
};

void BM_TcpLineReceiveNotification(benchmark::State& state) {
  TcpEnd end;
  measureNotification(state, "tcp:127.0.0.1:" + std::to_string(end.server.port()), end, &gTcpMedianUs);
  if (gReceiveMedianUs > 0) state.counters["ratio_to_pty"] = gTcpMedianUs / gReceiveMedianUs;
}
BENCHMARK(BM_TcpLineReceiveNotification)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The floor: another thread waits on the slave device and is woken by the same write.
void BM_BareWakeUp(benchmark::State& state) {
  test::Pty pty;
  int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios t{};
  ::tcgetattr(fd, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(fd, TCSANOW, &t);
  int ep = ::epoll_create1(0);
  epoll_event ev{EPOLLIN | EPOLLET, {}};
  ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
  std::atomic<int64_t> wokeAt{0};
  std::atomic<bool> stop{false};
  std::thread waiter([&] {
    char buf[64];
    epoll_event e;
    while (!stop) {
      if (::epoll_wait(ep, &e, 1, 50) == 1) {
        while (::read(fd, buf, sizeof buf) > 0) {
        }
        wokeAt = Clock::now().time_since_epoch().count();
      }
    }
  });
  std::vector<double> us;
  for (auto _ : state) {
    wokeAt = 0;
    const auto sent = Clock::now();
    if (::write(pty.master(), "H", 1) != 1) break;
    while (wokeAt.load() == 0) std::this_thread::yield();
    const double t =
        std::chrono::duration<double, std::micro>(Clock::duration(wokeAt.load()) - sent.time_since_epoch()).count();
    state.SetIterationTime(t / 1e6);
    us.push_back(t);
  }
  stop = true;
  waiter.join();
  ::close(ep);
  ::close(fd);
  report(state, us, &gFloorMedianUs);
}
BENCHMARK(BM_BareWakeUp)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mq

// Reading the port map from a "SerialPorts.ini" at its 1 MiB limit made of blank lines, as the
// program does at every start, against reading one of three lines: the file is indexed once, so
// the 1024 port look-ups do not each scan it again.
std::string blankProfile(std::size_t bytes) {
  return "[Ports]\n" + std::string(bytes - 32, '\n') + "1=/dev/ttyUSB4\n";
}
void BM_PortMapProfile(benchmark::State& state) {
  const std::string text = state.range(0) ? blankProfile(1 << 20) : "[Ports]\n1=/dev/ttyUSB4\n";
  for (auto _ : state) {
    mq::PortMap m;
    m.addProfile(text, "SerialPorts.ini");
    benchmark::DoNotOptimize(m.device(1));
  }
  state.SetLabel(state.range(0) ? "1 MiB of blank lines" : "three lines");
}
BENCHMARK(BM_PortMapProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (mq::gReceiveMedianUs > 0 && mq::gFloorMedianUs > 0)
    std::printf("receive notification: median %.1f us = %.2f x the bare wake-up, 1/%.0f of the 20 ms read window\n",
                mq::gReceiveMedianUs, mq::gReceiveMedianUs / mq::gFloorMedianUs, 20000.0 / mq::gReceiveMedianUs);
  if (mq::gReceiveMedianUs > 0 && mq::gTcpMedianUs > 0)
    std::printf("tcp line on the loopback: median %.1f us = %.2f x the pseudo-terminal (goal at most 1.5 x)\n",
                mq::gTcpMedianUs, mq::gTcpMedianUs / mq::gReceiveMedianUs);
  return 0;
}
