#include "Serial/PortMap.h"

#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Ini.h"

namespace mq {
namespace {

constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxProfile = 1 << 20;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

std::optional<int32_t> portNumber(std::string_view key) {
  if (key.empty() || key.size() > 5) return std::nullopt;
  int32_t n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < PortMap::kFirstPort || n > PortMap::kLastPort) return std::nullopt;
  return n;
}

bool usablePath(std::string_view p) {
  return !p.empty() && p.front() == '/' && p.size() <= kMaxPath && p.find('\0') == std::string_view::npos;
}

void replaceAll(std::string& s, std::string_view what, const std::string& with) {
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

}  // namespace

bool PortMap::addEntry(std::string_view key, std::string_view value, const std::string& origin) {
  key = trim(key);
  value = trim(value);
  if (key == "pattern") {
    if (value.empty()) {
      pattern_.clear();
      return true;
    }
    if (usablePath(value) &&
        (value.find("{n}") != std::string_view::npos || value.find("{n-1}") != std::string_view::npos)) {
      pattern_ = std::string(value);
      return true;
    }
    problems_.push_back(origin + ": pattern \"" + std::string(value) +
                        "\" is not an absolute path with {n} or {n-1}; ignored");
    return false;
  }
  auto n = portNumber(key);
  if (!n) {
    problems_.push_back(origin + ": \"" + std::string(key) + "\" is neither \"pattern\" nor a port number 1.." +
                        std::to_string(kLastPort) + "; ignored");
    return false;
  }
  if (!usablePath(value)) {
    problems_.push_back(origin + ": port " + std::to_string(*n) + " device \"" + std::string(value) +
                        "\" is not an absolute path; ignored");
    return false;
  }
  ports_[*n] = std::string(value);
  return true;
}

void PortMap::addProfile(std::string_view iniText, const std::string& origin) {
  IniFile ini = IniFile::parse(iniText);
  sources_.push_back(origin);
  if (auto p = ini.get("Ports", "pattern")) addEntry("pattern", *p, origin);
  for (int32_t n = kFirstPort; n <= kLastPort; ++n)
    if (auto d = ini.get("Ports", std::to_string(n))) addEntry(std::to_string(n), *d, origin);
}

void PortMap::addList(std::string_view list, const std::string& origin) {
  sources_.push_back(origin);
  while (!list.empty()) {
    std::size_t end = list.find_first_of(",;");
    std::string_view item = trim(list.substr(0, end));
    list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    if (item.empty()) continue;
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      problems_.push_back(origin + ": \"" + std::string(item) + "\" has no '='; ignored");
      continue;
    }
    addEntry(item.substr(0, eq), item.substr(eq + 1), origin);
  }
}

void PortMap::set(int32_t port, std::string device) {
  if (port >= kFirstPort && port <= kLastPort && usablePath(device)) ports_[port] = std::move(device);
}

void PortMap::setPattern(std::string pattern) { pattern_ = std::move(pattern); }

std::optional<std::string> PortMap::device(int32_t port) const {
  if (port < kFirstPort || port > kLastPort) return std::nullopt;
  if (auto it = ports_.find(port); it != ports_.end()) return it->second;
  if (pattern_.empty()) return std::nullopt;
  std::string d = pattern_;
  replaceAll(d, "{n-1}", std::to_string(port - 1));
  replaceAll(d, "{n}", std::to_string(port));
  return d;
}

std::string portMapFile() {
  if (const char* dir = std::getenv("MARQUILL_CONFIG_DIR"); dir && *dir) {
    auto p = (std::filesystem::path(dir) / PortMap::kFileName).string();
    return fileExists(p) ? p : std::string();
  }
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::filesystem::path(home) / ".config";
  if (!base.empty()) {
    auto p = (base / "marquill" / PortMap::kFileName).string();
    if (fileExists(p)) return p;
  }
  auto p = executableDir() + PortMap::kFileName;
  return fileExists(p) ? p : std::string();
}

PortMap PortMap::standard() {
  PortMap map;
  if (std::string file = portMapFile(); !file.empty()) {
    std::string error;
    if (auto text = readFile(file, kMaxProfile, &error)) map.addProfile(*text, file);
    else map.problems_.push_back(file + ": " + error);
  }
  if (const char* env = std::getenv("MARQUILL_PORTS"); env && *env) map.addList(env, "MARQUILL_PORTS");
  return map;
}

const PortMap& PortMap::process() {
  static const PortMap map = standard();
  return map;
}

}  // namespace mq
