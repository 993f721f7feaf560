#pragma once
// Preparing one print on a job's copies of the label: dates renewed, counters advanced, the next
// spreadsheet row taken, captions and barcodes drawn again, measured values shown. The print job
// and the print file prepare their prints through this one class.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exceldata/ExcelReader.h"
#include "model/CMarquillDoc.h"
#include "platform/Message.h"

namespace mq {

class Clock;
class Renderer;
class Ui;

// Why preparing gave no print.
enum class PrintEnd {
  None,                // the print was made
  DataExhausted,       // the sheet has no next row, or the next row is past the end row
  PoolExhausted,       // a code pool has no free code left
  CounterPastLimit,    // a counter moved past its limit in its counting direction
  CounterExhausted,    // a counter cannot step further without leaving the 32-bit range
  CaptionPastLimit,    // a counter part of a barcode caption is past its limit
  WorkbookUnreadable,  // the workbook cannot be read as one: no print, and the job ends at once
  RecordFailed,        // the job store could not hand out a code or record the print: no print, the job ends
  Unprintable,         // the print options cannot give a correct print (the user was told why)
  BarcodeRefused,      // a barcode's new data cannot be drawn (the user was told why): no print, the job ends
  CodeDoesNotFit,      // a pool's code reaches past the label's edge (the user was told which): no print, the job ends
};

// What the next start sends, on throwaway copies of a list of elements: `start` where it begins
// them (the record's continuation, else the list's own values), `first` its first print as it is
// prepared (dates from the clock, the next row, the next pool codes, none of them taken).
struct NextStart {
  ElementList start;
  ElementList first;
};

struct PrepareResult {
  PrintEnd end = PrintEnd::None;
  int32_t element = -1;  // the element that ended it (index into the list), -1 for none
  bool hideWindow = false;  // a workbook or sheet went missing: the window is hidden, the print goes on
  bool made() const { return end == PrintEnd::None; }
  // True when the job's closing steps follow ("喷印完毕"): the data or a counter came to its end.
  bool finishes() const {
    return end != PrintEnd::None && end != PrintEnd::WorkbookUnreadable && end != PrintEnd::Unprintable &&
           end != PrintEnd::RecordFailed && end != PrintEnd::BarcodeRefused && end != PrintEnd::CodeDoesNotFit;
  }
  std::string reason;  // RecordFailed, BarcodeRefused, CodeDoesNotFit: why (UTF-8)
};

// Hands out the codes of a code pool: an external-data element whose file is "pool:NAME" takes
// the next free code of pool NAME for every print instead of a spreadsheet row.
class CodeSource {
 public:
  virtual ~CodeSource() = default;
  struct Code {
    bool ok = false;     // false: the source failed, `text` says why
    bool none = false;   // the pool has no free code left: the data is exhausted
    std::string text;    // the code (GBK), or the reason
  };
  virtual Code take(const std::string& pool) = 0;
  // The print the last codes were taken for was not made: they go back to their pools.
  virtual void giveBack() = 0;
};

// The pool an external-data element takes its codes from ("pool:NAME"), or empty.
std::string poolOf(const CText& e);

// The values of variable fields: an external-data element whose file is "field:NAME" prints the
// value last set for NAME where a cell of its column would stand, and its caption parts and
// barcode follow it as they follow a cell.
class FieldSource {
 public:
  virtual ~FieldSource() = default;
  // The value (GBK) of field `name` (GBK), or nullopt when none was set.
  virtual std::optional<std::string> fieldValue(const std::string& name) = 0;
};

// The field an external-data element prints ("field:NAME"), or empty.
std::string fieldOf(const CText& e);
// Whether an external-data element reads rows of a workbook (neither a pool nor a field).
bool readsRows(const CText& e);

// What the operator is told when the barcode at `index` of the list cannot be drawn (GBK): the
// element, "输入的数据格式不对" and the library's reason (UTF-8).
Message barcodeRefusal(std::size_t index, const std::string& reason);
std::string barcodeRefusalMessage(std::size_t index, const std::string& reason);

// Why a print was not made, in words for the command line and logs (UTF-8).
std::string describeEnd(const PrepareResult& r, const ElementList& list);

class PrintPreparer {
 public:
  PrintPreparer(Renderer& renderer, const Clock& clock, Ui& ui);

  // Advances the elements for one more print. Messages for missing workbooks and sheets go through
  // the Ui; elements left out of this print are marked in leftOut().
  PrepareResult prepare(ElementList& elements);

  // Elements left out of the last print (a missing workbook or sheet).
  const std::vector<uint8_t>& leftOut() const { return leftOut_; }

  // The spreadsheet the job reads its rows from, open from its first use until the job ends.
  bool sourceOpen() const { return sourceOpen_; }
  void closeSource();
  const std::vector<std::string>& rowList() const { return rowList_; }

  // Where "pool:" elements take their codes; without one they are left out of every print.
  void setCodeSource(CodeSource* source) { codes_ = source; }
  // Where "field:" elements take their values; without one they are left out of every print.
  void setFieldSource(FieldSource* source) { fields_ = source; }
  FieldSource* fieldSource() const { return fields_; }
  // The label area (reference coordinates) a pool's code must lie within once laid out: a code
  // cut at the label's edge would print other than the record holds. Unset: not checked.
  void setLabelArea(std::optional<Rect> area) { labelArea_ = area; }

  // Without workbooks external-data elements are left out of every print (for fuzzing documents).
  void setWorkbooksAllowed(bool allowed) { workbooksAllowed_ = allowed; }
  bool workbooksAllowed() const { return workbooksAllowed_; }

 private:
  enum class Source { Ready, LeftOut, Unreadable, Ended };  // Ended: the sheet has no start row
  Source openSource(CText& e, std::size_t index);

  Renderer& renderer_;
  const Clock& clock_;
  Ui& ui_;
  CodeSource* codes_ = nullptr;
  FieldSource* fields_ = nullptr;
  std::optional<Rect> labelArea_;
  ExcelReader reader_;
  bool sourceOpen_ = false;
  bool workbooksAllowed_ = true;
  std::vector<std::string> rowList_;
  std::vector<uint8_t> leftOut_;
};

// Whether a counter's value has passed its limit in its counting direction.
bool counterPastLimit(int32_t value, int32_t min, int32_t max, int32_t down);

}  // namespace mq
