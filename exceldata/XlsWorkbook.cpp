// .xls (BIFF) workbooks through FreeXL, which parses the whole file once when it opens it and
// then answers every cell from memory.
#include <freexl.h>
#include <sys/stat.h>

#include "exceldata/CellText.h"
#include "exceldata/Workbook.h"

namespace mq::workbook {
namespace {

class XlsSheet : public Sheet {
 public:
  XlsSheet(const void* handle, int32_t rows, int32_t columns) : handle_(handle), rows_(rows), columns_(columns) {}
  int32_t rowCount() const override { return rows_; }
  int32_t columnCount() const override { return columns_; }

  bool readRow(int32_t row, std::vector<std::string>& cells) override {
    cells.assign(static_cast<size_t>(columns_), std::string());
    for (int32_t c = 0; c < columns_; ++c) {
      FreeXL_CellValue v;
      if (freexl_get_cell_value(handle_, static_cast<unsigned>(row), static_cast<unsigned short>(c), &v) != FREEXL_OK) return false;
      std::string& out = cells[static_cast<size_t>(c)];
      switch (v.type) {
        case FREEXL_CELL_INT: out = std::to_string(v.value.int_value); break;
        case FREEXL_CELL_DOUBLE: out = cells::numberText(v.value.double_value); break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
          if (v.value.text_value) out = v.value.text_value;
          break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          if (v.value.text_value) out = cells::isoText(v.value.text_value);
          break;
        default: break;  // empty
      }
    }
    return true;
  }

 private:
  const void* handle_;
  int32_t rows_, columns_;
};

class XlsWorkbook : public Workbook {
 public:
  explicit XlsWorkbook(const void* handle) : handle_(handle) {}
  ~XlsWorkbook() override { freexl_close(handle_); }
  XlsWorkbook(const XlsWorkbook&) = delete;
  XlsWorkbook& operator=(const XlsWorkbook&) = delete;

  bool load(std::string* error) {
    unsigned info = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
      *error = "the workbook is password-protected";
      return false;
    }
    unsigned count = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
      *error = "the workbook lists no sheets";
      return false;
    }
    for (unsigned i = 0; i < count && i < 0xFFFF; ++i) {
      const char* name = nullptr;
      if (freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
        *error = "a sheet name cannot be read";
        return false;
      }
      names_.emplace_back(name ? name : "");
    }
    return true;
  }

  const std::vector<std::string>& sheetNames() const override { return names_; }

  std::unique_ptr<Sheet> openSheet(std::size_t index, std::string* error) override {
    unsigned rows = 0;
    unsigned short columns = 0;
    if (index >= names_.size() || freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK) {
      *error = "the sheet cannot be read";
      return nullptr;
    }
    if (rows > 0x7FFFFFFFu) rows = 0x7FFFFFFFu;
    // FreeXL's dimensions are counts from the top-left cell.
    return std::make_unique<XlsSheet>(handle_, static_cast<int32_t>(rows), rows ? columns : 0);
  }

 private:
  const void* handle_;
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<Workbook> openXls(const std::string& path, std::string* error) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "the file cannot be read";
    return nullptr;
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
    *error = "the file is too large";
    return nullptr;
  }
  const void* handle = nullptr;
  int rc = freexl_open(path.c_str(), &handle);
  if (rc != FREEXL_OK) {
    if (handle) freexl_close(handle);
    *error = "not an .xls workbook or a damaged one (FreeXL error " + std::to_string(rc) + ")";
    return nullptr;
  }
  auto wb = std::make_unique<XlsWorkbook>(handle);
  if (!wb->load(error)) return nullptr;
  return wb;
}

}  // namespace mq::workbook
