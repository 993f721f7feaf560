#pragma once
// What the .xls reader process sends back: every sheet name and every cell of an .xls workbook
// as text, in a compact length-prefixed stream. The reader process writes it; the program
// decodes it with bounded sizes and serves rows from it.
//
// Stream (integers little-endian, "str" = varint byte count then the bytes):
//   "MQXLS1\n\0"
//   u8 outcome; kDamaged: str reason
//   kOk: varint sheets, str name per sheet, then per sheet:
//     u8 readable; 0: str reason; 1: varint rows, varint columns, per row u8 rowOk (+ columns str
//     if 1)
//   "END\n"
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mq::xlsstream {

inline constexpr std::string_view kMagic{"MQXLS1\n\0", 8};
inline constexpr std::string_view kEnd{"END\n", 4};

// kDamaged: not a workbook or a damaged one; kOldFormat: Excel 4.0 or older (BIFF2-4).
enum Outcome : uint8_t { kOk = 0, kDamaged = 1, kPassword = 2, kNoSheets = 3, kOldFormat = 4 };

// Bounds on what the program accepts, the same as for .xlsx sheets.
inline constexpr uint32_t kMaxSheets = 0xFFFF;
inline constexpr uint32_t kMaxRows = 1048576;
inline constexpr uint32_t kMaxColumns = 16384;
inline constexpr uint64_t kMaxCells = 16u << 20;       // per sheet
inline constexpr uint64_t kMaxTextBytes = 1u << 30;    // whole workbook: names and cells
inline constexpr uint32_t kMaxNameBytes = 64u << 10;

// Buffered writer of the stream onto a file descriptor; false once a write failed.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) {}
  void bytes(const void* data, std::size_t n);
  void u8(uint8_t v) { bytes(&v, 1); }
  void varint(uint64_t v);
  void str(std::string_view s) {
    varint(s.size());
    bytes(s.data(), s.size());
  }
  bool flush();

 private:
  int fd_;
  bool ok_ = true;
  std::string buf_;
};

// Where the decoder gets its bytes: returns how many it put in `buf` (0 = no more).
class Source {
 public:
  virtual ~Source() = default;
  virtual std::size_t read(void* buf, std::size_t n) = 0;
};

struct Sheet {
  bool readable = false;
  std::string reason;  // why not, when not readable
  uint32_t rows = 0, columns = 0;
  // Row r's cells are `columns` strs in cells[rowStart[r], rowStart[r+1]); rowOk[r] false = the
  // row could not be read.
  std::vector<uint32_t> rowStart;
  std::vector<bool> rowOk;
  std::string cells;
};

struct Workbook {
  Outcome outcome = kOk;
  std::string reason;  // kDamaged: what is wrong, for people
  std::vector<std::string> names;
  std::vector<Sheet> sheets;
};

// Reads a whole stream into `out`; false with *error on a truncated, malformed or oversized one.
bool decode(Source& in, Workbook& out, std::string* error);

// Splits a row stored by decode into its cell texts (`columns` of them). The row was checked
// when it was decoded.
void rowCells(const Sheet& sheet, uint32_t row, std::vector<std::string>& cells);

}  // namespace mq::xlsstream
