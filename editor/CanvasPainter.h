#pragma once
// What the canvas shows: the grey desk, the editing area with its shadow, the 2 mm grid, the red
// lines between head bands, and every element with its decoration (the outline and handles of
// the selection, the frame of a dragged element, the grab frame, the dashed frame of measure
// elements, the hatching of what lies outside the label area). The 22 mm margins stay put while
// the content scrolls under them.
#include <cstdint>

#include "platform/Raster.h"

namespace mq {

class Canvas;

namespace canvas_colors {
inline constexpr uint32_t kDesk = 0xCDCDCD;
inline constexpr uint32_t kShadow = 0x000000;
inline constexpr uint32_t kArea = 0xFFFFFF;
inline constexpr uint32_t kMinorGrid = 0x80FFFF;
inline constexpr uint32_t kMajorGrid = 0x7D7DCD;
inline constexpr uint32_t kSeparator = 0xFF0000;
inline constexpr uint32_t kDragFrame = 0x7DFF7D;
inline constexpr uint32_t kGrabFrame = 0x7D7D7D;
inline constexpr uint32_t kMeasureFrame = 0x7D7D7D;
inline constexpr uint32_t kHandle = 0xFF007D;
// The selection's outline: dashes of both, so it shows on white and on black.
inline constexpr uint32_t kOutlineDark = 0x000000;
inline constexpr uint32_t kOutlineLight = 0xFFFFFF;
// The hatching over the parts of elements that lie outside the label area and do not print.
inline constexpr uint32_t kOutside = 0xE02020;
}  // namespace canvas_colors

// Paints the part `client` of the window (client coordinates) into `target`, which must be of
// client's size: target pixel (0, 0) is client point (client.left, client.top).
void paintCanvas(ColorBitmap& target, const Rect& client, const Canvas& canvas);

}  // namespace mq
