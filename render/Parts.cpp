#include "render/Parts.h"

#include <algorithm>

#include "model/CText.h"
#include "render/Date.h"
#include "render/Text.h"

namespace mq {
namespace {
std::string composedText(const CText& e) {
  return e.partText[0].str() + e.partText[1].str() + e.partText[2].str() + " ";
}
}  // namespace

CounterMove composeParts(CText& e, const Clock& clock) {
  CounterMove worst = CounterMove::Repeated;
  for (int i = 0; i < 3; ++i) {
    switch (e.partKind[static_cast<size_t>(i)]) {
      case 0: e.partText[static_cast<size_t>(i)] = ""; break;
      case 2:
        if (formatPartCounter(e, i) == CounterMove::Exhausted) worst = CounterMove::Exhausted;
        break;
      case 3: formatPartDate(e, i, clock); break;
      default: break;  // fixed text, as typed
    }
  }
  e.text = composedText(e);
  return worst;
}

bool renewPartDates(CText& e, const Clock& clock) {
  bool changed = false;
  for (int i = 0; i < 3; ++i) {
    const auto k = static_cast<size_t>(i);
    if (e.partKind[k] != 3) continue;
    const std::string before = e.partText[k].str();
    formatPartDate(e, i, clock);
    changed = changed || e.partText[k].str() != before;
  }
  if (!changed) return false;
  for (size_t k = 0; k < 3; ++k)
    if (e.partKind[k] == 0) e.partText[k] = "";
  e.text = composedText(e);
  return true;
}

std::string barcodeDataFromCaption(const CText& caption) {
  std::string s = caption.text.str();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string externalDataText(const CText& e, const std::vector<std::string>& row) {
  const int64_t column = e.counterValue;
  std::string cell = column >= 1 && column <= static_cast<int64_t>(row.size()) ? row[static_cast<size_t>(column - 1)] : "";
  return cell + " ";
}

void applyExternalRow(CText& e, const std::vector<std::string>& row, Ui& ui) {
  e.text = externalDataText(e, row);
  renderText(e, e.rect.left, e.rect.top, ui);
  e.applyStoredStretch();
}

void initMeasureText(CText& e, int32_t length, std::string_view unit, int32_t x, int32_t y, Ui& ui) {
  e.frameWidth = length;
  e.measureText = std::string(static_cast<size_t>(std::clamp<int32_t>(length, 0, CText::kMeasureCapacity - 1)), ' ');
  e.measureUnit = std::string(unit) + " ";
  e.fillMeasureText();
  renderText(e, x, y, ui);
}

}  // namespace mq
