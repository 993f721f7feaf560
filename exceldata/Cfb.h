#pragma once
// Streams out of a compound file (the container of .xls workbooks), held whole in memory:
// the header, the FAT with its DIFAT, the directory, the mini FAT and mini stream. Every
// sector index and chain is checked against the file, so a chain that loops or runs off the
// end is refused instead of followed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mq::cfb {

inline constexpr std::string_view kSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

class CompoundFile {
 public:
  // Reads the header, FAT and directory of `file` (which must outlive this object). False with
  // *error (for people) when they are damaged or cut short.
  bool open(std::string_view file, std::string* error);

  enum class Find { Found, Absent, Damaged };
  // The stream called `name` (compared ignoring ASCII case) directly in the root storage.
  // `out` views the file when the stream's sectors lie in one run, else `copy`, which then
  // holds the stream's bytes.
  Find stream(std::string_view name, std::string_view& out, std::string& copy, std::string* error) const;

 private:
  struct Entry {
    std::u16string name;
    uint8_t type = 0;
    uint32_t left = 0, right = 0, child = 0, start = 0;
    uint64_t size = 0;
  };
  bool chain(const std::vector<uint32_t>& table, uint32_t start, uint64_t needSectors, std::vector<uint32_t>& out,
             std::string* error) const;
  bool sectorBytes(uint32_t sector, std::string_view& out) const;
  bool readDirectory(uint32_t first, std::string* error);
  bool readMiniStream(std::string* error) const;

  std::string_view file_;
  unsigned shift_ = 9;
  uint32_t sectorSize_ = 512, miniCutoff_ = 4096;
  uint64_t fileSectors_ = 0;
  uint32_t miniFatStart_ = 0, miniFatCount_ = 0;
  std::vector<uint32_t> fat_;
  std::vector<Entry> entries_;
  // Built on first use: only small streams live in the mini stream.
  mutable bool miniRead_ = false;
  mutable std::vector<uint32_t> miniFat_;
  mutable std::string mini_;
  mutable std::string miniError_;
};

}  // namespace mq::cfb
