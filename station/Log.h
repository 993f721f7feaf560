#pragma once
// The station's log on standard error, one line per event: "<N>text" with the syslog priority N
// that journald reads from a service's output, or with --json-log one JSON object a line
// ({"priority":6,"level":"info","message":"..."}). Any thread; lines never interleave.
#include <mutex>
#include <string>

namespace mq::station {

class Log {
 public:
  static constexpr int kError = 3, kWarning = 4, kNotice = 5, kInfo = 6, kDebug = 7;
  // Lines above `level` are left out.
  Log(int level, bool json) : level_(level), json_(json) {}
  void write(int priority, const std::string& text);
  void error(const std::string& t) { write(kError, t); }
  void warning(const std::string& t) { write(kWarning, t); }
  void info(const std::string& t) { write(kInfo, t); }
  // The line as written (without its newline).
  static std::string line(int priority, const std::string& text, bool json);

 private:
  int level_;
  bool json_;
  std::mutex mutex_;
};

}  // namespace mq::station
