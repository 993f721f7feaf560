#pragma once
// Canvas arithmetic: millimetres to screen pixels, the editing area's corner, and the two
// rectangles every element has (displayed at the current zoom, reference at zoom 2).
#include <cstdint>

#include "model/CMarquillDoc.h"  // the label area: kDeskMarginMm, kBandMmPerHead
#include "platform/Raster.h"
#include "render/Resolution.h"  // kResolutions: the ones the canvas offers

namespace mq {

inline constexpr int32_t kReferenceZoom = 2;
inline constexpr double kHeadBandMm = kBandMmPerHead / kReferenceZoom;  // one head's band on screen at zoom 1

// The screen's logical resolution as the canvas uses it: kx, ky pixels per millimetre.
struct CanvasScale {
  double kx = 96.0 / 25.4, ky = 96.0 / 25.4;

  static CanvasScale fromDpi(double dpiX, double dpiY) { return {dpiX * (1 / 25.4), dpiY * (1 / 25.4)}; }
  int32_t px(double mm) const { return static_cast<int32_t>(kx * mm); }
  int32_t py(double mm) const { return static_cast<int32_t>(ky * mm); }
  // The editing area's top-left corner on the canvas.
  int32_t ox() const { return px(kDeskMarginMm); }
  int32_t oy() const { return py(kDeskMarginMm); }
  double dpiY() const { return ky * 25.4; }
};

// Displayed rectangle from the reference one, for zoom z (sizes are kept positive).
Rect displayedFromReference(const Rect& ref, int32_t z, const CanvasScale& s);
// Reference rectangle from the displayed one.
Rect referenceFromDisplayed(const Rect& shown, int32_t z, const CanvasScale& s);

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int32_t mulDiv(int32_t a, int32_t b, int32_t c);

// |size| / |natural|: the stretch of a rectangle over its raster; 1 for a raster of no size.
double stretchFactor(int32_t size, int32_t natural);

Rect grown(const Rect& r, int32_t by);
Rect united(const Rect& a, const Rect& b);  // an empty side is ignored
bool intersects(const Rect& a, const Rect& b);
Rect intersected(const Rect& a, const Rect& b);
inline bool isEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace mq
