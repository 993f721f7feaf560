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
