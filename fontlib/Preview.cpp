#include "fontlib/Preview.h"

#include <algorithm>

namespace mq {
namespace {
constexpr int kColumns = 10;
}

int previewScale(const GlyphLibrary& lib, int sizeIndex, int scale) {
  if (scale >= 1) return scale;
  const int32_t h = lib.layout().slot(sizeIndex).height;
  return std::max(1, (48 + h - 1) / h);
}

Rect previewCell(const GlyphLibrary& lib, int sizeIndex, int record, int scale) {
  GlyphSlot slot = lib.layout().slot(sizeIndex);
  scale = previewScale(lib, sizeIndex, scale);
  const int32_t w = slot.width * scale, h = slot.height * scale;
  const int32_t x = 1 + (record % kColumns) * (w + 1), y = 1 + (record / kColumns) * (h + 1);
  return {x, y, x + w, y + h};
}

ColorBitmap previewSheet(const GlyphLibrary& lib, int sizeIndex, int records, int scale) {
  GlyphSlot slot = lib.layout().slot(sizeIndex);
  if (records < 0) records = lib.layout().usedRecords;
  records = std::clamp(records, 0, kLibraryRecords);
  scale = previewScale(lib, sizeIndex, scale);
  const int rows = std::max(1, (records + kColumns - 1) / kColumns);
  const int columns = std::min(std::max(records, 1), kColumns);
  ColorBitmap sheet(1 + columns * (slot.width * scale + 1), 1 + rows * (slot.height * scale + 1), kPreviewFrame);
  for (int r = 0; r < records; ++r) {
    Rect cell = previewCell(lib, sizeIndex, r, scale);
    MonoBitmap glyph = unpackGlyph(lib.glyph(r, sizeIndex), slot.width, slot.height);
    for (int32_t y = 0; y < cell.height(); ++y)
      for (int32_t x = 0; x < cell.width(); ++x)
        sheet.set(cell.left + x, cell.top + y, monoToColor(glyph.at(x / scale, y / scale)));
  }
  return sheet;
}

}  // namespace mq
