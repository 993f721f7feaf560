#pragma once
// station.conf: one "Key = Value" a line ('#' or ';' begins a comment) under "[Station]" (the
// heading may be left out) and "[Mqtt]" (the plant's broker), read into what the station, its servers and its logs are set up with. Every problem
// is kept with its line, so that --check can say them all.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "station/Station.h"

namespace mq::station {

// Where the configuration is read from: `given` (--config) when set, else
// $XDG_CONFIG_HOME/marquill/station.conf (~/.config/...) when it exists, else /etc/marquill/station.conf.
std::string chooseConfigFile(const std::string& given);

struct StationConfig {
  std::string file;               // where it was read from
  StationSettings settings;       // label folder, store, station name, deadlines
  std::string ports;              // the port map, as MARQUILL_PORTS writes it ("1=/dev/ttyUSB0;2=tcp:...")
  std::vector<std::string> httpListen{"127.0.0.1:8470"};
  std::vector<std::string> lineListen{"127.0.0.1:8471"};  // empty: no line protocol
  std::string tokensFile;
  int logLevel = 6;               // syslog priority: 3 error .. 7 debug
  std::string tlsCertificate, tlsKey;
  bool allowPlainNetwork = false;
  bool statusWithoutToken = false;  // GET /api/status and the page's files on loopback
  std::chrono::seconds lineIdle{300};  // a line-protocol client silent this long is let go

  // Problems, each "LINE N: why" (or "why" for the file as a whole); empty when it is sound.
  std::vector<std::string> problems;
  bool ok() const { return problems.empty(); }
};

// Reads `path`; a file that cannot be read is one problem. Values are checked as they are read:
// addresses, numbers, yes/no, the store's address, the port map, the log level; and as a whole:
// the label folder is a folder, a certificate comes with its key, listening beyond loopback needs
// TLS or AllowPlainNetwork = yes.
StationConfig readStationConfig(const std::string& path);
// The same from text (tests).
StationConfig parseStationConfig(const std::string& text, const std::string& origin);

// "HOST:PORT" or "[V6]:PORT": the host (without brackets) and the port; nullopt when malformed.
std::optional<std::pair<std::string, int>> splitListen(const std::string& address);
bool isLoopbackHost(const std::string& host);

}  // namespace mq::station
