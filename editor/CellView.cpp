// The canvas's view of the next print: counters, captions and their barcodes drawn with the values
// the next start sends (where the record goes on from), external-data elements with the cell or
// code their next print takes, and described (workbook, sheet, column, next row) under the
// pointer. The document's stored values stay.
#include <algorithm>
#include <map>
#include <tuple>

#include "editor/Canvas.h"
#include "exceldata/ExcelReader.h"
#include "editor/dialogs/ExternalDataDialog.h"
#include "platform/Gbk.h"
#include "platform/UiText.h"

namespace mq {

void Canvas::showCellValues(bool on) {
  cellsShown_ = on;
  refreshCellViews();
  invalidateAll();
  notifyState();
}

void Canvas::setNextStartSource(NextStartSource source) {
  nextSource_ = std::move(source);
  nextStartChanged();
}

void Canvas::nextStartChanged() {
  refreshCellViews();
  invalidateAll();
}

const ElementList* Canvas::nextPrint() const {
  return first_.size() == doc_.displayList.size() && !first_.empty() ? &first_ : nullptr;
}

const CText* Canvas::startOf(std::size_t i) const {
  if (startOf_.size() != doc_.displayList.size() || i >= startOf_.size()) return nullptr;
  return startOf_[i].get();
}

void Canvas::refreshCellViews() {
  cellViews_.clear();
  startOf_.clear();
  first_.clear();
  const std::size_t n = doc_.displayList.size();
  // The one source for what the next start sends, as the print window's preview shows it.
  if (nextSource_ && doc_.printList.size() == n) {
    if (auto next = nextSource_(doc_.printList); next && next->first.size() == n && next->start.size() == n) {
      cellViews_.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const CText& e = *doc_.printList[i];
        const CText& f = *next->first[i];
        if (f.kind != e.kind) continue;
        const bool advances = e.is(ElementKind::Counter) || e.is(ElementKind::Caption) || e.is(ElementKind::Barcode);
        if ((advances && f.text.str() != e.text.str()) || (cellsShown_ && e.is(ElementKind::External)))
          cellViews_[i] = std::make_unique<CText>(f);
      }
      // A dialog opens on the values the next start prints first, as a counter not yet shown: a
      // counter confirmed as it opened prints that value next, neither again nor skipped.
      startOf_.reserve(n);
      for (const auto& f : next->first) {
        auto s = std::make_unique<CText>(*f);
        s->counterRepeatCount = std::max(0, s->counterRepeatCount - 1);
        for (int32_t& c : s->partRepeatCount) c = std::max(0, c - 1);
        startOf_.push_back(std::move(s));
      }
      first_ = std::move(next->first);
      return;
    }
  }
  if (!cellsShown_) return;
  cellViews_.resize(n);
  // Each workbook's sheet is read once, up to the row the next print takes.
  std::map<std::tuple<std::string, std::string, int32_t>, std::optional<std::vector<std::string>>> rows;
  for (std::size_t i = 0; i < doc_.displayList.size(); ++i) {
    const CText& e = *doc_.displayList[i];
    if (!e.is(ElementKind::External) || !readsWorkbookPath(e.filePath)) continue;
    const int32_t next = std::max(1, e.nextRow());
    auto key = std::make_tuple(e.filePath, e.sheet(), next);
    auto it = rows.find(key);
    if (it == rows.end()) {
      std::optional<std::vector<std::string>> row;
      ExcelReader reader;
      std::vector<std::string> cells;
      if (reader.Open(e.filePath, e.sheet()) && reader.OpenSheet(cells) && reader.ReadRow(cells)) {
        bool there = true;
        for (int32_t r = 1; r < next && there; ++r) there = reader.MoveNext() && reader.ReadRow(cells);
        if (there) row = cells;
      }
      reader.Close();
      it = rows.emplace(key, std::move(row)).first;
    }
    if (!it->second) continue;
    const auto column = static_cast<std::size_t>(std::max(1, e.column()) - 1);
    auto v = std::make_unique<CText>(e);
    v->text = (column < it->second->size() ? (*it->second)[column] : std::string()) + " ";
    v->recreateFont();
    doc_.renderer().renderText(*v, e.rect.left, e.rect.top);
    cellViews_[i] = std::move(v);
  }
}

const CText* Canvas::cellView(std::size_t i) const {
  if (cellViews_.size() != doc_.displayList.size() || i >= cellViews_.size()) return nullptr;
  return cellViews_[i].get();
}

std::string Canvas::tooltipAt(int32_t cx, int32_t cy) const {
  const int32_t x = canvasX(cx), y = canvasY(cy);
  for (std::size_t i = doc_.displayList.size(); i-- > 0;) {
    const CText& e = *doc_.displayList[i];
    if (!e.rect.contains(x, y)) continue;
    if (!e.is(ElementKind::External)) return {};
    if (const std::string pool = poolOfPath(e.filePath); !pool.empty())
      return withArgs(uiGbk("Canvas", "代码池：%1，每次喷印取下一个空闲代码"), {pool});
    if (const std::string field = fieldOfPath(e.filePath); !field.empty())
      return withArgs(uiGbk("Canvas", "远程字段：%1，每次喷印取喷印站最后收到的值"), {field});
    const int32_t column = std::max(1, e.column());
    const std::string letter = column <= 26 ? std::string(1, ExcelReader::kColumnLetters[static_cast<std::size_t>(column - 1)])
                                            : std::to_string(column);
    return withArgs(uiGbk("Canvas", "表格文件：%1\n表单：%2\n第%3列（%4），下次喷印第%5行，到第%6行为止"),
                    {e.filePath, e.sheet(), std::to_string(column), letter, std::to_string(std::max(1, e.nextRow())),
                     std::to_string(e.endRow())});
  }
  return {};
}

}  // namespace mq
