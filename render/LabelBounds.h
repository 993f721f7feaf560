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

// The quiet zone a code needs on each side, in modules: one for Data Matrix, four for QR Code (GS1
// QR Code too), two for PDF417, ten for the linear codes (before and after the bars only).
int32_t quietZoneModules(int32_t symbology);

// Why the drawn barcode `e` (print coordinates) cannot print whole: with its quiet zone it does not
// lie inside one head's band and the edit width (GBK); "" when it does, or when it is not drawn.
std::string codeFitProblem(const CText& e, const DotRowGrid& grid);

struct CodeProblem {
  std::size_t index = 0;
  std::string reason;  // GBK
};
// The drawn barcodes of `list` that do not fit whole, in list order.
std::vector<CodeProblem> codesNotFitting(const std::vector<std::unique_ptr<CText>>& list, const DotRowGrid& grid);
// The elements whose black can reach into a code's box on the print (its caption under it, a text
// laid over it), as "第N个元素（条码）与第M个元素（条码文字）重叠" lines joined by "；" (GBK), "" for none.
std::string codeOverlapWarning(const std::vector<std::unique_ptr<CText>>& list);

// What the operator is told before a print (GBK, "" for nothing): the elements outside the label
// area, the codes that do not fit whole with their quiet zone, the elements over codes.
std::string labelWarning(const std::vector<std::unique_ptr<CText>>& list, const PrintOptions& options,
                         const LabelGeometry& geometry);

// Why a label made at `madeAt` pixels per inch is not printed at `now` (GBK).
std::string resolutionRefusal(double madeAt, double now);

// The kind's name as the program calls it ("固定文本", "条码" ...; GBK).
std::string elementKindName(int32_t kind);
// "固定文本“AB”、计数器“001”" for the elements given (GBK): the kind and the first characters of
// the text of each, at most `most` of them, then "等 N 个".
std::string describeElements(const std::vector<std::unique_ptr<CText>>& list, const std::vector<OutsideElement>& which,
                             std::size_t most = 5);
// The status bar's and the print window's warning, "" when every element lies inside (GBK).
std::string outsideWarning(const std::vector<std::unique_ptr<CText>>& list, const std::vector<OutsideElement>& which);

}  // namespace mq
