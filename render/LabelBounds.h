#pragma once
// Which elements reach past the part of the canvas that prints (the label area: the edit width
// by the heads' bands): the canvas shades those parts, the status bar and the print window name
// the elements before a print starts.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/CMarquillDoc.h"
#include "render/Compose.h"

namespace mq {

// The label area in reference coordinates (the print list's).
Rect labelArea(const PrintOptions& options, const LabelGeometry& geometry);

struct OutsideElement {
  std::size_t index = 0;  // in the list
  bool wholly = false;    // nothing of it prints
};
// The elements of `list` that are not wholly inside `area`, in list order.
std::vector<OutsideElement> elementsOutside(const std::vector<std::unique_ptr<CText>>& list, const Rect& area);

// The kind's name as the program calls it ("固定文本", "条码" ...; GBK).
std::string elementKindName(int32_t kind);
// "固定文本“AB”、计数器“001”" for the elements given (GBK): the kind and the first characters of
// the text of each, at most `most` of them, then "等 N 个".
std::string describeElements(const std::vector<std::unique_ptr<CText>>& list, const std::vector<OutsideElement>& which,
                             std::size_t most = 5);
// The status bar's and the print window's warning, "" when every element lies inside (GBK).
std::string outsideWarning(const std::vector<std::unique_ptr<CText>>& list, const std::vector<OutsideElement>& which);

}  // namespace mq
