#include "platform/Ini.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/Files.h"

namespace mq {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// "[name]" -> name; otherwise nullopt.
std::optional<std::string_view> sectionName(std::string_view line) {
  line = trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trim(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key, value;
};
std::optional<KeyLine> keyLine(std::string_view line) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return std::nullopt;
  auto eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

std::string indexKey(std::string_view section, std::string_view key) {
  std::string k;
  k.reserve(section.size() + key.size() + 1);
  for (char c : section) k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  k.push_back('\n');  // in neither a section name nor a key
  for (char c : key) k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return k;
}

}  // namespace

void IniFile::reindex() {
  index_.clear();
  std::string_view section;
  bool inSection = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (auto s = sectionName(lines_[i])) {
      section = *s;
      inSection = true;
      continue;
    }
    if (!inSection) continue;
    if (auto kv = keyLine(lines_[i])) index_.try_emplace(indexKey(section, kv->key), i);
  }
}

IniFile IniFile::load(const std::string& path) {
  auto content = readFile(path, 1 << 20);
  return content ? parse(*content) : IniFile{};
}

IniFile IniFile::parse(std::string_view content) {
  IniFile f;
  f.crlf_ = content.find("\r\n") != std::string_view::npos;
  size_t pos = 0;
  while (pos < content.size()) {
    auto nl = content.find('\n', pos);
    std::string_view line = content.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f.lines_.emplace_back(line);
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  f.reindex();
  return f;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
  auto it = index_.find(indexKey(section, key));
  if (it == index_.end()) return std::nullopt;
  std::string_view v = keyLine(lines_[it->second])->value;
  // A value in matching quotes reads without them.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

int32_t IniFile::getInt(std::string_view section, std::string_view key, int32_t defaultValue) const {
  auto v = get(section, key);
  if (!v) return defaultValue;
  std::string_view s = trim(*v);
  bool neg = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > int64_t{1} << 32) break;
  }
  if (neg) n = -n;
  n = std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(n);
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
  std::string entry = std::string(key) + "=" + std::string(value);
  bool in = false;
  std::optional<size_t> sectionEnd;  // index after the last key line of the matching section
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (auto s = sectionName(lines_[i])) {
      in = equalNoCase(*s, section);
      if (in) sectionEnd = i + 1;
      continue;
    }
    if (!in) continue;
    if (auto kv = keyLine(lines_[i])) {
      if (equalNoCase(kv->key, key)) {
        lines_[i] = entry;
        reindex();
        return;
      }
      sectionEnd = i + 1;
    }
  }
  if (sectionEnd) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
  } else {
    if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(entry);
  }
  reindex();
}

void IniFile::remove(std::string_view section, std::string_view key) {
  bool in = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (auto s = sectionName(lines_[i])) {
      in = equalNoCase(*s, section);
      continue;
    }
    if (!in) continue;
    if (auto kv = keyLine(lines_[i]); kv && equalNoCase(kv->key, key)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      reindex();
      return;
    }
  }
}

std::string IniFile::serialize() const {
  std::string out;
  const char* eol = crlf_ ? "\r\n" : "\n";
  for (const auto& l : lines_) {
    out += l;
    out += eol;
  }
  return out;
}

bool IniFile::save(const std::string& path, std::string* error) const { return writeFileAtomic(path, serialize(), error); }

int32_t readProfileInt(const std::string& path, std::string_view section, std::string_view key, int32_t defaultValue) {
  return IniFile::load(path).getInt(section, key, defaultValue);
}

bool writeProfileInt(const std::string& path, std::string_view section, std::string_view key, int64_t value,
                     std::string* error) {
  IniFile f = IniFile::load(path);
  f.setInt(section, key, value);
  return f.save(path, error);
}

}  // namespace mq
