#pragma once
// cnComm: one serial port, opened by port number, with a monitor thread that posts line events
// to the owner's event loop. Every machine, instrument and font download talks through one.
//
// A port is a serial device or a TCP line (the raw TCP port of a serial device server, see
// PortMap.h); callers see no difference but in the line settings, which a TCP line takes as
// no-ops, and in how long Open may take (at most the connect time-out).
//
// Threads: Open, SetupPort, SetState, Read, Write and Close belong to the owner's thread (the
// loop thread). The monitor thread only waits on the device, hands queued output to the driver
// and posts notifications; a notification runs on the owner's loop, carries the port number as
// wParam, and is dropped when it arrives after Close (or after the owner was destroyed).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/Message.h"
#include <vector>

#include <sys/types.h>

#include "Serial/PortMap.h"
#include "Serial/Ports.h"
#include "platform/EventLoop.h"

namespace mq {

// Notifications; wParam is the port number.
inline constexpr uint32_t MSG_COM_RECEIVE = 0x066A;  // bytes arrived (and at least the threshold is queued)
inline constexpr uint32_t MSG_COM_CTS = 0x066B;      // lParam 1 when CTS is now on
inline constexpr uint32_t MSG_COM_DSR = 0x066D;      // lParam 1 when DSR is now on
inline constexpr uint32_t MSG_COM_RING = 0x066F;
inline constexpr uint32_t MSG_COM_RLSD = 0x0670;     // carrier detect changed
inline constexpr uint32_t MSG_COM_BREAK = 0x0671;
inline constexpr uint32_t MSG_COM_TXEMPTY = 0x0672;  // everything written has left the driver
inline constexpr uint32_t MSG_COM_ERROR = 0x0673;    // lParam: the CE_* flags of new line errors
// The device went away under an open port: a USB adapter unplugged, a pseudo-terminal's other
// end closed, a TCP line's connection closed or reset by the far end. Posted once, after the
// receive notification of any bytes that came before; the port stays open (and useless but for
// reading those bytes) until the owner closes it.
inline constexpr uint32_t MSG_COM_REMOVED = 0x0674;

// Line error flags.
inline constexpr uint32_t CE_RXOVER = 0x0001;    // input buffer overflow
inline constexpr uint32_t CE_OVERRUN = 0x0002;   // the UART lost a character
inline constexpr uint32_t CE_RXPARITY = 0x0004;
inline constexpr uint32_t CE_FRAME = 0x0008;
inline constexpr uint32_t CE_BREAK = 0x0010;

// Parity codes of SetState.
inline constexpr int NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4;
// Stop-bit codes of SetState.
inline constexpr int ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2;

struct ComMessage {
  uint32_t message = 0;
  int32_t wParam = 0;  // port number
  int64_t lParam = 0;
  bool operator==(const ComMessage&) const = default;
};

// The receiver of a port's notifications: a handler run on one event loop. Destroying the owner
// (on its loop's thread) cuts delivery off at once, also for notifications already posted.
class ComOwner {
 public:
  using Handler = std::function<void(const ComMessage&)>;
  ComOwner(EventLoop& loop, Handler handler);
  ~ComOwner();
  ComOwner(const ComOwner&) = delete;
  ComOwner& operator=(const ComOwner&) = delete;

  struct Shared;

 private:
  friend class cnComm;
  std::shared_ptr<Shared> shared_;
};

struct LineSettings {
  int32_t speed = 0;  // bit/s
  int byteSize = 8;
  int parity = NOPARITY;
  int stopBits = ONESTOPBIT;
  bool operator==(const LineSettings&) const = default;
};

// The driver's running totals of line events (what TIOCGICOUNT reports).
struct LineCounters {
  int cts = 0, dsr = 0, rng = 0, dcd = 0, frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
};
// CE_* flags of the errors counted between two readings.
uint32_t lineErrorsBetween(const LineCounters& before, const LineCounters& after);
// The notifications for what changed between two readings, in the order the monitor posts them;
// `modemBits` are the TIOCM_* lines now.
std::vector<ComMessage> lineEventsBetween(const LineCounters& before, const LineCounters& after, int modemBits,
                                          int32_t port);

class cnComm {
 public:
  // How long Open waits for a TCP line to connect, name look-up included.
  static constexpr std::chrono::milliseconds kDefaultConnectTimeout{2000};

  cnComm();
  ~cnComm();  // closes as Close does
  cnComm(const cnComm&) = delete;
  cnComm& operator=(const cnComm&) = delete;

  // Sets the port number and, through the map, the device it names. A number the map does not
  // name leaves no device, and Open fails.
  void SetPort(int32_t port, const PortMap& map = PortMap::process());
  int32_t GetPort() const { return port_.load(); }
  const std::string& GetPortName() const { return name_; }  // the device path; "" when none
  // nullptr: notifications go nowhere. May change while the port is open.
  void SetOwner(ComOwner* owner);
  // Minimum number of queued bytes for MSG_COM_RECEIVE (0: every arrival).
  void SetNotifyThreshold(uint32_t bytes) { threshold_.store(bytes); }

  // Bounds the connect of a TCP line (see kDefaultConnectTimeout); devices open at once.
  void SetConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
  std::chrono::milliseconds GetConnectTimeout() const { return connectTimeout_; }

  // Opens the device exclusively (a port another program holds fails) in raw mode, or connects
  // to the TCP line within the connect time-out, and starts the monitor thread. An open port is
  // closed first. False leaves the port closed, no thread; LastOpenError says why.
  bool Open();
  // Discards both directions' queues and drops output not yet handed to the driver; sets the
  // write time-out (1000 ms + 1 ms per byte) after which unsent output of a write is dropped.
  bool SetupPort();
  // Speed in bit/s, 5..8 data bits, NOPARITY..SPACEPARITY, ONESTOPBIT..TWOSTOPBITS. False for a
  // closed port or settings the driver does not take; the other line settings stay as they are.
  // On a TCP line the device server's serial side has the settings it was given there: valid
  // settings succeed and change nothing (GetState then reports them back).
  bool SetState(int32_t speed, int byteSize, int parity, int stopBits);
  // Whether a terminal can be set to this speed at all (SetState fails on any other).
  static bool IsStandardSpeed(int32_t speed);
  std::optional<LineSettings> GetState() const;
  // Takes at most `size` of the bytes queued now and never waits for more: 0 at once when none
  // is queued, on a closed port, or when a line error was found (the input is then discarded).
  // `timeoutMs` bounds nothing here: queued bytes are always available at once.
  uint32_t Read(void* buffer, uint32_t size, uint32_t timeoutMs);
  // Copies the bytes and returns: what the driver does not take at once is handed over by the
  // monitor thread, writes leaving in the order they were made. Nothing is reported; a line
  // error discards the output not yet sent before these bytes go. Nothing on a closed port.
  void Write(const void* data, uint32_t length);
  // Stops the monitor and closes the device. Output written before gets a short time to leave
  // (at most 200 ms), the rest is discarded. False when the port was not open.
  bool Close();

  // What left when. Bytes given to Write since Open: a frame has left this program once the
  // output that had left reaches the count after its Write (the driver's queue empty of it, as
  // tcdrain waits for, or on a TCP line the socket's send queue empty of it, SIOCOUTQ). Output
  // dropped (a line error, a write time-out) counts as gone.
  uint64_t Written() const { return written_; }
  // For byte i of the last Read: how much output had left when that byte was seen to arrive. It
  // is read when the monitor notices the arrival, so it is late, never early: a smaller count
  // than a frame's end says for certain that the byte came before the frame had left.
  uint64_t SentWhenArrived(uint32_t i) const { return i < readMarks_.size() ? readMarks_[i] : written_; }

  bool IsOpen() const { return fd_ >= 0; }
  bool HasMonitor() const { return monitor_.joinable(); }
  bool IsTcpLine() const { return tcp_; }  // of the open port
  // errno of the last failed Open: EBUSY when another program holds the port, ENOENT for no such
  // device, ECONNREFUSED, ETIMEDOUT (no answer in time) or ENXIO (host not found) for TCP lines.
  int LastOpenError() const { return openError_; }
  // The same in words, naming the device ("tcp:10.0.0.5:4001: connection refused"); "" after a
  // successful Open.
  const std::string& LastOpenErrorText() const { return openErrorText_; }
  // What the last successful Open found worth a line in the log ("stale lock cleared: ..."), or
  // "".
  const std::string& LastOpenNote() const { return openNote_; }

 private:
  struct Session;
  struct Chunk {
    std::string bytes;
    std::size_t sent = 0;
    std::chrono::steady_clock::time_point deadline{};  // set when it reaches the head
  };

  void monitorMain();
  void notify(uint32_t message, int64_t lParam);
  // With mutex_ held: hands queued output to the driver as far as it takes it.
  void flushOutputLocked(std::chrono::steady_clock::time_point now);
  void dropOutputLocked();
  uint32_t takeLineErrors();  // the errors since the last call from the owner's thread
  bool drainBeforeClose();  // true when nothing is left to send
  void closeHandles();
  bool openDevice();
  ssize_t put(const char* bytes, std::size_t length);  // one write to the device, no signal
  void failOpen(int error, const std::string& reason);

  std::atomic<int32_t> port_{0};
  std::string name_;
  int fd_ = -1;
  int outFd_ = -1;    // a second descriptor of the device, watched for room to write
  int wakeFd_ = -1;   // wakes the monitor: output queued, stop asked
  int epollFd_ = -1;
  int openError_ = 0;
  std::string openErrorText_;
  std::string openNote_;
  bool tcp_ = false;
  TcpConnection tcpLine_;  // its lock keeps other programs of this machine off the line
  LineSettings tcpSettings_;
  std::chrono::milliseconds connectTimeout_ = kDefaultConnectTimeout;
  std::atomic<uint32_t> threshold_{0};
  std::atomic<bool> running_{false};
  std::thread monitor_;
  bool countersSupported_ = false;
  LineCounters readCounters_;  // the owner's thread's baseline for Read and Write

  // What tells a new arrival from bytes still queued: the bytes taken by Read and the total
  // that had arrived at the last notification, both counted from the last discard. The device's
  // wake-ups alone are not exact (the terminal layer also wakes readers after a short read).
  std::mutex rxMutex_;
  int64_t rxTaken_ = 0;
  int64_t rxNotified_ = 0;
  // (bytes arrived, output left) as the monitor saw them at each arrival, oldest first; and the
  // owner's marks for the bytes of its last Read.
  std::deque<std::pair<int64_t, uint64_t>> rxStamps_;
  std::vector<uint64_t> readMarks_;
  void discardInput();

  std::mutex mutex_;  // guards what follows
  std::chrono::milliseconds writeConstant_{1000};
  std::chrono::milliseconds writeMultiplier_{1};
  std::shared_ptr<ComOwner::Shared> owner_;
  std::shared_ptr<Session> session_;
  std::deque<Chunk> output_;
  std::size_t outputBytes_ = 0;
  uint64_t written_ = 0;  // given to Write since Open (also read on the owner's thread)
  uint64_t gone_ = 0;     // of those, handed to the driver or dropped
  uint64_t leftLocked() const;  // with mutex_ held: the output that has left the driver too
  bool txEmptyOwed_ = false;
  bool outWatched_ = false;
  bool hungUp_ = false;
};

// What an operator reads about opening port `n` with `c`, the same for a machine, an instrument
// and a font download (the Text forms: GBK). Why it did not open: "串口N打不开：<device>，<reason>",
// or "没有可用的串口号(N)" for a number that names no port.
Message openFailureMessage(int32_t n, const cnComm& c);
std::string openFailureText(int32_t n, const cnComm& c);
// What its successful open found worth a line ("串口N：stale lock cleared: ..."), or nothing ("").
std::optional<Message> openNoteMessage(int32_t n, const cnComm& c);
std::string openNoteText(int32_t n, const cnComm& c);

// Opens port `n` of `map` on `c` (a number that names no port opens nothing). False, with `why` =
// openFailureMessage, when it did not open; on an open, `note` = openNoteMessage.
bool openNumberedPort(cnComm& c, int32_t n, const PortMap& map, std::optional<Message>& why, std::optional<Message>& note);
// The same with GBK texts ("" for none).
bool openNumberedPort(cnComm& c, int32_t n, const PortMap& map, std::string& why, std::string& note);

}  // namespace mq
