#include "model/ComConfig.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ini.h"

namespace mq {
namespace {

constexpr const char* kFileName = "ComConfig.ini";

bool writable(const std::string& file) {
  if (fileExists(file)) return ::access(file.c_str(), W_OK) == 0;
  auto dir = std::filesystem::path(file).parent_path();
  return ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

// A program under /usr was installed by the package manager: the folder is the system's, not the
// program's, even for root, who could write there (a file left there outlives the package).
bool installedProgram(const std::string& file) { return file.rfind("/usr/", 0) == 0; }


std::string shiftKey(int i) { return "Shift" + std::to_string(i + 1); }

}  // namespace

std::string shiftCodeProblem(std::string_view code) {
  if (code.empty()) return gbk("班次代码不能为空");
  if (code.size() > 8) return gbk("班次代码最多8个字节（4个汉字）");
  if (!gbkToUtf8(code)) return gbk("班次代码含有不能识别的字符");
  for (unsigned char c : code)
    if (c <= ' ' || c == 0x7F || c == '=' || c == ';' || c == '#') return gbk("班次代码不能含空格或 = ; # 符号");
  return {};
}

std::string plantCalendarProblem(const PlantCalendar& c) {
  if (c.dayStartMinute < 0 || c.dayStartMinute >= 24 * 60) return gbk("换日时间应在00:00到23:59之间");
  if (c.shifts.size() > static_cast<size_t>(PlantCalendar::kMaxShifts)) return gbk("班次最多8个");
  for (size_t i = 0; i < c.shifts.size(); ++i) {
    const ShiftStart& s = c.shifts[i];
    if (std::string p = shiftCodeProblem(s.code); !p.empty()) return p;
    if (s.minute < 0 || s.minute >= 24 * 60) return gbk("班次开始时间应在00:00到23:59之间");
    for (size_t j = 0; j < i; ++j)
      if (c.shifts[j].minute == s.minute) return gbk("两个班次的开始时间相同：") + timeOfDayText(s.minute);
  }
  return {};
}

ComConfig ComConfig::standard() {
  ComConfig c;
  if (const char* dir = std::getenv("MARQUILL_CONFIG_DIR"); dir && *dir) {
    c.primary_ = (std::filesystem::path(dir) / kFileName).string();
    return c;
  }
  const std::string dir = userConfigDir();
  return withFallback(executableDir() + kFileName, dir.empty() ? std::string() : dir + "/" + kFileName);
}

ComConfig ComConfig::atPath(const std::string& path) {
  ComConfig c;
  c.primary_ = path;
  return c;
}

ComConfig ComConfig::withFallback(const std::string& primary, const std::string& user) {
  ComConfig c;
  c.primary_ = primary;
  c.user_ = user;
  c.primaryWritable_ = !installedProgram(primary);
  return c;
}

std::string ComConfig::readPath() const {
  if (!user_.empty() && fileExists(user_)) return user_;
  return primary_;
}

std::string ComConfig::writePath() const {
  std::string current = readPath();
  if (current == user_ || user_.empty() || (primaryWritable_ && writable(primary_))) return current;
  return user_;
}

std::array<int32_t, 8> ComConfig::headPorts() const {
  IniFile f = IniFile::load(readPath());
  std::array<int32_t, 8> ports{};
  for (int i = 0; i < 8; ++i) ports[static_cast<size_t>(i)] = f.getInt("Com", std::to_string(i), 0);
  return ports;
}

bool ComConfig::writeHeadPorts(const std::array<int32_t, 8>& ports, std::string* error) const {
  std::string target = writePath();
  // Start from the file being read, so a first write to the per-user file keeps its other keys.
  IniFile f = IniFile::load(readPath());
  for (int i = 0; i < 8; ++i) f.setInt("Com", std::to_string(i), ports[static_cast<size_t>(i)]);
  return save(f, target, error);
}

PlantCalendar ComConfig::plantCalendar(std::vector<std::string>* ignored) const {
  const IniFile f = IniFile::load(readPath());
  PlantCalendar c;
  auto skip = [&](const std::string& key, const std::string& value) {
    if (ignored) ignored->push_back(key + "=" + value);
  };
  if (auto v = f.get(kPlantSection, "DayStart")) {
    if (auto m = parseTimeOfDay(*v)) c.dayStartMinute = *m;
    else skip("DayStart", *v);
  }
  for (int i = 0; i < PlantCalendar::kMaxShifts; ++i) {
    const std::string key = shiftKey(i);
    auto v = f.get(kPlantSection, key);
    if (!v) continue;
    // "CODE HH:MM": the code is everything before the last blank.
    const auto blank = v->find_last_of(" \t");
    std::optional<int32_t> m;
    std::string code;
    if (blank != std::string::npos) {
      m = parseTimeOfDay(std::string_view(*v).substr(blank + 1));
      code = v->substr(0, v->find_last_not_of(" \t", blank) + 1);
    }
    ShiftStart s{code, m.value_or(-1)};
    PlantCalendar with = c;
    with.shifts.push_back(s);
    if (!m || !plantCalendarProblem(with).empty()) skip(key, *v);
    else c.shifts.push_back(std::move(s));
  }
  if (auto v = f.get(kPlantSection, "CalendarMonths")) {
    if (*v == "0" || *v == "1") c.calendarMonths = *v == "1";
    else skip("CalendarMonths", *v);
  }
  return c;
}

bool ComConfig::writePlantCalendar(const PlantCalendar& c, std::string* error) const {
  if (std::string p = plantCalendarProblem(c); !p.empty()) {
    if (error) *error = gbkToUtf8Lossy(p);
    return false;
  }
  const std::string target = writePath();
  IniFile f = IniFile::load(readPath());
  f.set(kPlantSection, "DayStart", timeOfDayText(c.dayStartMinute));
  for (int i = 0; i < PlantCalendar::kMaxShifts; ++i) {
    const auto k = static_cast<size_t>(i);
    if (k < c.shifts.size()) f.set(kPlantSection, shiftKey(i), c.shifts[k].code + " " + timeOfDayText(c.shifts[k].minute));
    else f.remove(kPlantSection, shiftKey(i));
  }
  f.setInt(kPlantSection, "CalendarMonths", c.calendarMonths ? 1 : 0);
  return save(f, target, error);
}

bool ComConfig::save(const IniFile& f, const std::string& target, std::string* error) const {
  // The per-user folder is the program's own and made on its first write; any other folder (the
  // program's, one named by MARQUILL_CONFIG_DIR, a fixed path) is used as it is, never made.
  if (target == user_) {
    std::error_code ec;
    const auto dir = std::filesystem::path(target).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  }
  return f.save(target, error);
}

ScannerSettings ComConfig::scanners(std::vector<std::string>* ignored) const {
  return readScanners(IniFile::load(readPath()), ignored);
}

bool ComConfig::writeScanners(const ScannerSettings& s, std::string* error) const {
  for (std::size_t h = 0; h < s.size(); ++h)
    if (std::string p = scannerSettingProblem(s[h]); !p.empty()) {
      if (error) *error = gbkToUtf8Lossy(gbk("第") + std::to_string(h + 1) + gbk("台扫描器：") + p);
      return false;
    }
  const std::string target = writePath();
  IniFile f = IniFile::load(readPath());
  mq::writeScanners(f, s);
  return save(f, target, error);
}

int32_t ComConfig::lineSpeed() const {
  int32_t v = readProfileInt(readPath(), "Zuduvi", "1", 0);
  return v == 0 ? 115200 : v;
}

}  // namespace mq
