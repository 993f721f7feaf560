#pragma once
// The line protocol for PLCs: plain ASCII lines ending in CR LF on one TCP port, one reply line
// per command. A connection first gives its token ("TOK <token>"); then SEL, SET, GET, STA, STP,
// STS, CNT, ERR, answered "OK ..." or "ER <code> <text>". The sockets are served by a thread of
// their own that never waits on a client; each command runs on the station's loop.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/EventLoop.h"
#include "station/Station.h"
#include "station/Tokens.h"

namespace mq::station {

class Log;

// The reply codes of "ER <code> <text>".
namespace line {
inline constexpr int kTooLong = 10;       // a line over kMaxLine bytes: the connection is closed
inline constexpr int kUnknown = 11;       // not a command
inline constexpr int kBadArgument = 12;   // a command without its argument, a count that is no number
inline constexpr int kTokenNeeded = 20;   // no TOK given yet
inline constexpr int kWrongToken = 21;    // answered after a fixed delay
inline constexpr int kNotAllowed = 22;    // the token's role may not do this
inline constexpr int kTokenGiven = 23;    // TOK a second time
inline constexpr int kNotFound = 30;      // no such label or field
inline constexpr int kRefused = 31;       // a label that does not read or is outside the folder, a value that cannot print
inline constexpr int kBusy = 40;          // a job is printing
inline constexpr int kNotReady = 41;      // no label, a field without a value, a start the record refused
inline constexpr int kStoreDown = 50;     // the job store cannot be reached
inline constexpr int kTooMany = 52;       // too many connections
inline constexpr std::size_t kMaxLine = 512;
}  // namespace line

// One command line (without CR LF) answered for a client of `role`, on the loop's thread.
std::string answerLine(Station& station, const std::string& command, Role role);
// The code a refusal is answered with.
int lineCode(Refusal r);

class LineServer {
 public:
  LineServer(EventLoop& loop, Station& station, Tokens& tokens, Log& log, std::vector<std::string> listen,
             std::chrono::seconds idle);
  ~LineServer();
  LineServer(const LineServer&) = delete;
  LineServer& operator=(const LineServer&) = delete;

  // Binds every address and starts serving; false with why when one does not bind.
  bool start(std::string* error);
  // Closes every connection and the ports; on the loop's thread or after the loop ended.
  void stop();
  // The ports bound, in the order of the addresses (a port 0 asks for any).
  std::vector<int> ports() const { return ports_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<int> ports_;
};

}  // namespace mq::station
