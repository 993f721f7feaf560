#include "render/LabelBounds.h"

#include <algorithm>
#include <cmath>

#include "platform/Gbk.h"
#include "render/ZintSymbol.h"

namespace mq {

Rect labelArea(const PrintOptions& options, const LabelGeometry& g) {
  const int32_t heads = options.heads();
  const int32_t left = g.marginX(), top = g.marginY();
  return {left, top, left + g.labelPx(std::clamp(options.editWidthMm, 0, kMaxEditWidthMm)), top + g.bandPx(heads)};
}

std::vector<OutsideElement> elementsOutside(const std::vector<std::unique_ptr<CText>>& list, const Rect& area) {
  std::vector<OutsideElement> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CText& e = *list[i];
    if (!e.hasKnownKind()) continue;
    const Rect& r = e.rect;
    if (r.right <= r.left || r.bottom <= r.top) continue;
    const bool inside = r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
    if (inside) continue;
    const bool crosses = r.left < area.right && r.right > area.left && r.top < area.bottom && r.bottom > area.top;
    out.push_back({i, !crosses});
  }
  return out;
}

int32_t quietZoneModules(int32_t symbology) {
  switch (symbology) {
    case kSymbologyDataMatrix:
    case kSymbologyGs1DataMatrix: return 1;
    case kSymbologyQrCode:
    case kSymbologyGs1QrCode: return 4;
    case kSymbologyPdf417: return 2;
    default: return 10;
  }
}

namespace {
bool linearCode(int32_t symbology) { return !isZintSymbology(symbology) || symbology == kSymbologyGs1_128; }
}  // namespace

std::string codeFitProblem(const CText& e, const DotRowGrid& grid) {
  if (!e.is(ElementKind::Barcode) || e.raster.module <= 0 || !grid.valid()) return {};
  const int64_t module = e.raster.module, q = quietZoneModules(e.barcodeSymbology) * module;
  const bool turned = e.turnedSideways();
  const bool linear = linearCode(e.barcodeSymbology);
  const int64_t qRows = !linear || turned ? q : 0, qColumns = !linear || !turned ? q : 0;
  // The dot rows and label-area columns the code takes on the print.
  const int64_t s0 = int64_t{e.rect.top} - grid.top;
  const int64_t first = grid.firstRowAt(s0);
  int64_t end = 0;
  if (e.raster.hasPrintDots()) {
    end = first + e.raster.printDots.height();
  } else {
    const int64_t lastRow = int64_t{e.rect.bottom} - 1 - grid.top;
    end = std::max(first + 1, (lastRow >= 0 ? lastRow * grid.dotRows / grid.sourceRows : -1) + 1);
  }
  const int64_t left = int64_t{e.rect.left} - grid.left;
  const int64_t right = left + (e.raster.hasPrintDots() ? e.raster.printDots.width() : e.rect.width());
  const int64_t band = first >= 0 ? std::min<int64_t>(first / 128, grid.dotRows / 128 - 1) : 0;
  const int64_t bandTop = 128 * band, bandEnd = std::min<int64_t>(bandTop + 128, grid.dotRows);
  std::vector<std::string> faults;
  if (first - qRows < bandTop) faults.push_back(gbk("上边差") + std::to_string(bandTop - (first - qRows)) + gbk("点"));
  if (end + qRows > bandEnd) {
    if (end <= bandEnd || bandEnd == grid.dotRows)
      faults.push_back(gbk("下边差") + std::to_string(end + qRows - bandEnd) + gbk("点"));
    else
      faults.push_back(gbk("跨过第") + std::to_string(band + 1) + gbk("和第") + std::to_string(band + 2) +
                       gbk("个喷头的交界"));
  }
  if (left - qColumns < 0) faults.push_back(gbk("左边差") + std::to_string(qColumns - left) + gbk("列"));
  if (grid.columns > 0 && right + qColumns > grid.columns)
    faults.push_back(gbk("右边差") + std::to_string(right + qColumns - grid.columns) + gbk("列"));
  if (faults.empty()) return {};
  std::string out = gbk("条码连同空白区（") + (linear ? gbk("条前条后各") : gbk("四周各")) +
                    std::to_string(quietZoneModules(e.barcodeSymbology)) + gbk("个模块）放不进喷头的喷印带和编辑区：");
  for (std::size_t i = 0; i < faults.size(); ++i) out += (i ? gbk("，") : std::string()) + faults[i];
  return out;
}

std::vector<CodeProblem> codesNotFitting(const std::vector<std::unique_ptr<CText>>& list, const DotRowGrid& grid) {
  std::vector<CodeProblem> out;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (std::string why = codeFitProblem(*list[i], grid); !why.empty()) out.push_back({i, std::move(why)});
  return out;
}

std::string codeOverlapWarning(const std::vector<std::unique_ptr<CText>>& list) {
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CText& code = *list[i];
    if (!code.is(ElementKind::Barcode) || code.raster.module <= 0) continue;
    for (std::size_t j = 0; j < list.size(); ++j) {
      const CText& other = *list[j];
      if (j == i || !other.hasKnownKind() || other.rect.width() <= 0 ||
          other.rect.height() <= 0 || !overlap(code.rect, other.rect))
        continue;
      // Two codes are named once.
      if (other.is(ElementKind::Barcode) && j < i) continue;
      if (!out.empty()) out += gbk("；");
      out += gbk("第") + std::to_string(i + 1) + gbk("个元素（条码）与第") + std::to_string(j + 1) + gbk("个元素（") +
             elementKindName(other.kind) + gbk("）重叠");
    }
  }
  return out;
}

std::string labelWarning(const std::vector<std::unique_ptr<CText>>& list, const PrintOptions& options,
                         const LabelGeometry& geometry) {
  std::string out = outsideWarning(list, elementsOutside(list, labelArea(options, geometry)));
  auto add = [&](const std::string& part) {
    if (part.empty()) return;
    if (!out.empty()) out += gbk("；");
    out += part;
  };
  for (const CodeProblem& p : codesNotFitting(list, dotRowGrid(options, geometry)))
    add(gbk("第") + std::to_string(p.index + 1) + gbk("个元素（条码）：") + p.reason);
  add(codeOverlapWarning(list));
  return out;
}

std::string resolutionRefusal(double madeAt, double now) {
  const auto ppi = [](double v) { return std::to_string(std::lround(v)); };
  return gbk("这个标签是按") + ppi(madeAt) + gbk("像素每英寸做的，现在按") + ppi(now) +
         gbk("像素每英寸喷印，元素会错位、条码会读不出：请把分辨率设回") + ppi(madeAt) + gbk("像素每英寸再喷印");
}

std::string elementKindName(int32_t kind) {
  static const char* const names[] = {"", "固定文本", "日期时间", "计数器", "图形图片", "外部数据", "条码", "条码文字", "测量"};
  if (kind < kKindText || kind > kKindMeasure) return gbk("元素");
  return gbk(names[kind]);
}

namespace {

// The first `chars` characters of a GBK text on one line, without its trailing spaces.
std::string shortText(const std::string& text, std::size_t chars) {
  std::string out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size() && n < chars; ++n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t len = c >= 0x81 && i + 1 < text.size() ? 2 : 1;
    if (c == '\r' || c == '\n') out += ' ';
    else out.append(text, i, len);
    i += len;
    if (n + 1 == chars && i < text.size()) out += "...";
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string describeElements(const std::vector<std::unique_ptr<CText>>& list, const std::vector<OutsideElement>& which,
                             std::size_t most) {
  std::string out;
  std::size_t shown = 0;
  for (const OutsideElement& o : which) {
    if (o.index >= list.size()) continue;
    if (shown == most) {
      out += gbk("等 ") + std::to_string(which.size()) + gbk(" 个");
      break;
    }
    const CText& e = *list[o.index];
    if (shown > 0) out += gbk("、");
    out += elementKindName(e.kind);
    const std::string text = e.is(ElementKind::Picture) ? std::string() : shortText(e.text.str(), 12);
    if (!text.empty()) out += gbk("“") + text + gbk("”");
    ++shown;
  }
  return out;
}

std::string outsideWarning(const std::vector<std::unique_ptr<CText>>& list, const std::vector<OutsideElement>& which) {
  if (which.empty()) return {};
  return gbk("有 ") + std::to_string(which.size()) + gbk(" 个元素超出喷印区域，超出的部分不会喷印：") +
         describeElements(list, which);
}

}  // namespace mq
