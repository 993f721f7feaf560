// Pictures and barcodes in whole labels: documents read back by the program and composed, with
// and without the barcode library.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/CMarquillDoc.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "app/Application.h"
#include "render/Compose.h"
#include "render/Picture.h"
#include "tests/picture/LabelRig.h"
#include "tests/support/Decode.h"

namespace mq {
namespace {

namespace fs = std::filesystem;
using namespace labels;

TEST_F(LabelTest, BarcodeInADocumentScansInTheComposedLabel) {
  const LabelGeometry g;
  for (int32_t rotation : {0, 900, 1800, 2700}) {
    for (int32_t frame : {0, 3}) {
      SCOPED_TRACE(std::to_string(rotation) + " frame " + std::to_string(frame));
      ElementList list;
      addBarcode(list, "LBL-" + std::to_string(rotation), g.marginX() + 150, g.marginY() + 60, rotation, frame);
      const std::string path = saveDocument("barcode.hd", std::move(list));
      Application app(ui, ComConfig::atPath(ini));
      ASSERT_TRUE(app.initInstance({path}));
      const CMarquillDoc& doc = app.document();
      ASSERT_EQ(doc.printList.size(), 2u);
      const CText& bar = *doc.printList[1];
      EXPECT_GT(bar.raster.width(), 1);
      EXPECT_EQ(bar.filePath, kBarcodeFileName);
      const ColorBitmap area = composeEditArea(doc.printList, doc.options, g);
      EXPECT_EQ(test::decode(area, 2), "LBL-" + std::to_string(rotation));
    }
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LabelTest, WithoutTheLibraryTheUserIsToldOnceAndDocumentsRoundTrip) {
  ElementList list;
  addBarcode(list, "KEEP-1", 200, 150, 0);
  list.back()->naturalRect = {200, 150, 300, 190};
  list.back()->rect = {200, 150, 400, 190};
  list.back()->scaleX = 2.0;
  list.erase(list.begin());  // no caption: its size would follow the fonts at hand
  const std::string path = saveDocument("keep.hd", std::move(list));
  const std::string before = *readFile(path, 1 << 20);

  Application app(ui, ComConfig::atPath(ini));
  app.setBarvelLibraryName("libnosuchbarvel.so");
  ASSERT_TRUE(app.initInstance({path}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, gbk("提示"));
  EXPECT_NE(ui.messages[0].text.find(gbk("条码将无法绘制")), std::string::npos);
  EXPECT_NE(ui.messages[0].text.find("libnosuchbarvel.so"), std::string::npos);
  EXPECT_FALSE(app.renderer().barcodesAvailable());

  // The barcode keeps its empty raster at its stored size and stretch.
  const CText& bar = *app.document().printList[0];
  EXPECT_EQ(bar.raster.width(), 1);
  EXPECT_EQ(bar.naturalRect, (Rect{200, 150, 300, 190}));
  EXPECT_EQ(bar.rect, (Rect{200, 150, 400, 190}));
  // Rendering a barcode again, as the editor and the print job do, calls nothing and tells nothing.
  CText again = bar;
  app.renderer().renderBarcode(again, 10, 20);
  EXPECT_EQ(again.naturalRect, (Rect{10, 20, 110, 60}));
  EXPECT_EQ(ui.messages.size(), 1u);

  const std::string resaved = (dir / "resaved.hd").string();
  ASSERT_TRUE(app.document().saveFile(resaved));
  EXPECT_EQ(*readFile(resaved, 1 << 20), before);
}

}  // namespace
}  // namespace mq
