#include "exceldata/ExternalDataDialog.h"

#include "exceldata/ExcelReader.h"
#include "platform/Files.h"
#include "platform/Gbk.h"

namespace mq {

ExternalDataDialog::ExternalDataDialog(Ui& ui, int32_t& sheetRowCount)
    : sheetName(gbk("Sheet1")), ui_(ui), sheetRowCount_(sheetRowCount) {}

std::string ExternalDataDialog::fileFilter() {
  return gbk("xls文件(*.xls)|*.xls|xlsx文件(*.xlsx)|*.xlsx|csv文件(*.csv)|*.csv|所有文件(*.*)|*.*|");
}

void ExternalDataDialog::remind(const char* utf8Text) { ui_.messageBox(gbk(utf8Text), gbk("提醒")); }

void ExternalDataDialog::init(const LogFont& dialogFont) {
  font_ = dialogFont;
  busy_ = false;
}

ExternalDataDialog::Focus ExternalDataDialog::browsed(const std::optional<std::string>& chosen) {
  if (!chosen) return Focus::SheetName;
  path = *chosen;
  auto fs = gbkToUtf8(path);
  if (!fs || !fileExists(*fs)) {
    remind("你选择的文件不存在");
    return Focus::Stay;
  }
  return Focus::SheetName;
}

void ExternalDataDialog::sheetNameLeft() {
  busy_ = true;
  if (sheetName.empty()) {
    remind("请选择表单名");
  } else if (path.empty()) {
    remind("请选择文件名");
  } else {
    ExcelReader reader;
    std::vector<std::string> rowList;
    if (reader.Open(path, sheetName) && reader.OpenSheet(rowList)) {
      startRow = 1;
      endRow = sheetRowCount_ = reader.RowCount();
      reader.Close();
    } else {
      reader.Close();
      remind("不能打开选择的文件，请核对是不是Ｅｘｃｅｌ文件");
    }
  }
  busy_ = false;
}

ExternalDataDialog::Close ExternalDataDialog::ok() {
  if (sheetName.empty()) return Close::Stay;
  if (startRow < 0) {
    remind("不能从小于零的行开始喷印");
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
