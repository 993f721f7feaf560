#pragma once
// Profile files ("name=value" under "[section]") with the semantics Windows programs expect:
// a missing file or key reads as the default, integers are written as decimal text, and a write
// keeps every other section, key, comment and line of the file as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mq {

class IniFile {
 public:
  // Reads the file; a missing or unreadable file gives an empty profile. Files above 1 MiB are
  // treated as unreadable (a profile is a few lines).
  static IniFile load(const std::string& path);
  static IniFile parse(std::string_view content);

  // Section and key names compare without regard to ASCII case.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  // Profile-integer read: the leading decimal integer of the value (optional sign; no digits
  // gives 0), clamped to the int32 range; a missing key gives the default.
  int32_t getInt(std::string_view section, std::string_view key, int32_t defaultValue) const;

  void set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key's line from the section (nothing when it is not there).
  void remove(std::string_view section, std::string_view key);
  void setInt(std::string_view section, std::string_view key, int64_t value) { set(section, key, std::to_string(value)); }

  std::string serialize() const;
  // Writes the whole file or nothing (temporary file in the same folder, then rename).
  bool save(const std::string& path, std::string* error = nullptr) const;

 private:
  void reindex();

  std::vector<std::string> lines_;  // the file as it was, line by line, without line ends
  // The line of each key's first entry, by section and key in lower case: a look-up costs the
  // same in a file of a thousand lines as in one of three.
  std::unordered_map<std::string, std::size_t> index_;
  bool crlf_ = false;
};

// Profile-integer read and decimal write of one key, as single calls.
int32_t readProfileInt(const std::string& path, std::string_view section, std::string_view key, int32_t defaultValue);
bool writeProfileInt(const std::string& path, std::string_view section, std::string_view key, int64_t value,
                     std::string* error = nullptr);

}  // namespace mq
