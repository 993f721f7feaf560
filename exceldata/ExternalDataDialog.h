#pragma once
// The external-data dialog's logic without a window: the workbook, its sheets, the first rows of
// the chosen sheet, first and last row, font and (for a placed element) column of external-data
// elements, with their checks and messages (GBK, caption "提醒").
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Font.h"
#include "platform/Ui.h"

namespace mq {

class ExternalDataDialog {
 public:
  // `sheetRowCount` is the editor's: the dialog sets it to the chosen sheet's row count.
  ExternalDataDialog(Ui& ui, int32_t& sheetRowCount);

  // Filter of the file box: "description|patterns|" pairs, every kind the reader takes first.
  static std::string fileFilter();

  // Takes the dialog's own font as the element's first font and marks the dialog not busy.
  void init(const LogFont& dialogFont);
  // Opens on a placed element's source instead: its workbook, sheet, rows, column (1-based) and
  // font; the sheet list and the preview are read from the workbook.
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

  // Taken over on OK.
  std::string chosenPath, chosenSheet;

 private:
  void remind(const char* utf8Text);
  void readSheets();
  // Reads the sheet: row count (start row 1, end row and sheetRowCount the count), columns and the
  // first rows; a failure is told and leaves no preview.
  void loadSheet();

  Ui& ui_;
  int32_t& sheetRowCount_;
  LogFont font_;
  bool busy_ = false;
};

}  // namespace mq
