#include "editor/dialogs/ExternalDataDialog.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "exceldata/ExcelReader.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/UiText.h"

namespace mq {

std::string poolOfPath(const std::string& path) {
  return path.rfind(kPoolPrefix, 0) == 0 ? path.substr(kPoolPrefix.size()) : std::string();
}

ExternalDataDialog::ExternalDataDialog(Ui& ui, int32_t& sheetRowCount, PoolSource pools, PoolImporter importer)
    : sheetName(gbk("Sheet1")),
      ui_(ui),
      sheetRowCount_(sheetRowCount),
      poolSource_(std::move(pools)),
      importer_(std::move(importer)) {}

bool ExternalDataDialog::importCodes(const std::string& name, const std::string& file, int column,
                                     const std::string* sheet) {
  const std::string caption = uiGbk("ExternalDataDialog", "提醒");
  auto utf8Name = gbkToUtf8(name);
  if (!importer_) return false;
  if (!utf8Name || utf8Name->empty()) {
    ui_.warning(uiGbk("ExternalDataDialog", "请输入代码池的名称。"), caption);
    return false;
  }
  if (file.empty()) {
    ui_.warning(uiGbk("ExternalDataDialog", "请选择要导入的代码文件或表格文件。"), caption);
    return false;
  }
  const PoolImport r = importer_(*utf8Name, file, column, sheet);
  if (r.failure) {
    ui_.error(uiGbk("ExternalDataDialog", "代码没有导入：") + utf8ToGbkLossy(*r.failure), caption);
    return false;
  }
  const std::string imported = std::to_string(r.imported), refused = std::to_string(r.refused);
  ui_.messageBox(r.refused > 0 ? withArgs(uiGbk("ExternalDataDialog", "代码池“%1”导入了%2个代码，%3个已在池中的重复代码没有导入。"),
                                          {name, imported, refused})
                               : withArgs(uiGbk("ExternalDataDialog", "代码池“%1”导入了%2个代码。"), {name, imported}),
                 uiGbk("ExternalDataDialog", "提示"));
  pool = name;
  readPools();
  return true;
}

std::string ExternalDataDialog::fileFilter() {
  return uiGbk("ExternalDataDialog",
               "表格文件(*.xls *.xlsx *.csv)|*.xls;*.xlsx;*.csv|xls文件(*.xls)|*.xls|xlsx文件(*.xlsx)|*.xlsx|"
               "csv文件(*.csv)|*.csv|所有文件(*.*)|*.*|");
}

void ExternalDataDialog::remind(const char* utf8Text) {
  ui_.warning(uiGbk("ExternalDataDialog", utf8Text), uiGbk("ExternalDataDialog", "提醒"));
}

std::string fieldOfPath(const std::string& path) {
  return path.rfind(kFieldPrefix, 0) == 0 ? path.substr(kFieldPrefix.size()) : std::string();
}

bool validFieldName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

void ExternalDataDialog::init(const LogFont& dialogFont) {
  font_ = dialogFont;
  busy_ = false;
}

void ExternalDataDialog::initFrom(const std::string& p, const std::string& sheet, int32_t start, int32_t end, int32_t col,
                                  const LogFont& font) {
  font_ = font;
  busy_ = false;
  sheetName = sheet;
  column = col;
  if (std::string name = fieldOfPath(p); !name.empty()) {
    field = name;
    sourceChosen(Source::Field);
    startRow = start;
    endRow = end;
    return;
  }
  if (std::string name = poolOfPath(p); !name.empty()) {
    pool = name;
    sourceChosen(Source::Pool);
    startRow = start;
    endRow = end;
    return;
  }
  path = p;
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

void ExternalDataDialog::sourceChosen(Source s) {
  source_ = s;
  if (s == Source::Pool && !poolsRead_) readPools();
}

void ExternalDataDialog::readPools() {
  poolsRead_ = true;
  pools.clear();
  poolEntries.clear();
  poolNote.clear();
  const StorePools found = poolSource_ ? poolSource_() : StorePools{};
  bool offered = false;
  for (const StorePool& p : found.pools) {
    // A name the document cannot hold in GBK is not offered: the element could not keep it.
    auto name = utf8ToGbk(p.name);
    if (!name || name->empty()) continue;
    offered = true;
    pools.push_back(*name);
    poolEntries.push_back(p.free ? withArgs(uiGbk("ExternalDataDialog", "%1（剩余 %2）"), {*name, std::to_string(*p.free)}) : *name);
  }
  if (!pool.empty() && std::find(pools.begin(), pools.end(), pool) == pools.end()) {
    pools.insert(pools.begin(), pool);
    poolEntries.insert(poolEntries.begin(), pool);
  }
  if (found.failure)
    poolNote = uiGbk("ExternalDataDialog", "作业存储打不开：") + utf8ToGbkLossy(*found.failure);
  else if (!offered)
    poolNote = uiGbk("ExternalDataDialog", "作业存储中没有代码池（marquill-cli pool import）");
}

ExternalDataDialog::Focus ExternalDataDialog::browsed(const std::optional<std::string>& chosen) {
  if (!chosen) return Focus::SheetName;
  path = *chosen;
  sheets.clear();
  preview.clear();
  columns = 0;
  auto fs = gbkToUtf8(path);
  if (!fs || !fileExists(*fs)) {
    remind(uiNoop("ExternalDataDialog", "你选择的文件不存在"));
    return Focus::Stay;
  }
  ExcelReader reader;
  if (!reader.Open(path, {})) {
    ui_.error(openFailureMessage(reader, {}), uiGbk("ExternalDataDialog", "提醒"));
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
    remind(uiNoop("ExternalDataDialog", "请选择表单名"));
  } else if (path.empty()) {
    remind(uiNoop("ExternalDataDialog", "请选择文件名"));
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
    ui_.error(message, uiGbk("ExternalDataDialog", "提醒"));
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
  if (source_ == Source::Field) {
    if (field.empty()) {
      remind(uiNoop("ExternalDataDialog", "请输入远程字段的名称"));
      return Close::Stay;
    }
    if (!validFieldName(field)) {
      remind(uiNoop("ExternalDataDialog", "远程字段的名称只能由字母、数字、下划线、连字符和点组成，最多64个字符"));
      return Close::Stay;
    }
    if (column < 0) return Close::Stay;
    chosenPath = std::string(kFieldPrefix) + field;
    chosenSheet = sheetName;
    return Close::Ok;
  }
  if (source_ == Source::Pool) {
    if (pool.empty()) {
      remind(uiNoop("ExternalDataDialog", "请选择代码池"));
      return Close::Stay;
    }
    if (column < 0) return Close::Stay;
    chosenPath = std::string(kPoolPrefix) + pool;
    chosenSheet = sheetName;
    return Close::Ok;
  }
  if (sheetName.empty()) return Close::Stay;
  if (startRow < 0) {
    remind(uiNoop("ExternalDataDialog", "不能从小于零的行开始喷印"));
    return Close::Stay;
  }
  if (startRow == 0) {  // rows count from 1
    remind(uiNoop("ExternalDataDialog", "行从1数起，不能从第0行开始喷印"));
    return Close::Stay;
  }
  if (endRow > sheetRowCount_) {
    remind(uiNoop("ExternalDataDialog", "你要喷印的行数大于数据库中的行数了"));
    return Close::Stay;
  }
  if (startRow > endRow) {
    remind(uiNoop("ExternalDataDialog", "起始喷印行数大于终止喷印行数"));
    return Close::Stay;
  }
  if (column < 0) return Close::Stay;
  chosenPath = path;
  chosenSheet = sheetName;
  return Close::Ok;
}

ExternalDataDialog::Close ExternalDataDialog::cancel() {
  if (busy_) {
    remind(uiNoop("ExternalDataDialog", "正在解析中，请稍候"));
    return Close::Stay;
  }
  return Close::Cancel;
}

}  // namespace mq
