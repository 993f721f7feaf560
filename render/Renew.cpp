#include "render/Renew.h"

#include "render/Date.h"
#include "render/Parts.h"

namespace mq {
namespace {

// Rendered again where it stands, keeping its stretch; a raster of the same size keeps the natural
// rectangle's corner as the document had it, as opening does.
void rerenderText(ElementRenderer& renderer, CText& e) {
  const Rect natural = e.naturalRect;
  renderer.renderText(e, e.rect.left, e.rect.top);
  if (e.naturalRect.width() == natural.width() && e.naturalRect.height() == natural.height()) e.naturalRect = natural;
  e.applyStoredStretch();
}

void rerenderBarcode(ElementRenderer& renderer, CText& e) {
  const Rect rect = e.rect, natural = e.naturalRect;
  renderer.renderBarcode(e, e.rect.left, e.rect.top);
  if (!renderer.barcodeDrawn()) {
    // Refused data: the barcode keeps what it showed, where it was (the print says why).
    e.rect = rect;
    e.naturalRect = natural;
    return;
  }
  if (e.naturalRect.width() == natural.width() && e.naturalRect.height() == natural.height()) e.naturalRect = natural;
  e.applyStoredStretch();
}

}  // namespace

std::vector<std::size_t> renewDates(ElementList& list, ElementRenderer& renderer, const Clock& clock, Ui& ui) {
  std::vector<std::size_t> renewed;
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    CText& r = *list[i];
    if (r.is(ElementKind::Date)) {
      if (renewDate(r, clock, ui)) renewed.push_back(i);
    } else if (r.is(ElementKind::Caption) &&
               renewPartDates(r, clock, i + 1 < n && list[i + 1]->is(ElementKind::Barcode) ? list[i + 1]->barcodeSymbology : -1)) {
      rerenderText(renderer, r);
      renewed.push_back(i);
      if (i + 1 < n && list[i + 1]->is(ElementKind::Barcode)) {
        CText& b = *list[i + 1];
        const std::string data = barcodeDataFromCaption(r);
        if (b.text.str() == data) continue;
        b.text = data;
        rerenderBarcode(renderer, b);
        renewed.push_back(++i);
      }
    }
  }
  return renewed;
}

}  // namespace mq
