#pragma once
// The simulator's log: one line per event, as text for people or as JSON objects for scripts,
// on standard error or appended to a file, flushed line by line.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/sim/Frames.h"

namespace mq::sim {

class Log {
 public:
  // `path` empty: standard error. False (with *error) when the file cannot be opened.
  bool open(const std::string& path, bool json, std::string* error);
  ~Log();

  // `source` is "machine" or "instrument" with its number (1-based), or "sim" with 0.
  // Text form: "<seconds> <source> <n>: <text>"; JSON form: {"t", "source", "n", "event",
  // fields..., "text"}.
  void write(const char* source, int number, const char* event, const nlohmann::ordered_json& fields,
             const std::string& text);

  int errors() const { return errors_; }
  void countError() { ++errors_; }

 private:
  std::FILE* out_ = stderr;
  bool json_ = false;
  bool owned_ = false;
  Clock::time_point start_ = Clock::now();
  int errors_ = 0;
};

}  // namespace mq::sim
