#pragma once
// "ComConfig.ini": the serial port of each head, the line speed and the plant's calendar, kept
// beside the executable.
//
// Where it lives: the folder of the executable, as it always has. A user who cannot write there
// still keeps a configuration, and so does every user of a program installed under /usr (root
// too, who could write there, since /usr belongs to the package manager): writes then go to
// $XDG_CONFIG_HOME/marquill/ComConfig.ini (~/.config/marquill/ when XDG_CONFIG_HOME is not set),
// and once that file exists it is the one read. MARQUILL_CONFIG_DIR, when set, names the folder
// to use instead of both.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "model/ScannerSetting.h"

namespace mq {

// The plant calendar's section and keys in "ComConfig.ini". Every key may be missing; a missing
// or unreadable key leaves that setting as labels had it before plants could set one.
//   [Plant]
//   DayStart=06:00          production day rollover, HH:MM (default 00:00)
//   Shift1=A 06:00          up to Shift8: a shift's code and its start, HH:MM
//   CalendarMonths=1        1: a month of offset is a calendar month (default 0: 30 days)
inline constexpr const char* kPlantSection = "Plant";

// Why a shift code cannot be used (GBK text), or "" when it can: 1 to 8 bytes of GBK text without
// blanks, control characters, "=", ";" or "#".
std::string shiftCodeProblem(std::string_view code);
// Why a calendar cannot be stored, or "": too many shifts, a bad code, a start time out of the
// day, two shifts starting at the same minute.
std::string plantCalendarProblem(const PlantCalendar& c);

class IniFile;

class ComConfig {
 public:
  // The locations described above.
  static ComConfig standard();
  // A configuration kept in exactly this file (tests, a --config option).
  static ComConfig atPath(const std::string& path);
  // Beside-the-program file `primary` with the per-user file `user` to fall back on (written to
  // whenever `primary` cannot be, or lies under /usr).
  static ComConfig withFallback(const std::string& primary, const std::string& user);

  // Port numbers of heads 1..8 (section "Com", keys "0".."7"; missing gives 0, no port).
  std::array<int32_t, 8> headPorts() const;
  // Writes all eight keys, keeping the rest of the file.
  bool writeHeadPorts(const std::array<int32_t, 8>& ports, std::string* error = nullptr) const;
  // Line speed in bit/s for all heads (section "Zuduvi", key "1"); 0 or missing gives 115200.
  int32_t lineSpeed() const;

  // The plant calendar (section "Plant"). Keys that cannot be read are left out and named in
  // `ignored`, when given, as "key=value".
  PlantCalendar plantCalendar(std::vector<std::string>* ignored = nullptr) const;
  // Writes the plant calendar's keys (all of them, shifts not in use removed), keeping the rest of
  // the file. False, writing nothing, when plantCalendarProblem finds a fault.
  bool writePlantCalendar(const PlantCalendar& c, std::string* error = nullptr) const;

  // The scanners behind the heads (section "Verify", see model/ScannerSetting.h); keys that cannot
  // be read are named in `ignored` as "key=value".
  ScannerSettings scanners(std::vector<std::string>* ignored = nullptr) const;
  // Writes all eight heads' scanner keys, keeping the rest of the file; false, writing nothing,
  // when a setting has a fault (scannerSettingProblem).
  bool writeScanners(const ScannerSettings& s, std::string* error = nullptr) const;

  // The file read now, and the file a write goes to.
  std::string readPath() const;
  std::string writePath() const;

 private:
  bool save(const IniFile& f, const std::string& target, std::string* error) const;

  std::string primary_;  // beside the executable (or the one fixed path)
  std::string user_;     // the per-user fallback; empty when there is none
  bool primaryWritable_ = true;  // false for an installed program's folder
};

}  // namespace mq
