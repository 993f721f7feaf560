#pragma once
// A fixed-mount scanner behind one head of the line, as "ComConfig.ini" keeps it (section
// "Verify"): where its line is, how many products lie between the head and it, what it sends
// when it reads nothing, and how many failures in a row stop the line.
//   [Verify]
//   Port1=5                 head 1's scanner: a port number (through the port map, so a
//                           "tcp:HOST:PORT" entry there works too) or tcp:HOST:PORT, the
//                           scanner's own server; missing, empty or 0: no scanner
//   Distance1=2             products between the head and the scanner, 0..1000 (default 0)
//   NoRead1=NOREAD          the scanner's no-read text (default NOREAD)
//   StopAfter1=3            failures in a row that stop the line, 0: never (default 3)
//   Terminator1=CRLF        CR, LF or CRLF (default CRLF)
//   Code1=0                 which code of the head's band it reads: 0 the largest (default), or
//                           the element's number in the label
//   Speed1=0                bit/s of a serial scanner, 0: the line speed of the machines
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mq {

inline constexpr const char* kVerifySection = "Verify";

enum class LineEnd { CR, LF, CRLF };
const char* lineEndName(LineEnd e);

struct ScannerSetting {
  std::string port;  // "" none; "5" a port number; "tcp:HOST:PORT"
  int32_t distance = 0;
  std::string noRead = "NOREAD";
  int32_t stopAfter = 3;
  LineEnd terminator = LineEnd::CRLF;
  int32_t code = 0;
  int32_t speed = 0;
  bool enabled() const { return !port.empty(); }
  bool operator==(const ScannerSetting&) const = default;
};
using ScannerSettings = std::array<ScannerSetting, 8>;

inline constexpr int32_t kMaxScanDistance = 1000;

// Why the setting cannot be used (GBK), "" when it can: a port that is neither a number 1..1024
// nor tcp:HOST:PORT, a distance outside 0..1000, an empty or over-long no-read text, a negative
// failure count or code number.
std::string scannerSettingProblem(const ScannerSetting& s);

class IniFile;
// Reads the eight heads' scanners of section "Verify"; a key that cannot be read keeps its
// default and is named in `ignored` ("Distance2=x").
ScannerSettings readScanners(const IniFile& f, std::vector<std::string>* ignored = nullptr);
// Writes them, a head without a scanner as no keys at all.
void writeScanners(IniFile& f, const ScannerSettings& s);

}  // namespace mq
