#include "station/Log.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/Json.h"

namespace mq::station {

namespace {
const char* levelName(int p) {
  switch (p) {
    case 0: case 1: case 2: case 3: return "error";
    case 4: return "warning";
    case 5: return "notice";
    case 6: return "info";
    default: return "debug";
  }
}
}  // namespace

std::string Log::line(int priority, const std::string& text, bool json) {
  // One event, one line: a newline inside the text would begin a line journald reads as another.
  std::string flat = text;
  for (char& c : flat)
    if (c == '\n' || c == '\r') c = ' ';
  if (json) {
    nlohmann::ordered_json j{{"priority", priority}, {"level", levelName(priority)}, {"message", flat}};
    return jsonText(j);
  }
  return "<" + std::to_string(priority) + ">" + flat;
}

void Log::write(int priority, const std::string& text) {
  if (priority > level_) return;
  const std::string l = line(priority, text, json_) + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  std::fwrite(l.data(), 1, l.size(), stderr);
  std::fflush(stderr);
}

}  // namespace mq::station
