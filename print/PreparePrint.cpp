#include "print/PreparePrint.h"

#include <algorithm>
#include <climits>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Counter.h"
#include "render/Date.h"
#include "render/LabelBounds.h"
#include "render/Parts.h"
#include "render/Renderer.h"

namespace mq {

bool counterPastLimit(int32_t value, int32_t min, int32_t max, int32_t down) {
  return down ? value < min : value > max;
}

std::string poolOf(const CText& e) {
  if (!e.is(ElementKind::External)) return {};
  const std::string& path = e.filePath;
  return path.rfind("pool:", 0) == 0 ? path.substr(5) : std::string();
}

std::string fieldOf(const CText& e) {
  if (!e.is(ElementKind::External)) return {};
  const std::string& path = e.filePath;
  return path.rfind("field:", 0) == 0 ? path.substr(6) : std::string();
}

bool readsRows(const CText& e) { return e.is(ElementKind::External) && poolOf(e).empty() && fieldOf(e).empty(); }

PrintPreparer::PrintPreparer(Renderer& renderer, const Clock& clock, Ui& ui)
    : renderer_(renderer), clock_(clock), ui_(ui) {}

void PrintPreparer::closeSource() {
  if (sourceOpen_) reader_.Close();
  sourceOpen_ = false;
  rowList_.clear();
}

PrintPreparer::Source PrintPreparer::openSource(CText& e, std::size_t index) {
  if (!workbooksAllowed_) return Source::LeftOut;
  auto leftOut = [&](Msg message) {
    ui_.show(msg(message), Msg::CaptionReminder, Severity::error);
    return Source::LeftOut;
  };
  const auto fsPath = gbkToUtf8(e.filePath);
  if (e.filePath.empty() || !fileExists(fsPath ? *fsPath : e.filePath)) return leftOut(Msg::PrepareSourceGone);
  if (!reader_.Open(e.filePath, e.counterSuffix)) {
    if (reader_.failure() == ExcelReader::Failure::Missing || reader_.failure() == ExcelReader::Failure::EmptyPath)
      return leftOut(Msg::PrepareSourceGone);
    ui_.show(msg(Msg::PrepareNotAWorkbook), Msg::CaptionReminder, Severity::error);
    return Source::Unreadable;
  }
  if (!reader_.OpenSheet(rowList_)) {
    reader_.Close();
    rowList_.clear();
    return leftOut(Msg::PrepareSheetGone);
  }
  sourceOpen_ = true;
  rowList_.clear();
  // Rows count from 1: a document's row 0 or below is row 1, and the operator is told so.
  if (e.nextRow() < 1) {
    ui_.show(msg(Msg::PrepareRowFromOne, index + 1, e.nextRow()), Msg::CaptionReminder, Severity::error);
    e.nextRow() = 1;
  }
  // The reader stands on row 1: rows before the element's next row are passed over. A sheet that
  // ends first has no row for this print: the data has ended.
  for (int64_t row = 1; row < e.nextRow(); ++row)
    if (!reader_.MoveNext()) return Source::Ended;
  reader_.ReadRow(rowList_);
  return Source::Ready;
}

PrepareResult PrintPreparer::prepare(ElementList& elements) {
  PrepareResult result;
  // One reading of the clock for the whole print: every date and caption part of one product
  // shows the same moment, even when the second, the day or the production day turns meanwhile.
  FixedClock now(clock_.localNow());
  now.setCalendar(clock_.calendar());
  bool tookCodes = false;
  auto end = [&](PrintEnd why, std::size_t i) {
    // Codes taken for this print stay in their pool: the print is not made.
    if (tookCodes && codes_) codes_->giveBack();
    result.end = why;
    result.element = static_cast<int32_t>(i);
    return result;
  };
  // A code that would print cut, or without its quiet zone, is not printed: it would not scan.
  auto fits = [&](std::size_t i) {
    const std::string why = codeFitProblem(*elements[i], renderer_.dotRows());
    if (why.empty()) return true;
    result.reason = gbkToUtf8Lossy(why);
    ui_.show(msg(Msg::PrepareCodeDoesNotFit, i + 1, reasonIn(gbkToUtf8Lossy(why))), Msg::CaptionReminder, Severity::error);
    return false;
  };
  leftOut_.assign(elements.size(), 0);
  if (sourceOpen_) {
    rowList_.clear();
    if (!reader_.MoveNext()) {
      result.end = PrintEnd::DataExhausted;
      return result;
    }
    reader_.ReadRow(rowList_);
  }
  // A barcode drawn from its caption: the caption's parts brought up to date (its external-data
  // parts from their elements), the caption drawn, then the bars from its data. False when the
  // print must not be made (`result` says why).
  auto captioned = [&](std::size_t i) -> bool {
    CText& e = *elements[i];
    auto stop = [&](PrintEnd why, std::size_t at) {
      end(why, at);
      return false;
    };
    CText& caption = *elements[i - 1];
    for (std::size_t p = 0; p < 3; ++p) {
      if (caption.partKindOf(p) != PartKind::External) continue;
      const int64_t at = externalPartSource(caption, p, elements);
      if (at < 0) {
        result.reason = "条码说明的外部数据部分没有对应的外部数据元素";
        ui_.show(msg(Msg::PrepareCaptionWithoutSource, i), Msg::CaptionReminder, Severity::error);
        return stop(PrintEnd::BarcodeRefused, i - 1);
      }
      // An element left out of this print (its workbook is gone, no code pool) leaves its barcode
      // out too: the bars would carry the last print's code.
      if (leftOut_[static_cast<std::size_t>(at)]) {
        leftOut_[i] = leftOut_[i - 1] = 1;
        return true;
      }
    }
    fillExternalParts(caption, elements);
    auto partPast = [&] {
      for (std::size_t p = 0; p < 3; ++p)
        if (const CounterState c = caption.partCounter(p);
            caption.partKindOf(p) == PartKind::Counter && counterPastLimit(c.value, c.min, c.max, c.down))
          return true;
      return false;
    };
    if (partPast()) return stop(PrintEnd::CaptionPastLimit, i - 1);
    // The caption shows what the symbol carries (check digit, leading zero), and the bars are
    // drawn from that.
    if (composeParts(caption, now, e.barcodeSymbology) == CounterMove::Exhausted)
      return stop(PrintEnd::CounterExhausted, i - 1);
    // A part that has just stepped past its limit would print a number the counter must not
    // reach: the job ends here rather than one print later.
    if (partPast()) return stop(PrintEnd::CaptionPastLimit, i - 1);
    renderer_.renderText(caption, caption.rect.left, caption.rect.top);
    caption.applyStoredStretch();
    e.text = barcodeDataFromCaption(caption);
    renderer_.renderBarcode(e, e.rect.left, e.rect.top);
    // Bars that were not drawn for this data must not print: the old ones would scan as the
    // last print's data.
    if (const BarcodeOutcome& drawn = renderer_.lastBarcode();
        !drawn.drawn() && drawn.kind != BarcodeOutcome::NoLibrary) {
      result.reason = drawn.reason;
      ui_.show(barcodeRefusal(i, drawn.reason), Msg::CaptionReminder, Severity::error);
      return stop(PrintEnd::BarcodeRefused, i);
    }
    e.applyStoredStretch();
    if (!fits(i)) return stop(PrintEnd::BarcodeRefused, i);
    return true;
  };
  auto linksAhead = [&](const CText& caption, std::size_t i) {
    for (std::size_t p = 0; p < 3; ++p)
      if (externalPartSource(caption, p, elements) > static_cast<int64_t>(i)) return true;
    return false;
  };
  std::vector<std::size_t> deferred;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    CText& e = *elements[i];
    switch (e.elementKind()) {
      case ElementKind::Date: refreshDate(e, now, ui_); break;
      case ElementKind::Counter: {
        const CounterMove move = advanceCounter(e, ui_);
        if (move == CounterMove::Exhausted) return end(PrintEnd::CounterExhausted, i);
        if (counterPastLimit(e.counterValue, e.counterMin, e.counterMax, e.counterDown))
          return end(PrintEnd::CounterPastLimit, i);
        break;
      }
      case ElementKind::External: {
        if (const std::string field = fieldOf(e); !field.empty()) {
          if (!fields_) {
            leftOut_[i] = 1;
            break;
          }
          const std::optional<std::string> value = fields_->fieldValue(field);
          if (!value) {
            result.reason = "the field " + gbkToUtf8Lossy(field) + " has no value";
            return end(PrintEnd::RecordFailed, i);
          }
          // The value stands where a cell of the element's column would.
          std::vector<std::string> row(static_cast<std::size_t>(std::clamp(e.column(), 1, 256)));
          row.back() = *value;
          applyExternalRow(e, row, ui_);
          break;
        }
        if (const std::string pool = poolOf(e); !pool.empty()) {
          if (!codes_) {
            leftOut_[i] = 1;
            break;
          }
          CodeSource::Code code = codes_->take(pool);
          if (!code.ok) {
            result.reason = code.text;
            return end(PrintEnd::RecordFailed, i);
          }
          if (code.none) return end(PrintEnd::PoolExhausted, i);
          tookCodes = true;
          // The code stands where a cell of the element's column would.
          std::vector<std::string> row(static_cast<std::size_t>(std::clamp(e.column(), 1, 256)));
          row.back() = code.text;
          applyExternalRow(e, row, ui_);
          if (const Rect& a = labelArea_.value_or(e.rect);
              e.rect.left < a.left || e.rect.top < a.top || e.rect.right > a.right || e.rect.bottom > a.bottom) {
            result.reason = "the code " + gbkToUtf8Lossy(code.text) + " of pool " + gbkToUtf8Lossy(pool) +
                            " reaches past the label's edge: it would print cut";
            ui_.show(msg(Msg::PreparePoolCodePastEdge, i + 1, gbkToUtf8Lossy(pool), gbkToUtf8Lossy(code.text)), Msg::CaptionReminder, Severity::error);
            return end(PrintEnd::CodeDoesNotFit, i);
          }
          break;
        }
        if (!sourceOpen_) {
          const Source s = openSource(e, i);
          if (s == Source::Unreadable) return end(PrintEnd::WorkbookUnreadable, i);
          if (s == Source::Ended) return end(PrintEnd::DataExhausted, i);
          if (s == Source::LeftOut) {
            leftOut_[i] = 1;
            result.hideWindow = result.hideWindow || workbooksAllowed_;
            break;
          }
        }
        // The row just read must not be past the end row; a next row at the int32 limit has none.
        if (e.nextRow() > e.endRow() || e.nextRow() == INT32_MAX) return end(PrintEnd::DataExhausted, i);
        ++e.nextRow();
        applyExternalRow(e, rowList_, ui_);
        break;
      }
      case ElementKind::Barcode: {
        if (i == 0 || !elements[i - 1]->is(ElementKind::Caption)) {
          // No caption: its data stays, but it is drawn again for this print's dot rows, as a code
          // with a caption is; a library that refuses the data ends the job.
          renderer_.renderBarcode(e, e.rect.left, e.rect.top);
          if (const BarcodeOutcome& drawn = renderer_.lastBarcode();
              !drawn.drawn() && drawn.kind != BarcodeOutcome::NoLibrary) {
            result.reason = drawn.reason;
            ui_.show(barcodeRefusal(i, drawn.reason), Msg::CaptionReminder, Severity::error);
            return end(PrintEnd::BarcodeRefused, i);
          }
          e.applyStoredStretch();
          if (!fits(i)) return end(PrintEnd::BarcodeRefused, i);
          break;
        }
        // A caption that shows an external-data element further on waits for that element's data.
        if (linksAhead(*elements[i - 1], i)) {
          deferred.push_back(i);
          break;
        }
        if (!captioned(i)) return result;
        break;
      }
      case ElementKind::Measure:
        e.fillMeasureText();
        renderer_.renderText(e, e.rect.left, e.rect.top);
        e.applyStoredStretch();
        break;
      default: break;  // fixed texts and pictures as they are; a caption goes with its barcode
    }
  }
  for (std::size_t i : deferred)
    if (!captioned(i)) return result;
  return result;
}

Message barcodeRefusal(std::size_t index, const std::string& reason) {
  return msg(Msg::JobBarcodeRefused, index + 1, reasonIn(reason));
}

std::string barcodeRefusalMessage(std::size_t index, const std::string& reason) {
  return utf8ToGbkLossy(barcodeRefusal(index, reason).text());
}

std::string describeEnd(const PrepareResult& r, const ElementList& list) {
  const CText* e = r.element >= 0 && static_cast<std::size_t>(r.element) < list.size()
                       ? list[static_cast<std::size_t>(r.element)].get()
                       : nullptr;
  const std::string which = e ? "element " + std::to_string(r.element + 1) : "the data";
  switch (r.end) {
    case PrintEnd::None: return "print made";
    case PrintEnd::PoolExhausted: return which + ": the pool " + gbkToUtf8Lossy(e ? poolOf(*e) : "") + " has no free code left";
    case PrintEnd::DataExhausted:
      if (e && e->nextRow() <= e->endRow())
        return which + ": the sheet has no row " + std::to_string(e->nextRow());
      if (e) return which + ": row " + std::to_string(e->nextRow()) + " is past the end row " +
                    std::to_string(e->endRow());
      return "the sheet has no more rows";
    case PrintEnd::CounterPastLimit:
      return which + ": the counter reached " + std::to_string(e ? e->counterValue : 0) + ", past its " +
             (e && e->counterDown ? "lower limit " + std::to_string(e->counterMin)
                                  : "upper limit " + std::to_string(e ? e->counterMax : 0));
    case PrintEnd::CounterExhausted: return which + ": the counter cannot step further without leaving the 32-bit range";
    case PrintEnd::CaptionPastLimit: return which + ": a counter of the barcode caption is past its limit";
    case PrintEnd::WorkbookUnreadable: return which + ": the workbook cannot be read";
    case PrintEnd::RecordFailed: return "the job store failed: " + r.reason;
    case PrintEnd::Unprintable: return "the print options cannot give a correct print";
    case PrintEnd::BarcodeRefused: return which + ": the barcode cannot be drawn: " + r.reason;
    case PrintEnd::CodeDoesNotFit: return which + ": " + r.reason;
  }
  return "";
}

}  // namespace mq
