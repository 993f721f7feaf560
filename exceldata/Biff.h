#pragma once
// .xls workbooks (BIFF8, and BIFF5/7 of Excel 5 and 95) read into the texts of their worksheets'
// cells: numbers as a sheet shows them, dates in their number format, formulas by their cached
// result, booleans as "TRUE"/"FALSE", text in UTF-8 (8-bit text through the workbook's code
// page). The marquill-xlsread process runs this on outside files; nothing here trusts a length
// or an index that the file gives.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mq::biff {

enum class Outcome {
  Ok,
  Damaged,    // not a workbook, or a damaged one; `reason` says what is wrong
  Password,   // encrypted (FILEPASS)
  OldFormat,  // BIFF2, 3 or 4 (Excel 2.x to 4.0)
  NoSheets,   // a workbook without worksheets (only chart or macro sheets)
};

struct Cell {
  uint32_t row, column;
  uint32_t offset, length;  // into the sheet's `text`, or into the book's shared strings
  bool shared;
};

struct Sheet {
  std::string name;  // UTF-8
  bool readable = false;
  std::string error;  // why not, for people
  // Rows and columns through the last that holds a cell with a non-empty text, from A1.
  uint32_t rows = 0, columns = 0;
  std::vector<Cell> cells;  // sorted by row, then column; one per cell
  std::string text;
};

struct Book {
  Outcome outcome = Outcome::Damaged;
  std::string reason;
  int version = 0;  // 5 or 8
  std::vector<Sheet> sheets;  // worksheets only, in workbook order; hidden ones too
  std::string sharedText;
  std::vector<uint32_t> sharedStart;  // string i is sharedText[sharedStart[i], sharedStart[i + 1])

  std::string_view text(const Sheet& sheet, const Cell& cell) const {
    return std::string_view(cell.shared ? sharedText : sheet.text).substr(cell.offset, cell.length);
  }
};

// Bounds that keep a hostile file's cost in line with its size.
inline constexpr uint32_t kMaxColumns = 16384;
inline constexpr uint64_t kMaxCells = 16u << 20;
inline constexpr uint64_t kMaxTextBytes = 1u << 30;

// A whole .xls file: a compound file holding "Workbook" (or "Book"), or a bare BIFF stream.
Book read(std::string_view file);
// A workbook stream as it comes out of the compound file.
Book readStream(std::string_view stream);

}  // namespace mq::biff
