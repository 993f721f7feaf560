#include "print/PrintData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Gbk.h"
#include "platform/Ui.h"

namespace mq {

DotBuffer::DotBuffer() : dots_(new uint8_t[static_cast<std::size_t>(kRows) * kColumns]()) {}

int32_t accelFactorOf(const PrintOptions& options) { return std::clamp(options.accelPercent / 100 + 1, 1, 10); }

namespace {

int32_t columnsFor(int32_t editWidthMm, int32_t factor, const LabelGeometry& g) {
  return LabelGeometry::saturate(g.pxPerMmX() * factor * editWidthMm * 2);
}

bool fitsRow(int32_t editWidthMm, int32_t factor, const LabelGeometry& g) {
  const int64_t captured = int64_t{g.labelPx(editWidthMm)} * factor;
  return captured <= DotBuffer::kColumns && columnsFor(editWidthMm, factor, g) <= DotBuffer::kColumns;
}

// The widest edit width in whole millimetres whose print fits a row (0 when none does).
int32_t widestFitting(int32_t factor, const LabelGeometry& g) {
  int32_t w = LabelGeometry::saturate(DotBuffer::kColumns / (g.pxPerMmX() * factor * 2)) + 1;
  while (w > 0 && !fitsRow(w, factor, g)) --w;
  return w;
}

std::string dpiText(double dpi) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", dpi);
  return b;
}

}  // namespace

int32_t ColumnCount(const PrintOptions& options, const LabelGeometry& g) {
  return columnsFor(options.editWidthMm, accelFactorOf(options), g);
}

std::optional<PrintGeometry> printGeometry(const PrintOptions& options, const LabelGeometry& g, std::string* message) {
  auto refuse = [&](std::string text) -> std::optional<PrintGeometry> {
    if (message) *message = std::move(text);
    return std::nullopt;
  };
  if (options.editWidthMm <= 0) return refuse(utf8ToGbkLossy(say(Msg::JobNothingToPrint)));
  if (options.headCount < 1 || options.headCount > kMaxHeads)
    return refuse(utf8ToGbkLossy(say(Msg::PrintHeadCount, options.headCount)));
  PrintGeometry p;
  p.heads = options.headCount;
  p.editWidthMm = options.editWidthMm;
  p.accelFactor = accelFactorOf(options);
  if (!fitsRow(p.editWidthMm, p.accelFactor, g)) {
    // A clipped label would be a wrong print: say how wide a label may be instead.
    return refuse(utf8ToGbkLossy(
        say(Msg::PrintTooWide, p.editWidthMm, dpiText(g.dpiX), p.accelFactor, widestFitting(p.accelFactor, g))));
  }
  p.labelPx = g.labelPx(p.editWidthMm);
  p.bandPx = g.bandPx(p.heads);
  p.capturedWidth = p.labelPx * p.accelFactor;
  p.columns = columnsFor(p.editWidthMm, p.accelFactor, g);
  return p;
}

bool limitPrintWidth(PrintOptions& options, Ui& ui) {
  if (options.autoUpdate && options.editWidthMm > 520) {
    options.editWidthMm = 520;
  } else if (options.editWidthMm > 1040) {
    options.editWidthMm = 1040;
  } else if (options.editWidthMm <= 0) {
    ui.show(msg(Msg::JobNothingToPrint), Msg::CaptionReminder, Severity::warning);
    return false;
  }
  return true;
}

void captureLabel(const ColorBitmap& area, const PrintGeometry& p, DotBuffer& dots) {
  // The stretch of the edit area onto the print grid follows stretchBlt's rule: when the rows
  // shrink, destination row y takes the source rows [a, b) with a = y sh / dh and
  // b = ceil((y + 1) sh / dh), combined by AND; otherwise row a alone. The columns are enlarged by
  // a whole factor, so each takes one source column.
  const int32_t sw = std::min(p.labelPx, area.width());
  const int32_t dh = p.rows(), f = p.accelFactor;
  const DotRowGrid grid{0, area.height(), dh};
  for (int32_t y = 0; y < dh; ++y) {
    const auto [a, b] = grid.span(y);
    uint8_t* out = dots.row(y);
    const uint32_t* first = area.row(static_cast<int32_t>(a));
    int32_t x = 0;
    for (int32_t sx = 0; sx < sw; ++sx) {
      uint32_t v = first[sx];
      for (int64_t r = a + 1; r < b; ++r) v &= area.row(static_cast<int32_t>(r))[sx];
      const uint8_t dot = isDot(v & 0xFFFFFF) ? 1 : 0;
      for (int32_t k = 0; k < f; ++k) out[x++] = dot;
    }
    // Columns the label does not reach (a narrower area, or columns past the captured width).
    const int32_t end = std::max(p.capturedWidth, p.columns);
    if (x < end) std::memset(out + x, 0, static_cast<std::size_t>(end - x));
  }
}

void PackHead(const DotBuffer& dots, uint8_t* out, int32_t band, int32_t columns, const HeadSetting& flags) {
  const int32_t base = band * DotBuffer::kBandRows;
  // The 128 rows in the order their bits are sent: group one (bytes 0..7), then group two.
  const uint8_t* rows[128];
  for (int32_t i = 0; i < 64; ++i) {
    if (flags.upsideDown) {
      rows[i] = dots.row(base + 63 - i);
      rows[64 + i] = dots.row(base + 127 - i);
    } else {
      rows[i] = dots.row(base + 64 + i);
      rows[64 + i] = dots.row(base + i);
    }
  }
  for (int32_t j = 0; j < columns; ++j) {
    const int32_t c = flags.mirror ? columns - 1 - j : j;
    uint8_t* o = out + 16 * static_cast<std::size_t>(j);
    for (int32_t byte = 0; byte < 16; ++byte) {
      const uint8_t* const* r = rows + 8 * byte;
      o[byte] = static_cast<uint8_t>((r[0][c] ? 0x80 : 0) | (r[1][c] ? 0x40 : 0) | (r[2][c] ? 0x20 : 0) |
                                     (r[3][c] ? 0x10 : 0) | (r[4][c] ? 0x08 : 0) | (r[5][c] ? 0x04 : 0) |
                                     (r[6][c] ? 0x02 : 0) | (r[7][c] ? 0x01 : 0));
    }
  }
}

int32_t bandOfMachine(const PrintOptions& options, int32_t heads, int32_t machine) {
  return options.reverseHeadOrder ? heads - 1 - machine : machine;
}

void PrintComposer::compose(const ElementList& list, const PrintOptions& options, const LabelGeometry& g,
                            const PrintGeometry& geometry, DotBuffer& dots, const std::vector<uint8_t>* leftOut) {
  composeEditArea(area_, list, options, g, leftOut, true);
  captureLabel(area_, geometry, dots);
  // Codes whose modules are whole dots go onto the dot rows their place falls on, unsqueezed.
  const int32_t columns = std::min(geometry.labelPx, area_.width()), f = geometry.accelFactor;
  const int64_t rows = geometry.rows();
  forEachCodeDot(list, leftOut, dotRowGrid(options, g), g.marginX(), [&](int64_t row, int64_t column) {
    if (row < 0 || row >= rows || column < 0 || column >= columns) return;
    uint8_t* out = dots.row(static_cast<int32_t>(row)) + column * f;
    for (int32_t k = 0; k < f; ++k) out[k] = 1;
  });
}

ColorBitmap previewImage(const ElementList& list, const PrintOptions& options, const LabelGeometry& g) {
  ColorBitmap area;
  composeEditArea(area, list, options, g, nullptr, true);
  const int32_t rows = DotBuffer::kBandRows * options.heads();
  ColorBitmap out(area.width(), rows, kColorWhite);
  stretchBlt(out, 0, 0, area.width(), rows, area, 0, 0, area.width(), area.height(), Rop::Copy);
  forEachCodeDot(list, nullptr, dotRowGrid(options, g), g.marginX(), [&](int64_t row, int64_t column) {
    if (row >= 0 && row < rows && column >= 0 && column < out.width())
      out.set(static_cast<int32_t>(column), static_cast<int32_t>(row), kColorBlack);
  });
  return out;
}

Rect previewPlacement(int32_t w, int32_t h, int32_t labelPx, int32_t bandPx) {
  if (w <= 0 || h <= 0 || labelPx <= 0 || bandPx <= 0) return {0, 0, 0, 0};
  // The label's own proportions at every size of the area: the full width when its height fits,
  // else the full height; centred either way.
  int64_t pw = w, ph = int64_t{w} * bandPx / labelPx;
  if (ph > h) {
    ph = h;
    pw = std::max<int64_t>(1, int64_t{h} * labelPx / bandPx);
  }
  ph = std::max<int64_t>(1, ph);
  const auto left = static_cast<int32_t>((w - pw) / 2), top = static_cast<int32_t>((h - ph) / 2);
  return {left, top, left + static_cast<int32_t>(pw), top + static_cast<int32_t>(ph)};
}

}  // namespace mq
