#include "store/StoreSettings.h"

#include <filesystem>

#include "platform/Ini.h"
#include "store/JobStore.h"

namespace mq {

StoreSettings StoreSettings::load(const ComConfig& config) {
  const IniFile f = IniFile::load(config.readPath());
  return {f.get("Store", "Url").value_or(""), f.get("Store", "Station").value_or("")};
}

bool StoreSettings::save(const ComConfig& config, std::string* error) const {
  auto blank = [](const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; };
  if (!blank(url) && !StoreUrl::parse(url, error)) return false;
  if (url.find_first_of("\r\n") != std::string::npos || station.find_first_of("\r\n") != std::string::npos) {
    if (error) *error = "a setting is one line";
    return false;
  }
  const std::string target = config.writePath();
  // Start from the file being read, so the other settings stay.
  IniFile f = IniFile::load(config.readPath());
  f.set("Store", "Url", blank(url) ? "" : url);
  f.set("Store", "Station", blank(station) ? "" : station);
  std::error_code ec;
  if (auto dir = std::filesystem::path(target).parent_path(); !dir.empty()) std::filesystem::create_directories(dir, ec);
  return f.save(target, error);
}

std::string StoreSettings::defaultUrl() { return chooseStoreUrl("", ""); }

}  // namespace mq
