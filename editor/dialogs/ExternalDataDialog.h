#pragma once
// The external-data dialog's logic without a window: the workbook, its sheets, the first rows of
// the chosen sheet, first and last row, font and (for a placed element) column of external-data
// elements, with their checks and messages (GBK, caption "提醒"); or, instead of the workbook, a
// code pool of the job store.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Font.h"
#include "platform/Ui.h"

namespace mq {

// An external-data element whose file is "pool:NAME" prints the next free code of the job
// store's pool NAME; poolOfPath gives NAME (empty for a workbook's path).
inline constexpr std::string_view kPoolPrefix = "pool:";
std::string poolOfPath(const std::string& path);
// One whose file is "field:NAME" prints the value a station was last given for its field NAME.
inline constexpr std::string_view kFieldPrefix = "field:";
std::string fieldOfPath(const std::string& path);
// Whether an element with this path reads rows of a workbook (neither a pool nor a field).
inline bool readsWorkbookPath(const std::string& path) { return poolOfPath(path).empty() && fieldOfPath(path).empty(); }
// A field's name as a station takes it: 1 to 64 of A-Z a-z 0-9 _ - .
bool validFieldName(const std::string& name);

// One code pool of the job store as the dialog lists it.
struct StorePool {
  std::string name;             // UTF-8, as the store keeps it
  std::optional<int64_t> free;  // its free codes, when the store told them
};
// The job store's pools, or why the store could not be read (UTF-8).
struct StorePools {
  std::vector<StorePool> pools;
  std::optional<std::string> failure;
};
// Asked only when the dialog shows the pools, so the file way never opens the store.
using PoolSource = std::function<StorePools()>;
// Imports codes into a pool of the job store: the pool (UTF-8), a code file or a spreadsheet
// (UTF-8 path), its column from 1 and its sheet (GBK; null: the first). The codes imported and
// refused as duplicates, or why nothing was imported (UTF-8).
struct PoolImport {
  int64_t imported = 0, refused = 0;
  std::optional<std::string> failure;
};
using PoolImporter = std::function<PoolImport(const std::string& pool, const std::string& file, int column,
                                              const std::string* sheet)>;

class ExternalDataDialog {
 public:
  // `sheetRowCount` is the editor's: the dialog sets it to the chosen sheet's row count.
  // `pools` lists the job store's pools; without it the store has none to offer.
  ExternalDataDialog(Ui& ui, int32_t& sheetRowCount, PoolSource pools = {}, PoolImporter importer = {});

  // Filter of the file box: "description|patterns|" pairs, every kind the reader takes first.
  static std::string fileFilter();

  // Takes the dialog's own font as the element's first font and marks the dialog not busy.
  void init(const LogFont& dialogFont);
  // Opens on a placed element's source instead: its workbook, sheet, rows, column (1-based) and
  // font; the sheet list and the preview are read from the workbook. A pool element's path opens
  // on its pool, chosen, and reads no workbook.
  void initFrom(const std::string& path, const std::string& sheet, int32_t startRow, int32_t endRow, int32_t column,
                const LogFont& font);

  enum class Focus { Stay, SheetName };
  // After the file box: the chosen path (GBK), or nullopt when it was cancelled. A workbook that
  // reads lists its sheets; the sheet name becomes the first of them unless it is one, and that
  // sheet is read as when the sheet name is left.
  Focus browsed(const std::optional<std::string>& path);

  // A sheet picked from the list.
  void sheetChosen(const std::string& name);
  // Leaving the sheet-name field: opens the workbook and the sheet, takes the row count and the
  // first rows. A failure says whether the file or the sheet is wrong.
  void sheetNameLeft();

  // Where the element's data comes from: the rows of a workbook ("表格文件"), or a code pool of
  // the job store ("代码池") whose next free code every print takes where the column's cell
  // would stand. Choosing the pools asks the store for them the first time.
  // Or a remote field ("远程字段"): the value the station was last given for the named field.
  enum class Source { Workbook, Pool, Field };
  void sourceChosen(Source s);
  Source source() const { return source_; }
  // Sheet, rows, sheet list, preview and the file box only mean something for a workbook; the
  // column and the font mean something for both.
  bool workbookFields() const { return source_ == Source::Workbook; }
  // A pool picked from the list: an entry of `pools`.
  void poolChosen(const std::string& name) { pool = name; }
  // "导入代码...": the codes of `file` (UTF-8 path; a spreadsheet's `column` and `sheet`, GBK or
  // null for the first) into the pool `name` (GBK, a new one or one listed). Says how it went;
  // after an import the pools are read again and that pool is the one chosen.
  bool canImport() const { return static_cast<bool>(importer_); }
  bool importCodes(const std::string& name, const std::string& file, int column, const std::string* sheet);

  // The font box's choice.
  void fontChosen(const LogFont& font) { font_ = font; }

  enum class Close { Stay, Ok, Cancel };
  Close ok();
  Close cancel();

  bool busy() const { return busy_; }

  // Fields as the window shows and edits them (texts GBK).
  std::string path;
  std::string sheetName;
  int32_t startRow = 1;
  int32_t endRow = 0;
  const LogFont& font() const { return font_; }

  // The sheets of the workbook (GBK), the first rows of the sheet read last (GBK cells; at most
  // kPreviewRows) and its column count.
  std::vector<std::string> sheets;
  std::vector<std::vector<std::string>> preview;
  int32_t columns = 0;
  static constexpr std::size_t kPreviewRows = 5;
  // The column a placed element prints (1-based); 0 for new elements, one for each column.
  int32_t column = 0;
  // The column list's entries: "A", "B", ... for the sheet's columns (at least up to `column`).
  std::vector<std::string> columnLetters() const;

  // The store's pools (GBK names; a placed element's own pool among them even when the store
  // does not list it), each list entry's text with its free count when the store gave it, the
  // chosen pool, and what the pool list has to say instead of pools (GBK, empty when nothing).
  std::vector<std::string> pools, poolEntries;
  std::string pool, poolNote;
  // The remote field's name (ASCII).
  std::string field;

  // Taken over on OK: the workbook's path and sheet, or "pool:NAME" / "field:NAME" and the sheet kept.
  std::string chosenPath, chosenSheet;

 private:
  void remind(const char* utf8Text);
  void readSheets();
  void readPools();
  // Reads the sheet: row count (start row 1, end row and sheetRowCount the count), columns and the
  // first rows; a failure is told and leaves no preview.
  void loadSheet();

  Ui& ui_;
  int32_t& sheetRowCount_;
  PoolSource poolSource_;
  PoolImporter importer_;
  LogFont font_;
  bool busy_ = false;
  Source source_ = Source::Workbook;
  bool poolsRead_ = false;
};

}  // namespace mq
