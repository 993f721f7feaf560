#include "render/Parts.h"

#include <algorithm>

#include "BarvelSymbology.h"
#include "model/CText.h"
#include "render/Date.h"
#include "render/Text.h"

namespace mq {
namespace {

bool anyPart(const CText& e) {
  for (std::size_t i = 0; i < CText::kPartCount; ++i)
    if (e.partKindOf(i) != PartKind::Empty) return true;
  return false;
}

// The caption's data before it is shown: its parts joined, or for a caption with no part its text
// as it stands (without the blank composing puts after it).
std::string captionData(const CText& e) {
  if (!anyPart(e)) return barcodeDataFromCaption(e);
  return e.partText[0].str() + e.partText[1].str() + e.partText[2].str();
}

bool gs1Symbology(int32_t s) { return (s >= 20 && s <= 22) || s == 102 || s == 103 || s == 105; }

std::string withCheckDigit(std::string digits);

// An SSCC (00) or a GTIN (01) one digit short, where a counter part numbers it, gets its check digit:
// the counter gives the serial, the program the digit that completes it.
std::string completeGs1Keys(std::string data) {
  for (std::size_t at = data.find('('); at != std::string::npos; at = data.find('(', at + 1)) {
    const std::size_t from = at + 4;
    if (data.compare(at, 4, "(00)") != 0 && data.compare(at, 4, "(01)") != 0) continue;
    const std::size_t end = std::min(data.find('(', from), data.size());
    const std::size_t want = data[at + 2] == '0' ? 18 : 14;
    const std::string field = data.substr(from, end - from);
    if (field.size() + 1 != want || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    data.replace(from, field.size(), withCheckDigit(field));
  }
  return data;
}

void setComposedText(CText& e, int32_t symbology) {
  std::string data = captionData(e);
  if (gs1Symbology(symbology) && e.hasPart(PartKind::Counter))
    data = completeGs1Keys(std::move(data));
  e.text = symbolData(symbology, data) + " ";
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string withCheckDigit(std::string digits) {
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i)
    sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
  digits += static_cast<char>('0' + (10 - sum % 10) % 10);
  return digits;
}

std::string zeros(std::string_view d, std::size_t n) {
  return d.size() >= n ? std::string(d) : std::string(n - d.size(), '0') + std::string(d);
}

// UPC-E's check digit is that of the UPC-A number its six digits stand for.
char upcECheck(char ns, const std::string& d) {
  std::string a;
  switch (d[5]) {
    case '0': case '1': case '2': a = {ns, d[0], d[1], d[5], '0', '0', '0', '0', d[2], d[3], d[4]}; break;
    case '3': a = {ns, d[0], d[1], d[2], '0', '0', '0', '0', '0', d[3], d[4]}; break;
    case '4': a = {ns, d[0], d[1], d[2], d[3], '0', '0', '0', '0', '0', d[4]}; break;
    default: a = {ns, d[0], d[1], d[2], d[3], d[4], '0', '0', '0', '0', d[5]}; break;
  }
  return withCheckDigit(a).back();
}

}  // namespace

std::string symbolData(int32_t symbology, std::string_view data) {
  using barvel::Symbology;
  if (!barvel::isSymbology(symbology)) return std::string(data);
  const auto s = static_cast<Symbology>(symbology);
  switch (s) {
    case Symbology::Interleaved2of5: case Symbology::Code128C: case Symbology::Ean8: case Symbology::Ean13:
    case Symbology::UpcA: case Symbology::UpcE0: case Symbology::UpcE1: break;
    default: return std::string(data);
  }
  std::string_view d = data;
  while (!d.empty() && d.front() == ' ') d.remove_prefix(1);
  while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
  if (!allDigits(d)) return std::string(data);
  auto checked = [&](std::size_t length) {
    if (d.size() < length) return withCheckDigit(zeros(d, length - 1));
    return std::string(d);
  };
  switch (s) {
    case Symbology::Interleaved2of5:
    case Symbology::Code128C: return d.size() % 2 ? "0" + std::string(d) : std::string(d);
    case Symbology::Ean8: return checked(8);
    case Symbology::Ean13: return checked(13);
    case Symbology::UpcA: return checked(12);
    default: {
      const char ns = s == Symbology::UpcE1 ? '1' : '0';
      if (d.size() > 7 || (d.size() == 7 && d[0] != ns)) return std::string(d);
      const std::string six = d.size() == 7 ? std::string(d.substr(1)) : zeros(d, 6);
      return ns + six + upcECheck(ns, six);
    }
  }
}

CounterMove composeParts(CText& e, const Clock& clock, int32_t symbology) {
  CounterMove worst = CounterMove::Repeated;
  for (int i = 0; i < 3; ++i) {
    switch (e.partKindOf(static_cast<size_t>(i))) {
      case PartKind::Empty: e.partText[static_cast<size_t>(i)] = ""; break;
      case PartKind::Counter:
        if (formatPartCounter(e, i) == CounterMove::Exhausted) worst = CounterMove::Exhausted;
        break;
      case PartKind::Date: formatPartDate(e, i, clock); break;
      default: break;  // fixed text as typed, an external part as it was filled
    }
  }
  setComposedText(e, symbology);
  return worst;
}

bool renewPartDates(CText& e, const Clock& clock, int32_t symbology) {
  bool changed = false;
  for (int i = 0; i < 3; ++i) {
    const auto k = static_cast<size_t>(i);
    if (e.partKindOf(k) != PartKind::Date) continue;
    const std::string before = e.partText[k].str();
    formatPartDate(e, i, clock);
    changed = changed || e.partText[k].str() != before;
  }
  if (!changed) return false;
  for (size_t k = 0; k < 3; ++k)
    if (e.partKindOf(k) == PartKind::Empty) e.partText[k] = "";
  setComposedText(e, symbology);
  return true;
}

int64_t externalPartSource(const CText& caption, std::size_t part, const ElementList& list) {
  if (part >= CText::kPartCount || caption.partKindOf(part) != PartKind::External) return -1;
  const CaptionPart p = caption.part(part);
  if (p.source().empty()) return -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CText& e = *list[i];
    if (e.is(ElementKind::External) && e.filePath == p.source() && (p.column() == 0 || e.column() == p.column()))
      return static_cast<int64_t>(i);
  }
  return -1;
}

bool fillExternalParts(CText& caption, const ElementList& list) {
  bool all = true;
  for (std::size_t p = 0; p < 3; ++p) {
    if (caption.partKindOf(p) != PartKind::External) continue;
    const int64_t at = externalPartSource(caption, p, list);
    if (at < 0) {
      caption.partText[p] = "";
      all = false;
      continue;
    }
    caption.partText[p] = barcodeDataFromCaption(*list[static_cast<std::size_t>(at)]);
  }
  return all;
}

std::string barcodeDataFromCaption(const CText& caption) {
  std::string s = caption.text.str();
  if (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string externalDataText(const CText& e, const std::vector<std::string>& row) {
  const int64_t column = e.column();
  std::string cell = column >= 1 && column <= static_cast<int64_t>(row.size()) ? row[static_cast<size_t>(column - 1)] : "";
  return cell + " ";
}

void applyExternalRow(CText& e, const std::vector<std::string>& row, Ui& ui) {
  e.text = externalDataText(e, row);
  renderText(e, e.rect.left, e.rect.top, ui);
  e.applyStoredStretch();
}

void initMeasureText(CText& e, int32_t length, std::string_view unit, int32_t x, int32_t y, Ui& ui) {
  e.valueLength() = length;
  e.measureText = std::string(static_cast<size_t>(std::clamp<int32_t>(length, 0, CText::kMeasureCapacity - 1)), ' ');
  e.measureUnit = std::string(unit) + " ";
  e.fillMeasureText();
  renderText(e, x, y, ui);
}

}  // namespace mq
