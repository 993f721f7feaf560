#pragma once
// Reads one sheet of a workbook row by row for external-data elements: .xls, .xlsx and CSV
// files, every cell as the text a spreadsheet shows, in GBK for the model.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mq {

namespace workbook {
class Workbook;
class Sheet;
}  // namespace workbook

class ExcelReader {
 public:
  // Why the last Open or OpenSheet failed.
  enum class Failure { None, EmptyPath, Unsupported, Missing, NotWorkbook, NoSheet };

  ExcelReader();
  ~ExcelReader();
  ExcelReader(const ExcelReader&) = delete;
  ExcelReader& operator=(const ExcelReader&) = delete;

  // Opens the workbook at `path` and remembers the sheet name; both are GBK, as the model keeps
  // them. The ending (".xls", ".xlsx", ".csv", any case) decides the format. The workbook is
  // read here; the sheet is looked up by OpenSheet.
  bool Open(std::string_view path, std::string_view sheet);
  // The same with a file-system path as the system names it (UTF-8 on Linux).
  bool OpenPath(const std::string& fsPath, std::string_view sheet);

  // Finds the sheet by name (exactly, else ignoring ASCII case) and stands on its first row.
  // `rowList` becomes the column letters "A", "B", ... of its first min(columns, 26) columns.
  bool OpenSheet(std::vector<std::string>& rowList);
  // Moves to the next row; false when there is none (the reader then stands at the end).
  bool MoveNext();
  // The current row's cells (one per column, empty for empty cells); at the end, true with
  // `rowList` left as it is.
  bool ReadRow(std::vector<std::string>& rowList);
  // Rows of the sheet, the first included; 0 when the sheet cannot be read.
  int32_t RowCount();
  bool Close();

  bool isOpen() const { return open_; }
  int32_t fieldCount() const { return fieldCount_; }
  // 1-based number of the current row; 0 at the end or with no sheet open.
  int32_t currentRow() const;
  // Sheet names of the open workbook, GBK (lossy for names GBK cannot hold).
  std::vector<std::string> sheetNames() const;
  // 1-based columns of the last row read where a character GBK cannot hold became "?".
  const std::vector<int32_t>& replacedColumns() const { return replaced_; }

  Failure failure() const { return failure_; }
  // The last failure's reason for people, UTF-8.
  const std::string& reason() const { return reason_; }

  static constexpr std::string_view kColumnLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

 private:
  bool fail(Failure f, std::string why);
  bool loadSheet();

  enum class Format { None, Xls, Xlsx, Csv } format_ = Format::None;
  std::unique_ptr<workbook::Workbook> book_;
  std::unique_ptr<workbook::Sheet> sheet_;
  std::string sheetName_;  // GBK
  int32_t fieldCount_ = 0, rowCount_ = 0, position_ = 0;
  bool open_ = false;
  std::vector<std::string> utf8Row_;
  std::vector<int32_t> replaced_;
  Failure failure_ = Failure::None;
  std::string reason_;
};

// What the user is told when the reader's last Open or OpenSheet failed (GBK): a missing file, a
// file that is not a workbook, or a sheet the workbook does not have, named as such.
std::string openFailureMessage(const ExcelReader& reader, std::string_view sheetGbk);

// The message that tells the user a cell's character was replaced (GBK).
std::string replacedCharacterMessage(int32_t row, int32_t column);

}  // namespace mq
