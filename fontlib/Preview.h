#pragma once
// A sheet of one glyph size of a library as the machine holds it, unpacked from the library's
// bytes: records in rows of ten, every dot a `scale` x `scale` square, cells framed in grey.
#include <cstdint>

#include "fontlib/FontLibrary.h"
#include "platform/Raster.h"

namespace mq {

inline constexpr uint32_t kPreviewFrame = 0xC0C0C0;

// The first `records` records (the library's used records when negative) at the size index.
// A scale below 1 picks one that makes a cell at least 48 pixels tall.
ColorBitmap previewSheet(const GlyphLibrary& lib, int sizeIndex, int records = -1, int scale = 0);

// Where the glyph of a record lies on the sheet (for windows that point at one).
Rect previewCell(const GlyphLibrary& lib, int sizeIndex, int record, int scale);
int previewScale(const GlyphLibrary& lib, int sizeIndex, int scale);

}  // namespace mq
