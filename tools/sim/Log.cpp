#include "tools/sim/Log.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace mq::sim {

bool Log::open(const std::string& path, bool json, std::string* error) {
  json_ = json;
  if (path.empty()) return true;
  std::FILE* f = std::fopen(path.c_str(), "ae");
  if (!f) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  out_ = f;
  owned_ = true;
  return true;
}

Log::~Log() {
  if (owned_) std::fclose(out_);
}

void Log::write(const char* source, int number, const char* event, const nlohmann::ordered_json& fields,
                const std::string& text) {
  const double t = std::chrono::duration<double>(Clock::now() - start_).count();
  if (json_) {
    nlohmann::ordered_json j;
    j["t"] = std::round(t * 1000) / 1000;
    j["source"] = source;
    j["n"] = number;
    j["event"] = event;
    for (const auto& [key, value] : fields.items()) j[key] = value;
    j["text"] = text;
    // Bytes from the line are not always UTF-8; they reach the log as \xNN already.
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fprintf(out_, "%s\n", line.c_str());
  } else if (number > 0) {
    std::fprintf(out_, "%9.3f %s %d: %s\n", t, source, number, text.c_str());
  } else {
    std::fprintf(out_, "%9.3f %s: %s\n", t, source, text.c_str());
  }
  std::fflush(out_);
}

}  // namespace mq::sim
