#include "exceldata/ExcelReader.h"

#include "exceldata/Workbook.h"
#include "platform/Message.h"
#include "platform/Files.h"
#include "platform/Gbk.h"

namespace mq {
namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithNoCase(std::string_view s, std::string_view ending) {
  if (s.size() < ending.size()) return false;
  for (size_t i = 0; i < ending.size(); ++i)
    if (lowerAscii(s[s.size() - ending.size() + i]) != ending[i]) return false;
  return true;
}

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

ExcelReader::ExcelReader() = default;
ExcelReader::~ExcelReader() = default;

bool ExcelReader::fail(Failure f, std::string why) {
  failure_ = f;
  reason_ = std::move(why);
  return false;
}

bool ExcelReader::Open(std::string_view path, std::string_view sheet) {
  if (path.empty()) {
    Close();
    return fail(Failure::EmptyPath, "no file name");
  }
  auto fs = gbkToUtf8(path);
  if (!fs) {
    Close();
    return fail(Failure::Missing, "the file name is not valid GBK text");
  }
  return OpenPath(*fs, sheet);
}

bool ExcelReader::OpenPath(const std::string& fsPath, std::string_view sheet) {
  Close();
  failure_ = Failure::None;
  reason_.clear();
  if (fsPath.empty()) return fail(Failure::EmptyPath, "no file name");
  if (endsWithNoCase(fsPath, ".xls")) format_ = Format::Xls;
  else if (endsWithNoCase(fsPath, ".xlsx")) format_ = Format::Xlsx;
  else if (endsWithNoCase(fsPath, ".csv")) format_ = Format::Csv;
  else return fail(Failure::Unsupported, "only .xls, .xlsx and .csv files are read: " + fsPath);
  if (!fileExists(fsPath)) {
    format_ = Format::None;
    return fail(Failure::Missing, "no such file: " + fsPath);
  }
  std::string why;
  switch (format_) {
    case Format::Xls: book_ = workbook::openXls(fsPath, &why); break;
    case Format::Xlsx: book_ = workbook::openXlsx(fsPath, &why); break;
    default: book_ = workbook::openCsv(fsPath, &why); break;
  }
  if (!book_) {
    format_ = Format::None;
    return fail(Failure::NotWorkbook, fsPath + ": " + why);
  }
  sheetName_ = std::string(sheet);
  return true;
}

bool ExcelReader::loadSheet() {
  if (sheet_) return true;
  if (!book_) return fail(Failure::NotWorkbook, "no workbook is open");
  const auto& names = book_->sheetNames();
  const std::string wanted = gbkToUtf8Lossy(sheetName_);
  size_t index = names.size();
  for (size_t i = 0; i < names.size() && index == names.size(); ++i)
    if (names[i] == wanted) index = i;
  for (size_t i = 0; i < names.size() && index == names.size(); ++i)
    if (equalNoCase(names[i], wanted)) index = i;
  // A CSV file's one sheet also answers to the name a new sheet gets by default.
  if (index == names.size() && format_ == Format::Csv && equalNoCase(wanted, "Sheet1")) index = 0;
  if (index == names.size()) return fail(Failure::NoSheet, "the workbook has no sheet named \"" + wanted + "\"");
  std::string why;
  sheet_ = book_->openSheet(index, &why);
  if (!sheet_) return fail(Failure::NotWorkbook, "sheet \"" + wanted + "\": " + why);
  rowCount_ = sheet_->rowCount();
  fieldCount_ = sheet_->columnCount();
  position_ = 0;
  return true;
}

bool ExcelReader::OpenSheet(std::vector<std::string>& rowList) {
  if (!loadSheet()) return false;
  position_ = 0;
  replaced_.clear();
  if (fieldCount_ != 0) {
    rowList.clear();
    for (int32_t i = 0; i < fieldCount_ && i < static_cast<int32_t>(kColumnLetters.size()); ++i)
      rowList.emplace_back(1, kColumnLetters[static_cast<size_t>(i)]);
  }
  open_ = true;
  return true;
}

bool ExcelReader::MoveNext() {
  if (!open_ || position_ >= rowCount_) return false;
  if (position_ + 1 >= rowCount_) {
    position_ = rowCount_;
    return false;
  }
  ++position_;
  return true;
}

bool ExcelReader::ReadRow(std::vector<std::string>& rowList) {
  if (!open_) return false;
  if (position_ >= rowCount_) return true;
  if (!sheet_->readRow(position_, utf8Row_)) return fail(Failure::NotWorkbook, "row " + std::to_string(position_ + 1) + " cannot be read");
  rowList.clear();
  replaced_.clear();
  rowList.reserve(utf8Row_.size());
  for (size_t c = 0; c < utf8Row_.size(); ++c) {
    std::string& cell = utf8Row_[c];
    if (ascii(cell)) {
      rowList.push_back(std::move(cell));
      continue;
    }
    size_t replaced = 0;
    rowList.push_back(utf8ToGbkLossy(cell, &replaced));
    if (replaced) replaced_.push_back(static_cast<int32_t>(c + 1));
  }
  return true;
}

int32_t ExcelReader::RowCount() {
  if (!loadSheet()) return 0;
  return rowCount_;
}

bool ExcelReader::Close() {
  sheet_.reset();
  book_.reset();
  format_ = Format::None;
  sheetName_.clear();
  fieldCount_ = rowCount_ = position_ = 0;
  open_ = false;
  replaced_.clear();
  return true;
}

int32_t ExcelReader::currentRow() const { return open_ && position_ < rowCount_ ? position_ + 1 : 0; }

std::vector<std::string> ExcelReader::sheetNames() const {
  std::vector<std::string> out;
  if (book_)
    for (const auto& n : book_->sheetNames()) out.push_back(utf8ToGbkLossy(n));
  return out;
}

std::string replacedCharacterMessage(int32_t row, int32_t column) {
  return sayGbk(Msg::ExcelCharacterReplaced, {std::to_string(row), std::to_string(column)});
}

std::string openFailureMessage(const ExcelReader& reader, std::string_view sheet) {
  switch (reader.failure()) {
    case ExcelReader::Failure::Missing: return sayGbk(Msg::ExcelFileMissing);
    case ExcelReader::Failure::EmptyPath: return sayGbk(Msg::ExcelNoFileName);
    case ExcelReader::Failure::NoSheet:
      return sayGbk(Msg::ExcelNoSuchSheet, {std::string(sheet)});
    default: break;
  }
  return sayGbk(Msg::ExcelCannotOpen);
}

}  // namespace mq
