#include "editor/FontTable.h"

#include "platform/Gbk.h"

namespace mq {

void FontTable::enumerate() {
  std::vector<LogFont> fonts;
  for (const auto& family : installedFontFamilies()) {
    auto face = utf8ToGbk(family);
    if (!face || face->empty() || face->size() > 31) continue;
    LogFont lf;
    lf.height = -16;
    lf.weight = 400;
    lf.charSet = kGb2312Charset;
    lf.faceName = *face;
    fonts.push_back(std::move(lf));
  }
  assign(fonts);
}

void FontTable::assign(const std::vector<LogFont>& fonts) {
  entries_.assign(fonts.begin(), fonts.begin() + static_cast<std::ptrdiff_t>(std::min(fonts.size(), kMaxEntries)));
}

std::optional<LogFont> FontTable::find(const std::string& faceName) const {
  for (const auto& e : entries_)
    if (e.faceName == faceName) return e;
  return std::nullopt;
}

}  // namespace mq
