#include "exceldata/Cfb.h"

#include <cstring>

namespace mq::cfb {
namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr unsigned kMiniShift = 6;
constexpr size_t kHeaderDifat = 109;

uint16_t u16(std::string_view s, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
uint32_t u32(std::string_view s, size_t at) { return uint32_t(u16(s, at)) | uint32_t(u16(s, at + 2)) << 16; }

bool fail(std::string* error, const char* why) {
  *error = why;
  return false;
}

char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool sameName(const std::u16string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(static_cast<char16_t>(static_cast<unsigned char>(b[i])))) return false;
  return true;
}

}  // namespace

bool CompoundFile::sectorBytes(uint32_t sector, std::string_view& out) const {
  const uint64_t at = (uint64_t(sector) + 1) << shift_;
  if (sector >= fileSectors_ || at >= file_.size()) return false;
  out = file_.substr(static_cast<size_t>(at), sectorSize_);
  return true;
}

// Follows a chain from `start` through `table` until its end, or until `needSectors` are
// collected when that is not 0. A sector seen twice is a loop; the chain's sectors must lie in
// the file (or in the mini stream, for the mini FAT).
bool CompoundFile::chain(const std::vector<uint32_t>& table, uint32_t start, uint64_t needSectors, std::vector<uint32_t>& out,
                         std::string* error) const {
  out.clear();
  const bool mini = &table == &miniFat_;
  const uint64_t limit = mini ? mini_.size() >> kMiniShift : fileSectors_;
  std::vector<bool> seen(static_cast<size_t>(std::min<uint64_t>(limit, table.size())));
  uint32_t s = start;
  while (s != kEndOfChain && (needSectors == 0 || out.size() < needSectors)) {
    // A sector the FAT describes but the file lacks: the file was cut short after it was written.
    if (s < table.size() && s <= kMaxRegularSector && s >= seen.size()) return fail(error, "the compound file is cut short");
    if (s > kMaxRegularSector || s >= seen.size()) return fail(error, "a sector index of the compound file lies past the end of the file");
    if (seen[s]) return fail(error, "a sector chain of the compound file loops");
    seen[s] = true;
    out.push_back(s);
    s = table[s];
  }
  if (needSectors != 0 && out.size() < needSectors) return fail(error, "a stream of the compound file is cut short");
  return true;
}

bool CompoundFile::open(std::string_view file, std::string* error) {
  file_ = file;
  if (file.size() < 512 || file.substr(0, 8) != kSignature) return fail(error, "the compound file is cut short");
  if (u16(file, 0x1C) != 0xFFFE) return fail(error, "the compound file's header is damaged");
  shift_ = u16(file, 0x1E);
  if ((shift_ != 9 && shift_ != 12) || u16(file, 0x20) != kMiniShift)
    return fail(error, "the compound file's sectors are neither 512 nor 4096 bytes");
  sectorSize_ = 1u << shift_;
  fileSectors_ = file.size() > sectorSize_ ? (file.size() - 1) / sectorSize_ : 0;
  const uint32_t fatCount = u32(file, 0x2C), firstDir = u32(file, 0x30);
  miniCutoff_ = u32(file, 0x38);
  miniFatStart_ = u32(file, 0x3C);
  miniFatCount_ = u32(file, 0x40);
  uint32_t difat = u32(file, 0x44);
  const uint32_t difatCount = u32(file, 0x48);
  if (fatCount > fileSectors_) return fail(error, "the compound file is cut short");

  // Where the FAT's own sectors are: 109 in the header, the rest in the DIFAT chain.
  std::vector<uint32_t> fatSectors;
  for (size_t i = 0; i < kHeaderDifat && fatSectors.size() < fatCount; ++i) fatSectors.push_back(u32(file, 0x4C + 4 * i));
  std::vector<bool> seen(static_cast<size_t>(fileSectors_));
  for (uint32_t n = 0; fatSectors.size() < fatCount; ++n) {
    if (n >= difatCount || difat == kEndOfChain) return fail(error, "the compound file is cut short");
    std::string_view sec;
    if (difat >= seen.size() || !sectorBytes(difat, sec) || sec.size() < sectorSize_)
      return fail(error, "a sector index of the compound file lies past the end of the file");
    if (seen[difat]) return fail(error, "a sector chain of the compound file loops");
    seen[difat] = true;
    const size_t per = sectorSize_ / 4 - 1;
    for (size_t i = 0; i < per && fatSectors.size() < fatCount; ++i) fatSectors.push_back(u32(sec, 4 * i));
    difat = u32(sec, 4 * per);
  }
  fat_.clear();
  fat_.reserve(fatSectors.size() * (sectorSize_ / 4));
  for (uint32_t s : fatSectors) {
    std::string_view sec;
    if (!sectorBytes(s, sec)) return fail(error, "a sector index of the compound file lies past the end of the file");
    if (sec.size() < sectorSize_) return fail(error, "the compound file is cut short");
    for (size_t i = 0; i < sectorSize_; i += 4) fat_.push_back(u32(sec, i));
  }
  return readDirectory(firstDir, error);
}

bool CompoundFile::readDirectory(uint32_t first, std::string* error) {
  std::vector<uint32_t> sectors;
  if (!chain(fat_, first, 0, sectors, error)) return false;
  entries_.clear();
  for (uint32_t s : sectors) {
    std::string_view sec;
    if (!sectorBytes(s, sec) || sec.size() < sectorSize_) return fail(error, "the compound file is cut short");
    for (size_t at = 0; at + 128 <= sec.size(); at += 128) {
      Entry e;
      const size_t nameBytes = u16(sec, at + 64);
      for (size_t i = 0; i + 2 <= std::min<size_t>(nameBytes, 64); i += 2) {
        const char16_t c = static_cast<char16_t>(u16(sec, at + i));
        if (c == 0) break;
        e.name.push_back(c);
      }
      e.type = static_cast<uint8_t>(sec[at + 66]);
      e.left = u32(sec, at + 68);
      e.right = u32(sec, at + 72);
      e.child = u32(sec, at + 76);
      e.start = u32(sec, at + 116);
      e.size = u32(sec, at + 120);
      // Version 3 files may hold garbage in the size's high half; only version 4 uses it.
      if (shift_ == 12) e.size |= uint64_t(u32(sec, at + 124)) << 32;
      entries_.push_back(std::move(e));
    }
  }
  if (entries_.empty() || entries_[0].type != 5) return fail(error, "the compound file's directory has no root entry");
  return true;
}

bool CompoundFile::readMiniStream(std::string* error) const {
  if (miniRead_) {
    if (!miniError_.empty()) *error = miniError_;
    return miniError_.empty();
  }
  miniRead_ = true;
  const Entry& root = entries_[0];
  std::vector<uint32_t> sectors;
  std::string why;
  auto failMini = [&](const std::string& reason) {
    miniError_ = reason;
    *error = reason;
    return false;
  };
  if (root.size > file_.size()) return failMini("the compound file's mini stream is larger than the file");
  const uint64_t need = (root.size + sectorSize_ - 1) / sectorSize_;
  if (need && !chain(fat_, root.start, need, sectors, &why)) return failMini(why);
  mini_.reserve(static_cast<size_t>(root.size));
  for (uint32_t s : sectors) {
    std::string_view sec;
    if (!sectorBytes(s, sec)) return failMini("the compound file is cut short");
    const size_t n = std::min<uint64_t>(sec.size(), root.size - mini_.size());
    mini_.append(sec.data(), n);
  }
  if (mini_.size() < root.size) return failMini("the compound file is cut short");
  std::vector<uint32_t> fatSectors;
  if (miniFatStart_ != kEndOfChain && !chain(fat_, miniFatStart_, 0, fatSectors, &why)) return failMini(why);
  for (uint32_t s : fatSectors) {
    std::string_view sec;
    if (!sectorBytes(s, sec) || sec.size() < sectorSize_) return failMini("the compound file is cut short");
    for (size_t i = 0; i < sectorSize_; i += 4) miniFat_.push_back(u32(sec, i));
  }
  return true;
}

CompoundFile::Find CompoundFile::stream(std::string_view name, std::string_view& out, std::string& copy, std::string* error) const {
  // The root storage's children form a binary tree through their left and right siblings.
  std::vector<bool> seen(entries_.size());
  std::vector<uint32_t> todo{entries_[0].child};
  const Entry* found = nullptr;
  while (!todo.empty() && !found) {
    const uint32_t i = todo.back();
    todo.pop_back();
    if (i == kNoStream) continue;
    if (i >= entries_.size() || seen[i]) {
      *error = "the compound file's directory is damaged";
      return Find::Damaged;
    }
    seen[i] = true;
    const Entry& e = entries_[i];
    if (e.type == 2 && sameName(e.name, name)) found = &e;
    todo.push_back(e.left);
    todo.push_back(e.right);
  }
  if (!found) return Find::Absent;
  const uint64_t size = found->size;
  if (size > file_.size()) {
    *error = "the compound file is cut short (a stream is larger than the whole file)";
    return Find::Damaged;
  }
  copy.clear();
  std::vector<uint32_t> sectors;
  if (size == 0) {
    out = {};
    return Find::Found;
  }
  if (size < miniCutoff_) {
    if (!readMiniStream(error)) return Find::Damaged;
    if (!chain(miniFat_, found->start, (size + 63) >> kMiniShift, sectors, error)) return Find::Damaged;
    copy.reserve(static_cast<size_t>(size));
    for (uint32_t s : sectors) {
      const size_t at = size_t(s) << kMiniShift;
      copy.append(mini_, at, std::min<size_t>(64, static_cast<size_t>(size) - copy.size()));
    }
    if (copy.size() < size) {
      *error = "a stream of the compound file is cut short";
      return Find::Damaged;
    }
    out = copy;
    return Find::Found;
  }
  if (!chain(fat_, found->start, (size + sectorSize_ - 1) / sectorSize_, sectors, error)) return Find::Damaged;
  bool contiguous = true;
  for (size_t i = 1; i < sectors.size() && contiguous; ++i) contiguous = sectors[i] == sectors[i - 1] + 1;
  const uint64_t begin = (uint64_t(sectors[0]) + 1) << shift_;
  if (contiguous && begin + size <= file_.size()) {
    out = file_.substr(static_cast<size_t>(begin), static_cast<size_t>(size));
    return Find::Found;
  }
  copy.reserve(static_cast<size_t>(size));
  for (uint32_t s : sectors) {
    std::string_view sec;
    const size_t want = std::min<size_t>(sectorSize_, static_cast<size_t>(size) - copy.size());
    if (!sectorBytes(s, sec) || sec.size() < want) {
      *error = "a stream of the compound file is cut short";
      return Find::Damaged;
    }
    copy.append(sec.data(), want);
  }
  out = copy;
  return Find::Found;
}

}  // namespace mq::cfb
