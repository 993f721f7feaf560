#include "model/CText.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "model/Archive.h"
#include "platform/Gbk.h"

namespace mq {
namespace {

const std::array<std::string, 12>& defaultMonthNames() {
  static const std::array<std::string, 12> names = {
      gbk("一"), gbk("二"), gbk("三"), gbk("四"), gbk("五"), gbk("六"),
      gbk("七"), gbk("八"), gbk("九"), gbk("十"), gbk("十一"), gbk("十二")};
  return names;
}

// Reading and writing walk the record through one function, so the two orders cannot drift apart.
struct Out {
  ArchiveWriter& ar;
  void num(const int32_t& v) { ar.i32(v); }
  void num(const double& v) { ar.f64(v); }
  void byte(const uint8_t& v) { ar.u8(v); }
  void str(const std::string& s) { ar.str(s); }
  template <std::size_t N>
  void str(const FixedString<N>& s) { ar.str(s.str()); }
  void rect(const Rect& r) { num(r.left), num(r.top), num(r.right), num(r.bottom); }
  void nums(const std::array<int32_t, 3>& a) { for (auto& v : a) num(v); }
};

struct In {
  ArchiveReader& ar;
  void num(int32_t& v) { v = ar.i32(); }
  void num(double& v) { v = ar.f64(); }
  void byte(uint8_t& v) { v = ar.u8(); }
  void str(std::string& s) { s = ar.str(); }
  template <std::size_t N>
  void str(FixedString<N>& s) { s = ar.str(); }  // cut at N - 1 bytes, as the buffer holds
  void rect(Rect& r) { num(r.left), num(r.top), num(r.right), num(r.bottom); }
  void nums(std::array<int32_t, 3>& a) { for (auto& v : a) num(v); }
};

template <class E, class IO>
void walkRecord(E& e, IO& io) {
  io.str(e.text);
  io.num(e.scaleX);
  io.num(e.scaleY);
  io.rect(e.rect);
  io.rect(e.naturalRect);
  io.num(e.rotation);
  io.num(e.mirror);
  io.num(e.locked);
  auto& lf = e.logFont;
  io.num(lf.height);
  io.num(lf.width);
  io.num(lf.escapement);
  io.num(lf.orientation);
  io.num(lf.weight);
  io.byte(lf.italic);
  io.byte(lf.underline);
  io.byte(lf.strikeOut);
  io.byte(lf.charSet);
  io.byte(lf.outPrecision);
  io.byte(lf.clipPrecision);
  io.byte(lf.quality);
  io.byte(lf.pitchAndFamily);
  if constexpr (std::is_same_v<IO, In>) {
    FixedString<CText::kFaceCapacity> face;
    io.str(face);
    lf.faceName = face.str();
  } else {
    io.str(FixedString<CText::kFaceCapacity>(lf.faceName));
  }
  io.num(e.kind);
  io.num(e.dateFormat);
  io.num(e.counterDigits);
  io.num(e.counterValue);
  io.str(e.counterSuffix);
  io.num(e.counterMax);
  io.num(e.counterMin);
  io.num(e.counterRepeat);
  io.num(e.counterRepeatCount);
  io.num(e.counterStep);
  io.num(e.counterLoop);
  io.str(e.filePath);
  io.num(e.yearOffset);
  io.num(e.monthOffset);
  io.num(e.weekOffset);  // the week offset sits between month and day
  io.num(e.dayOffset);
  io.num(e.barcodeHeight);
  io.num(e.barcodeSymbology);
  for (int i = 0; i < 3; ++i) {
    io.num(e.partKind[i]);
    io.str(e.partText[i]);
  }
  io.nums(e.partDigits);
  io.nums(e.partValue);
  for (auto& s : e.partSuffix) io.str(s);
  io.nums(e.partMax);
  io.nums(e.partMin);
  io.nums(e.partRepeat);
  io.nums(e.partRepeatCount);
  io.nums(e.partStep);
  io.nums(e.partLoop);
  io.nums(e.partDateFormat);
  io.nums(e.partYearOffset);
  io.nums(e.partMonthOffset);
  io.nums(e.partDayOffset);
  io.nums(e.partWeekOffset);
  io.num(e.frameWidth);
  // Counters keep their direction in the slot no other use of a counter takes.
  if constexpr (std::is_const_v<E>) {
    // A value read from a file that says the same direction is written back as it was.
    const bool down = e.counterDown != 0;
    const int32_t reserved = e.kind != kKindCounter || down == (e.reserved != 0) ? e.reserved : (down ? 1 : 0);
    io.num(reserved);
  } else {
    io.num(e.reserved);
    if (e.kind == kKindCounter) e.counterDown = e.reserved != 0 ? 1 : 0;
  }
  io.nums(e.partDown);
  io.num(e.measurePort);
  io.str(e.measureUnit);
  io.str(e.measureText);
}

}  // namespace

CText::CText() : monthNames(defaultMonthNames()) {}

void CText::write(ArchiveWriter& ar) const {
  Out out{ar};
  walkRecord(*this, out);
}

void CText::read(ArchiveReader& ar) {
  In in{ar};
  walkRecord(*this, in);
}

bool CText::sameRecord(const CText& o) const {
  ArchiveWriter a, b;
  write(a);
  o.write(b);
  return a.bytes() == b.bytes();
}

namespace {

// A counter's fields and a caption part's, in CounterState's order, so one assignment reads or
// writes either.
template <class S>
auto stateFields(S& s) { return std::tie(s.value, s.step, s.min, s.max, s.repeat, s.repeatCount, s.loop, s.down); }

template <class E>
auto counterFields(E& e) {
  return std::tie(e.counterValue, e.counterStep, e.counterMin, e.counterMax, e.counterRepeat, e.counterRepeatCount,
                  e.counterLoop, e.counterDown);
}

template <class E>
auto partCounterFields(E& e, std::size_t i) {
  return std::tie(e.partValue[i], e.partStep[i], e.partMin[i], e.partMax[i], e.partRepeat[i], e.partRepeatCount[i],
                  e.partLoop[i], e.partDown[i]);
}

template <class E>
auto partDateFields(E& e, std::size_t i) {
  return std::tie(e.partDateFormat[i], e.partYearOffset[i], e.partMonthOffset[i], e.partDayOffset[i], e.partWeekOffset[i]);
}

template <class P>
auto dateFields(P& p) { return std::tie(p.format, p.yearOffset, p.monthOffset, p.dayOffset, p.weekOffset); }

}  // namespace

CounterState CText::counterState() const {
  CounterState s;
  stateFields(s) = counterFields(*this);
  return s;
}

void CText::setCounterState(const CounterState& s) {
  counterFields(*this) = stateFields(s);
}

void CText::setDateParams(const DateParams& p) {
  std::tie(dateFormat, yearOffset, monthOffset, dayOffset, weekOffset) = dateFields(p);
}

bool CText::hasPart(PartKind k) const {
  return std::find(partKind.begin(), partKind.end(), static_cast<int32_t>(k)) != partKind.end();
}

CounterState CText::partCounter(std::size_t i) const {
  CounterState s;
  stateFields(s) = partCounterFields(*this, i);
  return s;
}

void CText::setPartCounter(std::size_t i, const CounterState& s) {
  partCounterFields(*this, i) = stateFields(s);
}

DateParams CText::partDate(std::size_t i) const {
  DateParams p;
  dateFields(p) = partDateFields(*this, i);
  return p;
}

CaptionPart CText::part(std::size_t i) const {
  return {partKindOf(i), partText[i].str(), partDigits[i], partSuffix[i], partCounter(i), partDate(i)};
}

void CText::setPart(std::size_t i, const CaptionPart& p) {
  setPartKind(i, p.kind);
  partText[i] = p.text;
  partDigits[i] = p.digits;
  partSuffix[i] = p.suffix;
  setPartCounter(i, p.counter);
  partDateFields(*this, i) = dateFields(p.date);
}

void CText::createFontAsStored() { font = Font::create(logFont); }

void CText::recreateFont() {
  logFont.escapement = rotation;
  font = Font::create(logFont);
}

std::unique_ptr<CText> CText::clone(const CText& source, ElementRenderer& renderer) {
  auto e = std::make_unique<CText>();
  // Copy the stored record and counterDown, not the raster.
  ArchiveWriter w;
  source.write(w);
  ArchiveReader r(w.bytes());
  e->read(r);
  e->counterDown = source.counterDown;
  e->recreateFont();
  const int32_t x = source.rect.left, y = source.rect.top;
  switch (e->elementKind()) {
    case ElementKind::Barcode: renderer.renderBarcode(*e, x, y); break;
    case ElementKind::Picture: renderer.renderPicture(*e, x, y); break;
    default:
      // Kinds the program does not know are kept but never drawn.
      if (e->isText()) renderer.renderText(*e, x, y);
      break;
  }
  e->rect = source.rect;
  e->naturalRect = source.naturalRect;
  return e;
}

int32_t stretchedLength(int32_t natural, double scale) {
  const double v = static_cast<double>(natural) * scale;
  if (std::isnan(v)) return natural;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  // A factor stored as size / natural gives the size back a hair below it (106 / 71 x 71 is
  // 105.999...): that is the size, not one pixel less.
  const double nearest = std::round(v);
  if (std::abs(v - nearest) < 1e-6) return static_cast<int32_t>(nearest);
  return static_cast<int32_t>(v);
}

namespace {
// near + stretchedLength(far - near, scale), saturated: a scale read from a file may be anything,
// and a conversion out of range must not be undefined.
int32_t stretchEdge(int32_t nearEdge, int32_t farEdge, double scale) {
  const int64_t length = int64_t{farEdge} - nearEdge;
  if (std::isnan(scale)) return farEdge;
  const double v = static_cast<double>(length) * scale;
  if (v >= 4294967296.0) return INT32_MAX;
  if (v <= -4294967296.0) return INT32_MIN;
  const int64_t edge = int64_t{nearEdge} + (length >= INT32_MIN && length <= INT32_MAX
                                                ? stretchedLength(static_cast<int32_t>(length), scale)
                                                : static_cast<int64_t>(v));
  return static_cast<int32_t>(std::clamp<int64_t>(edge, INT32_MIN, INT32_MAX));
}
}  // namespace

void CText::applyStoredStretch() {
  if (raster.drawnToSize) {
    rect.right = clampToInt32(int64_t{rect.left} + raster.width());
    rect.bottom = clampToInt32(int64_t{rect.top} + raster.height());
    return;
  }
  rect.right = stretchEdge(rect.left, rect.right, scaleX);
  rect.bottom = stretchEdge(rect.top, rect.bottom, scaleY);
}

}  // namespace mq
