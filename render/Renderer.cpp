#include "render/Renderer.h"

#include "render/Text.h"

namespace mq {
namespace {

// Until pictures and barcodes are drawn, their elements keep an empty raster placed at (x, y) with
// the size they were stored with, so the stored stretch still applies to the right size.
void keepStoredSize(CText& e, int32_t x, int32_t y) {
  const int32_t w = e.naturalRect.width(), h = e.naturalRect.height();
  e.naturalRect = {x, y, x + w, y + h};
  e.rect = e.naturalRect;
}

}  // namespace

void Renderer::renderText(CText& e, int32_t x, int32_t y) { mq::renderText(e, x, y, ui_); }
void Renderer::renderPicture(CText& e, int32_t x, int32_t y) { keepStoredSize(e, x, y); }
void Renderer::renderBarcode(CText& e, int32_t x, int32_t y) { keepStoredSize(e, x, y); }

}  // namespace mq
