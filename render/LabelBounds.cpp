#include "render/LabelBounds.h"

#include <algorithm>

#include "platform/Gbk.h"

namespace mq {

Rect labelArea(const PrintOptions& options, const LabelGeometry& g) {
  const int32_t heads = std::clamp(options.headCount, 1, kMaxHeads);
  const int32_t left = g.marginX(), top = g.marginY();
  return {left, top, left + g.labelPx(std::clamp(options.editWidthMm, 0, kMaxEditWidthMm)), top + g.bandPx(heads)};
}

std::vector<OutsideElement> elementsOutside(const std::vector<std::unique_ptr<CText>>& list, const Rect& area) {
  std::vector<OutsideElement> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CText& e = *list[i];
    if (e.kind < kKindText || e.kind > kKindMeasure) continue;
    const Rect& r = e.rect;
    if (r.right <= r.left || r.bottom <= r.top) continue;
    const bool inside = r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
    if (inside) continue;
    const bool crosses = r.left < area.right && r.right > area.left && r.top < area.bottom && r.bottom > area.top;
    out.push_back({i, !crosses});
  }
  return out;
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
    const std::string text = e.kind == kKindPicture ? std::string() : shortText(e.text.str(), 12);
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
