#pragma once
// The preview areas of the picture and barcode dialogs: a picture stretched to fill the area and
// laid over it by AND, so black stays black and white lets the background through.
#include <cstdint>

#include "platform/Raster.h"

namespace mq {

// `picture` stretched into a white w x h surface (enlarging repeats pixels, shrinking keeps black).
ColorBitmap stretchedPreview(const ColorBitmap& picture, int32_t w, int32_t h);
// `picture` in a white w x h surface at its own proportions, centred: enlarged a whole number of
// times (every module the same size) when it is smaller, shrunk evenly when it is larger. The
// 2D codes are shown so, square as they print.
ColorBitmap fittedPreview(const ColorBitmap& picture, int32_t w, int32_t h);

// Preview areas, in dialog pixels.
inline constexpr int32_t kPicturePreviewWidth = 224, kPicturePreviewHeight = 234;
inline constexpr int32_t kBarcodePreviewWidth = 310, kBarcodePreviewHeight = 94;

}  // namespace mq
