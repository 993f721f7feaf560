#include "model/ComConfig.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"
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

}  // namespace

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
  std::error_code ec;
  auto dir = std::filesystem::path(target).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  return f.save(target, error);
}

int32_t ComConfig::lineSpeed() const {
  int32_t v = readProfileInt(readPath(), "Zuduvi", "1", 0);
  return v == 0 ? 115200 : v;
}

}  // namespace mq
