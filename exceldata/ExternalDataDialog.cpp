#include "exceldata/ExternalDataDialog.h"

#include <algorithm>

#include "exceldata/ExcelReader.h"
#include "platform/Files.h"
#include "platform/Gbk.h"

namespace mq {

ExternalDataDialog::ExternalDataDialog(Ui& ui, int32_t& sheetRowCount)
    : sheetName(gbk("Sheet1")), ui_(ui), sheetRowCount_(sheetRowCount) {}

std::string ExternalDataDialog::fileFilter() {
  return gbk("表格文件(*.xls *.xlsx *.csv)|*.xls;*.xlsx;*.csv|xls文件(*.xls)|*.xls|xlsx文件(*.xlsx)|*.xlsx|"
             "csv文件(*.csv)|*.csv|所有文件(*.*)|*.*|");
}

void ExternalDataDialog::remind(const char* utf8Text) { ui_.messageBox(gbk(utf8Text), gbk("提醒")); }

void ExternalDataDialog::init(const LogFont& dialogFont) {
  font_ = dialogFont;
  busy_ = false;
}

void ExternalDataDialog::initFrom(const std::string& p, const std::string& sheet, int32_t start, int32_t end, int32_t col,
                                  const LogFont& font) {
  font_ = font;
  busy_ = false;
  path = p;
  sheetName = sheet;
  column = col;
  readSheets();
  loadSheet();
  // The element's rows as it holds them: they are checked on OK.
  startRow = start;
  endRow = end;
}

void ExternalDataDialog::readSheets() {
  sheets.clear();
  ExcelReader reader;
  if (reader.Open(path, {})) sheets = reader.sheetNames();
  reader.Close();
}

ExternalDataDialog::Focus ExternalDataDialog::browsed(const std::optional<std::string>& chosen) {
  if (!chosen) return Focus::SheetName;
  path = *chosen;
  sheets.clear();
  preview.clear();
  columns = 0;
  auto fs = gbkToUtf8(path);
  if (!fs || !fileExists(*fs)) {
    remind("你选择的文件不存在");
    return Focus::Stay;
  }
  ExcelReader reader;
  if (!reader.Open(path, {})) {
    ui_.messageBox(openFailureMessage(reader, {}), gbk("提醒"));
    return Focus::Stay;
  }
  sheets = reader.sheetNames();
  reader.Close();
  if (!sheets.empty() && std::find(sheets.begin(), sheets.end(), sheetName) == sheets.end()) sheetName = sheets.front();
  sheetNameLeft();
  return Focus::SheetName;
}

void ExternalDataDialog::sheetChosen(const std::string& name) {
  sheetName = name;
  sheetNameLeft();
}

void ExternalDataDialog::sheetNameLeft() {
  busy_ = true;
  if (sheetName.empty()) {
    remind("请选择表单名");
  } else if (path.empty()) {
    remind("请选择文件名");
  } else {
    loadSheet();
  }
  busy_ = false;
}

void ExternalDataDialog::loadSheet() {
  preview.clear();
  columns = 0;
  ExcelReader reader;
  std::vector<std::string> rowList;
  if (!reader.Open(path, sheetName) || !reader.OpenSheet(rowList)) {
    const std::string message = openFailureMessage(reader, sheetName);
    reader.Close();
    ui_.messageBox(message, gbk("提醒"));
    return;
  }
  startRow = 1;
  endRow = sheetRowCount_ = reader.RowCount();
  columns = reader.fieldCount();
  std::vector<std::string> row;
  for (std::size_t n = 0; n < kPreviewRows && reader.currentRow() > 0 && reader.ReadRow(row); ++n) {
    preview.push_back(row);
    if (!reader.MoveNext()) break;
  }
  reader.Close();
}

std::vector<std::string> ExternalDataDialog::columnLetters() const {
  const int32_t n = std::min<int32_t>(std::max(columns, column), static_cast<int32_t>(ExcelReader::kColumnLetters.size()));
  std::vector<std::string> out;
  for (int32_t k = 0; k < n; ++k) out.emplace_back(1, ExcelReader::kColumnLetters[static_cast<std::size_t>(k)]);
  return out;
}

ExternalDataDialog::Close ExternalDataDialog::ok() {
  if (sheetName.empty()) return Close::Stay;
  if (startRow < 0) {
    remind("不能从小于零的行开始喷印");
    return Close::Stay;
  }
  if (startRow == 0) {  // rows count from 1
    remind("行从1数起，不能从第0行开始喷印");
    return Close::Stay;
  }
  if (endRow > sheetRowCount_) {
    remind("你要喷印的行数大于数据库中的行数了");
    return Close::Stay;
  }
  if (startRow > endRow) {
    remind("起始喷印行数大于终止喷印行数");
    return Close::Stay;
  }
  if (column < 0) return Close::Stay;
  chosenPath = path;
  chosenSheet = sheetName;
  return Close::Ok;
}

ExternalDataDialog::Close ExternalDataDialog::cancel() {
  if (busy_) {
    remind("正在解析中，请稍候");
    return Close::Stay;
  }
  return Close::Cancel;
}

}  // namespace mq
