#include "editor/ResolutionChange.h"

#include <cmath>
#include <cstdio>

#include "platform/Gbk.h"
#include "platform/UiText.h"
#include "render/Compose.h"
#include "render/LabelBounds.h"
#include "render/ZintSymbol.h"

namespace mq {
namespace {

std::string ppiText(double v) { return std::to_string(std::lround(v)); }

int32_t scaled(int32_t v, double k) { return static_cast<int32_t>(std::lround(v * k)); }

// Linear codes keep their bars' height on the print: it is pixels of the band.
bool barsHaveHeight(const CText& e) {
  return !isZintSymbology(e.barcodeSymbology) || e.barcodeSymbology == kSymbologyGs1_128;
}

}  // namespace

std::string resolutionChangeText(const CMarquillDoc& doc, double from, double to) {
  const double k = to / from;
  char factor[32];
  std::snprintf(factor, sizeof factor, "%.2f", k);
  auto said = [](const std::string& pattern, std::initializer_list<std::string_view> args) {
    return utf8ToGbkLossy(withArgs(pattern, args));
  };
  const std::string was = ppiText(from), now = ppiText(to);
  std::string out = said(uiText("ResolutionChange", "这个标签是按%1像素每英寸做的，现在是%2像素每英寸。换算成%2像素每英寸会："), {was, now});
  out += "\n" + said(uiText("ResolutionChange", "·每个元素在标签上的位置和大小乘以%1，喷印出来的位置和大小不变；"), {factor});
  bool codes = false;
  for (std::size_t i = 0; i < doc.printList.size(); ++i) {
    const CText& e = *doc.printList[i];
    const std::string n = std::to_string(i + 1);
    if (e.isText() && e.logFont.height != 0) {
      const int32_t h = std::abs(e.logFont.height), m = std::abs(scaled(e.logFont.height, k));
      if (h != m)
        out += "\n" + said(uiText("ResolutionChange", "·第%1个元素（%2）的字号从%3像素变成%4像素；"),
                           {n, gbkToUtf8Lossy(elementKindName(e.kind)), std::to_string(h), std::to_string(m)});
    } else if (e.is(ElementKind::Barcode)) {
      codes = true;
      if (barsHaveHeight(e) && e.barcodeHeight > 0)
        out += "\n" + said(uiText("ResolutionChange", "·第%1个元素（条码）的条高从%2像素变成%3像素；"),
                           {n, std::to_string(e.barcodeHeight), std::to_string(scaled(e.barcodeHeight, k))});
    }
  }
  if (codes) out += "\n" + said(uiText("ResolutionChange", "·条码的模块仍是原来的整点数，条码照样能读；"), {});
  out += "\n" + said(uiText("ResolutionChange", "换算后标签记下%1像素每英寸，撤销可以换回。"), {now});
  return out;
}

void convertResolution(CMarquillDoc& doc, double from, double to) {
  const double k = to / from;
  const LabelGeometry was{from, from}, now{to, to};
  ElementRenderer& r = doc.renderer();
  // Codes are drawn for the dot rows of the new scale.
  doc.ppi = to;
  r.layoutFor(doc.options, to, to);
  for (auto& p : doc.printList) {
    CText& e = *p;
    if (!e.hasKnownKind()) continue;
    // Its place keeps its distance from the label's corner, in millimetres.
    const int32_t x = now.marginX() + scaled(e.rect.left - was.marginX(), k);
    const int32_t y = now.marginY() + scaled(e.rect.top - was.marginY(), k);
    if (e.isText()) {
      if (e.logFont.height != 0) e.logFont.height = scaled(e.logFont.height, k);
      e.recreateFont();
      if (e.is(ElementKind::Measure)) e.fillMeasureText();
      r.renderText(e, x, y);
    } else if (e.is(ElementKind::Picture)) {
      // The picture's own pixels stay; its stretch takes the new scale.
      e.scaleX *= k;
      e.scaleY *= k;
      r.renderPicture(e, x, y);
    } else if (e.is(ElementKind::Barcode)) {
      if (barsHaveHeight(e) && e.barcodeHeight > 0) e.barcodeHeight = std::max(1, scaled(e.barcodeHeight, k));
      r.renderBarcode(e, x, y);
    }
    e.applyStoredStretch();
  }
  doc.displayList.clear();
  for (const auto& p : doc.printList) doc.displayList.push_back(CText::clone(*p, r));
  char text[32];
  std::snprintf(text, sizeof text, "%g", to);
  doc.extras["ppi"] = text;
  doc.changed = 1;
}

std::string unknownResolutionQuestion(double now) {
  return utf8ToGbkLossy(withArgs(
      uiText("ResolutionChange",
             "这个标签是在程序记下分辨率之前保存的，不知道它是按多少像素每英寸做的。它是按现在的%1像素每英寸做的吗？\n"
             "选“是”，标签记下%1像素每英寸（保存后不再问），以后在别的分辨率下会拒绝喷印；"
             "选“不知道”，它照旧在任何分辨率下都按现在的排法喷印。"),
      {ppiText(now)}));
}

}  // namespace mq
