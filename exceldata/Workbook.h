#pragma once
// The formats behind ExcelReader: a workbook lists its sheets and opens one as a table of rows
// that can be read in any order at constant cost. Cell texts come out as UTF-8.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mq::workbook {

// Nothing larger is read: bounds memory and time on a hostile or mistaken file.
inline constexpr std::size_t kMaxFileBytes = 512u << 20;

// The memory one workbook may take while it is read and its rows are served: its tables, its
// index and the rows being read. A workbook that would need more is refused with the reason, so
// a small hostile file (a zip of millions of empty cells, a row of fifty million fields) cannot
// take the machine's memory. 256 MiB unless the environment's MARQUILL_SHEET_MEMORY_MIB says
// otherwise (a setting for the rare sheet that is larger), or the program sets it.
inline constexpr std::size_t kDefaultMemoryBudget = 256u << 20;
std::size_t memoryBudget();
void setMemoryBudget(std::size_t bytes);

// A row of `columns` cells holding `textBytes` bytes of text costs this while it is read: the
// cells themselves and the text twice (the reader's row, and the caller's in GBK).
inline std::size_t rowCost(std::size_t columns, std::size_t textBytes) {
  return columns * sizeof(std::string) + 2 * textBytes;
}

// The reason a workbook is refused for: "it needs more than the 256 MiB memory budget (WHAT)".
std::string overBudget(const std::string& what);
// "256 MiB", "1.5 GiB", "731 KiB".
std::string byteText(std::size_t bytes);

class Sheet {
 public:
  virtual ~Sheet() = default;
  virtual int32_t rowCount() const = 0;
  virtual int32_t columnCount() const = 0;
  // Fills `cells` with exactly columnCount() UTF-8 texts of row `row` (0-based, < rowCount()).
  // False when the row cannot be read (a damaged file).
  virtual bool readRow(int32_t row, std::vector<std::string>& cells) = 0;
};

class Workbook {
 public:
  virtual ~Workbook() = default;
  // Sheet names in workbook order, UTF-8.
  virtual const std::vector<std::string>& sheetNames() const = 0;
  // Reads sheet `index`; null and *error set when it cannot be read.
  virtual std::unique_ptr<Sheet> openSheet(std::size_t index, std::string* error) = 0;
};

// Each returns null with *error (UTF-8, for people) when the file is not a readable workbook.
std::unique_ptr<Workbook> openXls(const std::string& path, std::string* error);
// .xls is read by the marquill-xlsread process, beside the executable or in the installed
// program's private folder (xlsReaderPath); openXlsWith names the
// reader and how long it may take (the tests use stand-ins that misbehave).
std::unique_ptr<Workbook> openXlsWith(const std::string& reader, const std::string& path, int timeoutMs, std::string* error);
std::string xlsReaderPath();
std::unique_ptr<Workbook> openXlsx(const std::string& path, std::string* error);
std::unique_ptr<Workbook> openCsv(const std::string& path, std::string* error);

}  // namespace mq::workbook
