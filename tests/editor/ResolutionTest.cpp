// A label made at one resolution converted to another prints in the same place: each element's
// ink on the print's dot rows where it was, its columns in proportion to the label's, codes with
// the same modules; the question says what changes; undo takes the conversion back.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/Editor.h"
#include "editor/ResolutionChange.h"
#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PreparePrint.h"
#include "print/PrintData.h"
#include "render/Renderer.h"
#include "render/ZintSymbol.h"
#include "tests/editor/EditorRig.h"
#include "tests/support/Labels.h"

namespace mq {
namespace {

struct Box {
  int32_t top = INT32_MAX, bottom = -1, left = INT32_MAX, right = -1;
};

// The ink of each element of `doc` printed at `ppi`, from the dot buffer, element by element.
std::vector<Box> printedBoxes(CMarquillDoc& doc, Renderer& r, double ppi) {
  std::vector<Box> out;
  const LabelGeometry g{ppi, ppi};
  r.layoutFor(doc.options, ppi, ppi);
  for (std::size_t i = 0; i < doc.printList.size(); ++i) {
    ElementList one;
    one.push_back(CText::clone(*doc.printList[i], r));
    SilentUi quiet;
    FixedClock clock{{2026, 5, 1, 9, 0, 0}};
    PrintPreparer preparer(r, clock, quiet);
    EXPECT_TRUE(preparer.prepare(one).made());
    const auto p = printGeometry(doc.options, g);
    EXPECT_TRUE(p);
    if (!p) return out;
    DotBuffer dots;
    PrintComposer().compose(one, doc.options, g, *p, dots);
    Box b;
    for (int32_t y = 0; y < p->rows(); ++y)
      for (int32_t x = 0; x < p->columns; ++x)
        if (dots.at(y, x)) b = {std::min(b.top, y), std::max(b.bottom, y), std::min(b.left, x), std::max(b.right, x)};
    out.push_back(b);
  }
  return out;
}

struct Case {
  double from, to;
};

// The editor's parts over the program's own renderer, at `ppi`.
struct RealRig {
  RecordingUi ui;
  Renderer r{ui};
  test::TempDir folder{"resolution"};
  CMarquillDoc doc{r, ComConfig::atPath(folder.file("ComConfig.ini"))};
  test::ScriptedDialogs dialogs;
  ManualClock loopClock;
  PollEventLoop loop{loopClock};
  FixedClock clock{{2026, 5, 1, 9, 0, 0}};
  Editor editor{{doc, ui, dialogs, loop, clock}};
  explicit RealRig(int32_t ppi) {
    editor.newDocument();
    EXPECT_TRUE(editor.setResolution(ppi));
    loop.runPending();
  }
};

TEST(Resolution, AConvertedLabelPrintsItsElementsWhereTheyWereAndUndoTakesItBack) {
  for (const Case c : {Case{96, 120}, Case{96, 144}, Case{144, 96}}) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    RealRig rig(int32_t(c.from));
    CMarquillDoc& doc = rig.doc;
    Renderer& r = rig.r;
    doc.options.editWidthMm = 60;
    doc.options.headCount = 1;
    const LabelGeometry g{c.from, c.from};
    r.layoutFor(doc.options, c.from, c.from);
    const double s = c.from / 96;
    const int32_t x0 = g.marginX(), y0 = g.marginY();
    test::addElement(doc, r, test::textElement(r, kKindText, "LOT 42", x0 + int32_t(20 * s), y0 + int32_t(10 * s), int32_t(-36 * s)));
    auto qr = std::make_unique<CText>();
    qr->kind = kKindBarcode;
    qr->barcodeSymbology = kSymbologyQrCode;
    qr->filePath = kBarcodeFileName;
    qr->text = "0123456789";
    setZintOptions(*qr, {2, 2});
    r.renderBarcode(*qr, x0 + int32_t(200 * s), y0 + int32_t(12 * s));
    qr->applyStoredStretch();
    test::addElement(doc, r, std::move(qr));
    doc.extras["ppi"] = std::to_string(int(c.from));
    rig.editor.undo().reset();
    const std::vector<Box> before = printedBoxes(doc, r, c.from);
    const MonoBitmap modules = doc.printList[1]->raster.printDots;
    const Rect textRect = doc.printList[0]->rect;
    QuickPanel& quick = rig.editor.canvas().quickPanel();
    auto shownSize = [&] {
      quick.store(doc.printList[0]->logFont);
      return quick.sizePoints();
    };
    const int32_t points = shownSize();
    EXPECT_EQ(points, 27);  // 36 pixels at 96 pixels per inch, as many points at every resolution

    // At the other resolution the label says it was made at its own, and is converted on request.
    ASSERT_TRUE(rig.editor.setResolution(int32_t(c.to)));
    EXPECT_EQ(rig.editor.otherResolution(), c.from);
    const std::string said = gbkToUtf8Lossy(resolutionChangeText(doc, c.from, c.to));
    EXPECT_NE(said.find("的字号从"), std::string::npos) << said;
    EXPECT_NE(said.find("条码的模块仍是原来的整点数"), std::string::npos) << said;
    // Not converted, it keeps its 字号; converted, too.
    EXPECT_EQ(shownSize(), points);
    ASSERT_TRUE(rig.editor.convertToResolution());
    EXPECT_EQ(shownSize(), points);
    EXPECT_EQ(quick.heightForPoints(points), doc.printList[0]->logFont.height);
    EXPECT_EQ(doc.madeAtPpi(), c.to);
    EXPECT_EQ(rig.editor.otherResolution(), 0);
    EXPECT_EQ(doc.changed, 1);
    ASSERT_EQ(doc.displayList.size(), doc.printList.size());
    const std::vector<Box> after = printedBoxes(doc, r, c.to);
    ASSERT_EQ(after.size(), before.size());
    const double k = c.to / c.from;
    for (std::size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE("element " + std::to_string(i + 1));
      ASSERT_GE(before[i].right, 0) << "nothing printed";
      ASSERT_GE(after[i].right, 0) << "nothing printed";
      // The band's 128 rows are the same at every resolution: the ink stays on its rows.
      EXPECT_NEAR(after[i].top, before[i].top, 2);
      // The label has k times the columns: the ink starts k times as far along it.
      EXPECT_NEAR(after[i].left, before[i].left * k, 3);
    }
    // Text keeps its printed height; the code its modules, dot for dot.
    EXPECT_NEAR(after[0].bottom - after[0].top, before[0].bottom - before[0].top, 2);
    EXPECT_TRUE(doc.printList[1]->raster.printDots == modules);

    // Undone: the label as it was, saying the scale it was made at.
    ASSERT_TRUE(rig.editor.undoStep());
    EXPECT_EQ(doc.madeAtPpi(), c.from);
    EXPECT_EQ(doc.printList[0]->rect, textRect);
  }
}

}  // namespace
}  // namespace mq
