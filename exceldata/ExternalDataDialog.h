#pragma once
// The external-data dialog's logic without a window: the workbook, sheet, first and last row and
// font of a new external-data element, with its checks and messages (GBK, caption "提醒").
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Font.h"
#include "platform/Ui.h"

namespace mq {

class ExternalDataDialog {
 public:
  // `sheetRowCount` is the editor's: the dialog sets it to the chosen sheet's row count.
  ExternalDataDialog(Ui& ui, int32_t& sheetRowCount);

  // Filter of the file box: "description|patterns|" pairs.
  static std::string fileFilter();

  // Takes the dialog's own font as the element's first font and marks the dialog not busy.
  void init(const LogFont& dialogFont);

  enum class Focus { Stay, SheetName };
  // After the file box: the chosen path (GBK), or nullopt when it was cancelled.
  Focus browsed(const std::optional<std::string>& path);

  // Leaving the sheet-name field: opens the workbook and the sheet and takes the row count.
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

  // Taken over on OK.
  std::string chosenPath, chosenSheet;

 private:
  void remind(const char* utf8Text);

  Ui& ui_;
  int32_t& sheetRowCount_;
  LogFont font_;
  bool busy_ = false;
};

}  // namespace mq
