#include "render/Renderer.h"

#include "render/Barvel.h"
#include "render/Compose.h"
#include "render/Text.h"
#include "render/ZintSymbol.h"

namespace mq {

void Renderer::renderText(CText& e, int32_t x, int32_t y) { mq::renderText(e, x, y, ui_); }
void Renderer::renderPicture(CText& e, int32_t x, int32_t y) { mq::renderPicture(e, x, y, ui_); }
void Renderer::renderBarcode(CText& e, int32_t x, int32_t y) {
  lastBarcode_ = isZintSymbology(e.barcodeSymbology) ? renderZintBarcode(e, x, y, &grid_, ui_)
                                                     : mq::renderBarcode(e, x, y, barvel_, scratch_, ui_, &grid_);
}

bool Renderer::barcodeDrawn(std::string* why) const {
  if (!lastBarcode_.drawn() && why) *why = lastBarcode_.reason;
  return lastBarcode_.drawn();
}

void Renderer::layoutFor(const PrintOptions& options, double ppiX, double ppiY) {
  setDotRows(dotRowGrid(options, LabelGeometry{ppiX, ppiY}));
}

bool Renderer::barcodesAvailable() const { return barvel_ && barvel_->available(); }

std::optional<std::string> Renderer::barcodeRefusal(const CText& e) {
  const bool zint = isZintSymbology(e.barcodeSymbology);
  if (!zint && !barcodesAvailable()) return std::nullopt;
  CText trial(e);
  const BarcodeOutcome o = zint ? renderZintBarcode(trial, e.rect.left, e.rect.top, &grid_, ui_)
                                : mq::renderBarcode(trial, e.rect.left, e.rect.top, barvel_, scratch_, ui_, &grid_);
  if (o.drawn()) return std::nullopt;
  return o.reason;
}

}  // namespace mq
