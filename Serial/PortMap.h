#pragma once
// Which device a port number names. Documents, "ComConfig.ini" and the dialogs speak of port
// numbers (1 for the first port); this map alone turns one into a device path, so a number that
// comes from a file can only ever name a device the user mapped.
//
// Default: port n is /dev/ttyS(n-1) (port 1 is /dev/ttyS0), for n = 1 .. 1024.
//
// The user changes it in a file "SerialPorts.ini" and/or in the environment variable
// MARQUILL_PORTS. The file is looked for like "ComConfig.ini": in $MARQUILL_CONFIG_DIR when that
// variable is set, else in ~/.config/marquill/ ($XDG_CONFIG_HOME/marquill/) when the file is there,
// else beside the executable. Its section [Ports] holds:
//
//   [Ports]
//   ; every port not listed below: {n} is the port number, {n-1} one less; empty: no other ports
//   pattern=/dev/ttyUSB{n-1}
//   ; single ports
//   1=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0
//   3=/dev/ttyACM0
//
// MARQUILL_PORTS holds the same entries separated by commas or semicolons and wins over the file,
// entry by entry: MARQUILL_PORTS="1=/dev/pts/4,2=/dev/pts/5" puts ports 1 and 2 on two
// pseudo-terminals (a simulated machine) and leaves the others as they were.
//
// A port may also be a TCP line, the raw TCP port of a serial device server, instead of a device:
//
//   2=tcp:192.168.1.50:4001
//   3=tcp:printers-hall2.example:4002
//   4=tcp:[fd00::50]:4001
//
// Devices must be absolute paths and TCP lines "tcp:HOST:PORT" (an IPv6 address in brackets);
// entries that are neither are ignored and reported by problems(). Opening still checks that a
// path is a terminal device, so a mapping to a plain file fails.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mq {

// A TCP line: "tcp:HOST:PORT", HOST a name, an IPv4 address or an IPv6 address in brackets.
struct TcpLine {
  std::string host;  // without the brackets of an IPv6 address
  uint16_t port = 0;
  std::string text() const;  // "tcp:HOST:PORT" again, brackets and all
  bool operator==(const TcpLine&) const = default;
};
// Nothing when `entry` is not a well-formed TCP line (missing or bad host or port, an IPv6
// address without brackets, a port outside 1..65535).
std::optional<TcpLine> parseTcpLine(std::string_view entry);

class PortMap {
 public:
  static constexpr int32_t kFirstPort = 1;
  static constexpr int32_t kLastPort = 1024;
  static constexpr const char* kFileName = "SerialPorts.ini";
  static constexpr const char* kDefaultPattern = "/dev/ttyS{n-1}";

  PortMap() = default;  // the default mapping only

  // The user's mapping as described above, read from the file and the environment now.
  static PortMap standard();
  // The mapping of the process: standard(), read once on first use.
  static const PortMap& process();

  // Adds the [Ports] entries of a profile text; `origin` names it in problems().
  void addProfile(std::string_view iniText, const std::string& origin);
  // Adds entries written as "n=/dev/x" or "pattern=/dev/y{n}", separated by ',' or ';'.
  void addList(std::string_view list, const std::string& origin);
  void set(int32_t port, std::string device);
  // Empty: only ports given one by one exist.
  void setPattern(std::string pattern);

  // The device of port n ("tcp:HOST:PORT" for a TCP line), or nothing when n names no device
  // (out of range or unmapped).
  std::optional<std::string> device(int32_t port) const;
  // Port n's TCP line, when it is one.
  std::optional<TcpLine> tcpLine(int32_t port) const;

  const std::string& pattern() const { return pattern_; }
  const std::map<int32_t, std::string>& explicitPorts() const { return ports_; }
  // Where the entries came from (file paths, "MARQUILL_PORTS"), in the order they were applied.
  const std::vector<std::string>& sources() const { return sources_; }
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  bool addEntry(std::string_view key, std::string_view value, const std::string& origin);

  std::string pattern_ = kDefaultPattern;
  std::map<int32_t, std::string> ports_;
  std::vector<std::string> sources_;
  std::vector<std::string> problems_;
};

// Where the mapping file is read from, by the rule above ("" when none exists).
std::string portMapFile();

}  // namespace mq
