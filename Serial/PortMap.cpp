#include "Serial/PortMap.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Ini.h"

namespace mq {
namespace {

constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxProfile = 1 << 20;
constexpr std::size_t kMaxHostName = 253;
constexpr std::string_view kTcpPrefix = "tcp:";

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

bool hostNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

// A host name or IPv4 address: the characters names are made of, not starting with '-'.
bool usableHostName(std::string_view h) {
  if (h.empty() || h.size() > kMaxHostName || h.front() == '-') return false;
  for (char c : h)
    if (!hostNameChar(c)) return false;
  return true;
}

// An IPv6 address, optionally with a zone ("fe80::1%eth0").
bool usableIpv6(std::string_view h) {
  std::size_t zone = h.find('%');
  std::string address(h.substr(0, zone));
  in6_addr a{};
  if (address.empty() || ::inet_pton(AF_INET6, address.c_str(), &a) != 1) return false;
  if (zone == std::string_view::npos) return true;
  std::string_view z = h.substr(zone + 1);
  if (z.empty() || z.size() > 64) return false;
  for (char c : z)
    if (!hostNameChar(c)) return false;
  return true;
}

// A text from a file or the environment, fit to be shown on a terminal: control characters
// (NUL, ESC and the others), a backslash and bytes that are not UTF-8 are written as escapes, so a
// hostile entry can neither hide nor move the cursor, change colours or retitle the window.
std::string shown(std::string_view s) {
  std::string out;
  char hex[8];
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7F) {
      if (c == '\\') out += '\\';
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // A well-formed UTF-8 character beyond ASCII (a path in Chinese) stays itself, but for the
    // C1 controls U+0080..U+009F, which terminals obey too.
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size();
    for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) ok = false;
    if (ok) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    switch (c) {
      case '\0': out += "\\0"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    ++i;
  }
  return out;
}

void replaceAll(std::string& s, std::string_view what, const std::string& with) {
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

}  // namespace

std::string TcpLine::text() const {
  const bool v6 = host.find(':') != std::string::npos;
  return std::string(kTcpPrefix) + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<TcpLine> parseTcpLine(std::string_view entry) {
  if (entry.substr(0, kTcpPrefix.size()) != kTcpPrefix) return std::nullopt;
  entry.remove_prefix(kTcpPrefix.size());
  std::size_t colon = entry.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = entry.substr(0, colon), digits = entry.substr(colon + 1);
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  uint32_t port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  TcpLine line;
  line.port = static_cast<uint16_t>(port);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    if (!usableIpv6(host)) return std::nullopt;
  } else if (!usableHostName(host)) {
    return std::nullopt;
  }
  line.host = std::string(host);
  return line;
}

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
    problems_.push_back(shown(origin) + ": pattern \"" + shown(value) +
                        "\" is not an absolute path with {n} or {n-1}; ignored");
    return false;
  }
  auto n = portNumber(key);
  if (!n) {
    problems_.push_back(shown(origin) + ": \"" + shown(key) + "\" is neither \"pattern\" nor a port number 1.." +
                        std::to_string(kLastPort) + "; ignored");
    return false;
  }
  if (value.substr(0, kTcpPrefix.size()) == kTcpPrefix) {
    if (auto line = parseTcpLine(value)) {
      ports_[*n] = line->text();
      return true;
    }
    problems_.push_back(shown(origin) + ": port " + std::to_string(*n) + " TCP line \"" + shown(value) +
                        "\" is not tcp:HOST:PORT (a port 1..65535, an IPv6 address in brackets); ignored");
    return false;
  }
  if (!usablePath(value)) {
    problems_.push_back(shown(origin) + ": port " + std::to_string(*n) + " device \"" + shown(value) +
                        "\" is neither an absolute path nor tcp:HOST:PORT; ignored");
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
      problems_.push_back(shown(origin) + ": \"" + shown(item) + "\" has no '='; ignored");
      continue;
    }
    addEntry(item.substr(0, eq), item.substr(eq + 1), origin);
  }
}

void PortMap::set(int32_t port, std::string device) {
  if (port < kFirstPort || port > kLastPort) return;
  if (auto line = parseTcpLine(device)) ports_[port] = line->text();
  else if (usablePath(device)) ports_[port] = std::move(device);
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

std::optional<TcpLine> PortMap::tcpLine(int32_t port) const {
  auto d = device(port);
  return d ? parseTcpLine(*d) : std::nullopt;
}

std::string portMapFile() {
  if (const char* dir = std::getenv("MARQUILL_CONFIG_DIR"); dir && *dir) {
    auto p = (std::filesystem::path(dir) / PortMap::kFileName).string();
    return fileExists(p) ? p : std::string();
  }
  if (std::string dir = userConfigDir(); !dir.empty()) {
    auto p = dir + "/" + PortMap::kFileName;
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
    else map.problems_.push_back(shown(file) + ": " + error);
  }
  if (const char* env = std::getenv("MARQUILL_PORTS"); env && *env) map.addList(env, "MARQUILL_PORTS");
  return map;
}

const PortMap& PortMap::process() {
  static const PortMap map = standard();
  return map;
}

}  // namespace mq
