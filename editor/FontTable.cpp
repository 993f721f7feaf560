#include "editor/FontTable.h"

#include "platform/Gbk.h"

#include <set>

namespace mq {

void FontTable::enumerate() {
  std::vector<LogFont> fonts;
  // The faces that draw Chinese first: a label's texts are mostly Chinese.
  std::vector<std::string> families = installedChineseFontFamilies();
  const std::set<std::string> chinese(families.begin(), families.end());
  for (const auto& family : installedFontFamilies())
    if (!chinese.count(family)) families.push_back(family);
  for (const auto& family : families) {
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
