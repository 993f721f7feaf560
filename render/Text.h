#pragma once
// The text rasteriser: an element's text, in its font and rotation, as a monochrome raster.
#include <cstdint>

namespace mq {

class CText;
class Ui;

// Measures, sizes, clears and draws the element's text (lines split at CR LF) with the top-left
// of its raster at (x, y); sets rect and naturalRect.
void renderText(CText& e, int32_t x, int32_t y, Ui& ui);

// Draws the element's current text as one line into a new raster of naturalRect's size; the
// rectangles stay. Used by the date and counter updates, whose texts keep their size.
void redrawText(CText& e, Ui& ui);

// Rasters above this many pixels (16 M, the limit pictures have too) are refused like a drawing
// surface that cannot be made: the largest label, eight heads by 1040 mm, is about 8 M pixels.
inline constexpr int64_t kMaxRasterPixels = int64_t{1} << 24;

}  // namespace mq
