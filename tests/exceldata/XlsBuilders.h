#pragma once
// Hand-made .xls parts for the cases no writer produces on purpose: BIFF records, workbook
// streams, and compound files whose FAT can then be bent into loops and stray indexes.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace mq::test {

inline std::string le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
inline std::string le64(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return le32(static_cast<uint32_t>(bits)) + le32(static_cast<uint32_t>(bits >> 32));
}
inline void put32(std::string& s, size_t at, uint32_t v) { s.replace(at, 4, le32(v)); }

inline std::string record(uint16_t type, const std::string& body) { return le16(type) + le16(static_cast<uint32_t>(body.size())) + body; }
inline std::string cell(uint16_t row, uint16_t col, uint16_t xf = 0) { return le16(row) + le16(col) + le16(xf); }

// A BIFF8 string with a 16-bit count: one byte per character when `wide` is false.
inline std::string xlString(const std::u16string& s, bool wide) {
  std::string out = le16(static_cast<uint32_t>(s.size())) + std::string(1, wide ? '\x01' : '\x00');
  for (char16_t c : s) out += wide ? le16(c) : std::string(1, static_cast<char>(c));
  return out;
}

// A workbook stream: the globals' records, then one substream per sheet whose BOUNDSHEET
// record the builder writes with the right offset.
struct BookSpec {
  int version = 8;  // 8 or 5
  std::string globals;  // records between the BOF and the sheets' entries
  std::string afterSheets;  // records after the entries (an SST, say)
  struct SheetSpec {
    std::string name;  // as bytes: Latin-1 for BIFF8, code-page bytes for BIFF5
    uint8_t type = 0;  // 0 worksheet, 2 chart
    std::string records;  // between the sheet's BOF and EOF
  };
  std::vector<SheetSpec> sheets;
};

inline std::string bof(int version, uint16_t type) {
  return version == 8 ? record(0x0809, le16(0x0600) + le16(type) + le16(0) + le16(0) + le32(0) + le32(0)) : record(0x0809, le16(0x0500) + le16(type) + le32(0));
}

inline std::string workbookStream(const BookSpec& b) {
  auto entry = [&](uint32_t pos, const BookSpec::SheetSpec& s) {
    std::string body = le32(pos) + std::string(1, '\0') + std::string(1, static_cast<char>(s.type)) +
                       std::string(1, static_cast<char>(s.name.size()));
    if (b.version == 8) body += '\0';
    return record(0x0085, body + s.name);
  };
  const std::string head = bof(b.version, 0x0005) + b.globals;
  size_t entries = 0;
  for (const auto& s : b.sheets) entries += entry(0, s).size();
  const std::string tail = b.afterSheets + record(0x000A, "");
  uint32_t pos = static_cast<uint32_t>(head.size() + entries + tail.size());
  std::string out = head, bodies;
  for (const auto& s : b.sheets) {
    out += entry(pos, s);
    std::string body = bof(b.version, s.type == 2 ? 0x0020 : 0x0010) + s.records + record(0x000A, "");
    pos += static_cast<uint32_t>(body.size());
    bodies += body;
  }
  return out + tail + bodies;
}

// A version 3 compound file (512-byte sectors): sector 0 the FAT, 1 the directory, 2 the mini
// FAT, then the streams of 4096 bytes or more one after the other, then the mini stream that
// holds the smaller ones. The FAT starts at byte kFat; sector n at 512 * (n + 1).
inline constexpr size_t kFat = 512;

inline std::string compoundFile(const std::vector<std::pair<std::u16string, std::string>>& streams) {
  constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
  std::vector<uint32_t> fat(128, kFree);
  fat[0] = 0xFFFFFFFD;
  fat[1] = kEnd;
  fat[2] = kEnd;
  std::string data, mini;
  std::vector<uint32_t> miniFat(128, kFree);
  std::vector<std::pair<uint32_t, uint32_t>> starts;  // start sector, size
  uint32_t next = 3;
  auto chainOf = [](std::vector<uint32_t>& table, uint32_t first, size_t count) {
    for (size_t i = 0; i < count; ++i) table[first + i] = i + 1 < count ? first + static_cast<uint32_t>(i) + 1 : kEnd;
  };
  for (const auto& [name, bytes] : streams) {
    if (bytes.size() >= 4096) {
      const size_t count = (bytes.size() + 511) / 512;
      chainOf(fat, next, count);
      starts.emplace_back(next, static_cast<uint32_t>(bytes.size()));
      next += static_cast<uint32_t>(count);
      data += bytes + std::string(count * 512 - bytes.size(), '\0');
    } else {
      const uint32_t first = static_cast<uint32_t>(mini.size() / 64);
      const size_t count = (bytes.size() + 63) / 64;
      chainOf(miniFat, first, count);
      starts.emplace_back(first, static_cast<uint32_t>(bytes.size()));
      mini += bytes + std::string(count * 64 - bytes.size(), '\0');
    }
  }
  const uint32_t miniStart = mini.empty() ? kEnd : next;
  const size_t miniSectors = (mini.size() + 511) / 512;
  if (!mini.empty()) chainOf(fat, next, miniSectors);
  mini.resize(miniSectors * 512, '\0');

  auto entry = [](const std::u16string& name, uint8_t type, uint32_t right, uint32_t child, uint32_t start, uint32_t size) {
    std::string e(128, '\0');
    for (size_t i = 0; i < name.size(); ++i) e.replace(2 * i, 2, le16(name[i]));
    e.replace(64, 2, le16(static_cast<uint32_t>(2 * (name.size() + 1))));
    e[66] = static_cast<char>(type);
    e.replace(68, 4, le32(0xFFFFFFFF));
    e.replace(72, 4, le32(right));
    e.replace(76, 4, le32(child));
    e.replace(116, 4, le32(start));
    e.replace(120, 4, le32(size));
    return e;
  };
  std::string dir = entry(u"Root Entry", 5, 0xFFFFFFFF, streams.empty() ? 0xFFFFFFFF : 1, miniStart, static_cast<uint32_t>(miniSectors * 512));
  for (size_t i = 0; i < streams.size(); ++i)
    dir += entry(streams[i].first, 2, i + 1 < streams.size() ? static_cast<uint32_t>(i) + 2 : 0xFFFFFFFF, 0xFFFFFFFF, starts[i].first,
                 starts[i].second);
  dir.resize(512, '\0');

  std::string header(512, '\0');
  header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  header.replace(0x18, 2, le16(0x3E));
  header.replace(0x1A, 2, le16(3));
  header.replace(0x1C, 2, le16(0xFFFE));
  header.replace(0x1E, 2, le16(9));
  header.replace(0x20, 2, le16(6));
  header.replace(0x2C, 4, le32(1));
  header.replace(0x30, 4, le32(1));
  header.replace(0x38, 4, le32(4096));
  header.replace(0x3C, 4, le32(2));
  header.replace(0x40, 4, le32(1));
  header.replace(0x44, 4, le32(kEnd));
  for (size_t i = 0; i < 109; ++i) header.replace(0x4C + 4 * i, 4, le32(i == 0 ? 0 : kFree));
  std::string fatBytes, miniFatBytes;
  for (uint32_t v : fat) fatBytes += le32(v);
  for (uint32_t v : miniFat) miniFatBytes += le32(v);
  return header + fatBytes + dir + miniFatBytes + data + mini;
}

}  // namespace mq::test
