#include "station/StationConfig.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Serial/PortMap.h"
#include "store/JobStore.h"

namespace mq::station {

namespace fs = std::filesystem;

namespace {

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::vector<std::string> splitList(const std::string& v) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(v);
  while (std::getline(in, item, ',')) {
    item = trim(item);
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

}  // namespace

std::string chooseConfigFile(const std::string& given) {
  if (!given.empty()) return given;
  std::string home;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) home = x;
  else if (const char* h = std::getenv("HOME"); h && *h) home = std::string(h) + "/.config";
  if (!home.empty()) {
    const std::string mine = home + "/marquill/station.conf";
    std::error_code ec;
    if (fs::exists(mine, ec)) return mine;
  }
  return "/etc/marquill/station.conf";
}

std::optional<std::pair<std::string, int>> splitListen(const std::string& address) {
  std::string host, port;
  if (!address.empty() && address[0] == '[') {
    const auto close = address.find(']');
    if (close == std::string::npos || close + 1 >= address.size() || address[close + 1] != ':') return std::nullopt;
    host = address.substr(1, close - 1);
    port = address.substr(close + 2);
  } else {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || address.find(':') != colon) return std::nullopt;
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
  }
  if (host.empty() || port.empty() || port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  const int n = std::stoi(port);
  if (n < 0 || n > 65535) return std::nullopt;  // 0: any free port (tests)
  return std::make_pair(host, n);
}

bool isLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

StationConfig parseStationConfig(const std::string& text, const std::string& origin) {
  StationConfig c;
  c.file = origin;
  c.settings.storeUrl = defaultStoreUrl();
  char hostName[256] = {};
  if (::gethostname(hostName, sizeof hostName - 1) == 0 && hostName[0]) c.settings.stationName = hostName;
  else c.settings.stationName = "station";
  std::istringstream in(text);
  std::string raw;
  int n = 0;
  bool folderGiven = false;
  bool inMqtt = false;  // the [Mqtt] section: the plant's broker, read by mqttSettingsFrom
  auto problem = [&](const std::string& why) { c.problems.push_back("line " + std::to_string(n) + ": " + why); };
  auto yesNo = [&](const std::string& key, const std::string& v, bool& out) {
    const std::string l = lower(v);
    if (l == "yes" || l == "true" || l == "1" || l == "on") out = true;
    else if (l == "no" || l == "false" || l == "0" || l == "off") out = false;
    else problem(key + " is yes or no, not \"" + v + "\"");
  };
  auto number = [&](const std::string& key, const std::string& v, long lo, long hi) -> std::optional<long> {
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || errno || x < lo || x > hi) {
      problem(key + " is a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" + v + "\"");
      return std::nullopt;
    }
    return x;
  };
  auto addresses = [&](const std::string& key, const std::string& v, std::vector<std::string>& out) {
    out.clear();
    for (const auto& a : splitList(v)) {
      if (!splitListen(a)) problem(key + ": \"" + a + "\" is no HOST:PORT (an IPv6 address in brackets)");
      else out.push_back(a);
    }
  };
  while (std::getline(in, raw)) {
    ++n;
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      inMqtt = lower(line) == "[mqtt]";
      if (!inMqtt && lower(line) != "[station]") problem("the sections are [Station] and [Mqtt], not " + line);
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      problem("not \"Key = Value\": " + line);
      continue;
    }
    const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    const std::string k = lower(key);
    if (inMqtt) {
      if (k != "broker" && k != "cafile" && k != "user" && k != "passwordfile" && k != "queue")
        problem("unknown key " + key + " in [Mqtt] (Broker, CaFile, User, PasswordFile, Queue)");
      continue;
    }
    if (k == "labelfolder") {
      c.settings.labelFolder = value;
      folderGiven = true;
    } else if (k == "store") {
      std::string why;
      if (!StoreUrl::parse(value, &why)) problem("Store: " + why);
      else if (StoreUrl::parse(value, nullptr)->kind == StoreUrl::Kind::Postgresql && uriHoldsPassword(value))
        problem("Store: the address holds a password; keep it in ~/.pgpass or PGPASSFILE instead");
      c.settings.storeUrl = value;
    } else if (k == "station") {
      if (value.empty() || value.size() > 64) problem("Station is a name of 1 to 64 characters");
      else c.settings.stationName = value;
    } else if (k == "ports") {
      PortMap probe;
      probe.addList(value, "Ports");
      for (const auto& p : probe.problems()) problem("Ports: " + p);
      c.ports = value;
    } else if (k == "httplisten") {
      addresses(key, value, c.httpListen);
    } else if (k == "linelisten") {
      addresses(key, value, c.lineListen);
    } else if (k == "tokensfile") {
      c.tokensFile = value;
    } else if (k == "loglevel") {
      static const std::pair<const char*, int> levels[] = {{"error", 3}, {"warning", 4}, {"notice", 5}, {"info", 6}, {"debug", 7}};
      bool found = false;
      for (const auto& [name, p] : levels)
        if (lower(value) == name) c.logLevel = p, found = true;
      if (!found) problem("LogLevel is error, warning, notice, info or debug, not \"" + value + "\"");
    } else if (k == "tlscertificate") {
      c.tlsCertificate = value;
    } else if (k == "tlskey") {
      c.tlsKey = value;
    } else if (k == "allowplainnetwork") {
      yesNo(key, value, c.allowPlainNetwork);
    } else if (k == "statuswithouttoken") {
      yesNo(key, value, c.statusWithoutToken);
    } else if (k == "stopwaitms") {
      if (auto x = number(key, value, 1, 600000)) c.settings.stopWait = std::chrono::milliseconds(*x);
    } else if (k == "storedeadlinems") {
      if (auto x = number(key, value, 1, 600000)) c.settings.storeDeadline = std::chrono::milliseconds(*x);
    } else if (k == "uploadlimit") {
      if (auto x = number(key, value, 1024, 256L << 20)) c.settings.uploadLimit = *x;
    } else if (k == "lineidleseconds") {
      if (auto x = number(key, value, 1, 86400)) c.lineIdle = std::chrono::seconds(*x);
    } else {
      problem("unknown key " + key);
    }
  }
  // The file as a whole.
  std::error_code ec;
  if (!folderGiven) c.problems.push_back("LabelFolder is not set: the folder labels are taken from");
  else if (!fs::is_directory(c.settings.labelFolder, ec))
    c.problems.push_back("LabelFolder " + c.settings.labelFolder + " is not a folder");
  if (c.tlsCertificate.empty() != c.tlsKey.empty()) c.problems.push_back("TlsCertificate and TlsKey go together");
  for (const auto& f : {c.tlsCertificate, c.tlsKey})
    if (!f.empty() && ::access(f.c_str(), R_OK) != 0) c.problems.push_back("cannot read " + f);
  const bool tls = !c.tlsCertificate.empty();
  for (const auto& a : c.httpListen)
    if (!isLoopbackHost(splitListen(a)->first) && !tls && !c.allowPlainNetwork)
      c.problems.push_back("HttpListen " + a + " is beyond loopback: give TlsCertificate and TlsKey, or AllowPlainNetwork = yes");
  for (const auto& a : c.lineListen)
    if (!isLoopbackHost(splitListen(a)->first) && !c.allowPlainNetwork)
      c.problems.push_back("LineListen " + a + " is beyond loopback: the line protocol has no TLS; AllowPlainNetwork = yes lets it listen there");
  if (c.tokensFile.empty()) {
    // Beside the configuration.
    c.tokensFile = (fs::path(origin).parent_path() / "tokens").string();
  }
  return c;
}

StationConfig readStationConfig(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    StationConfig c;
    c.file = path;
    c.problems.push_back("cannot read " + path + ": " + std::strerror(errno));
    return c;
  }
  std::stringstream text;
  text << in.rdbuf();
  return parseStationConfig(text.str(), path);
}

}  // namespace mq::station
