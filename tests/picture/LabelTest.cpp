// Pictures and barcodes in whole labels: documents read back by the program and composed, and
// the command line rendering them, with and without the barcode library.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "model/CMarquillDoc.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Png.h"
#include "platform/Ui.h"
#include "app/Application.h"
#include "render/Compose.h"
#include "render/Picture.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/Decode.h"

namespace mq {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTL = 0xC00000, kTR = 0x00C000, kBL = 0x0000C0, kBR = 0xC0C000, kFill = 0x808080;
constexpr int32_t kPicW = 12, kPicH = 6;

std::unique_ptr<CText> pictureElement(const std::string& path, int32_t x, int32_t y, int32_t rotation, int32_t mirror) {
  auto e = std::make_unique<CText>();
  e->kind = kKindPicture;
  e->filePath = path;
  e->rotation = rotation;
  e->mirror = mirror;
  e->rect = e->naturalRect = {x, y, x + 10, y + 10};
  return e;
}

// A barcode and the caption that always comes just before it.
void addBarcode(ElementList& list, const std::string& data, int32_t x, int32_t y, int32_t rotation, int32_t frame = 0) {
  auto caption = std::make_unique<CText>();
  caption->kind = kKindCaption;
  caption->text = data + " ";
  caption->logFont.height = -12;
  caption->logFont.faceName = "Arial";
  caption->rect = caption->naturalRect = {x, y - 30, x + 1, y - 29};
  auto bar = std::make_unique<CText>();
  bar->kind = kKindBarcode;
  bar->text = data;
  bar->barcodeSymbology = 6;  // Code 128 B
  bar->barcodeHeight = 40;
  bar->rotation = rotation;
  bar->frameWidth = frame;
  bar->filePath = kBarcodeFileName;
  bar->rect = bar->naturalRect = {x, y, x + 1, y + 1};
  list.push_back(std::move(caption));
  list.push_back(std::move(bar));
}

class LabelTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("mq_label_" + std::to_string(::getpid()));
  std::string ini = (dir / "ComConfig.ini").string();
  RecordingUi ui;
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  // Saves the elements as a document of two heads, as the program writes it.
  std::string saveDocument(const std::string& name, ElementList elements) {
    SilentUi silent;
    Application app(silent, ComConfig::atPath(ini));
    EXPECT_TRUE(app.initInstance({}));
    app.document().options.headCount = 2;
    app.document().printList = std::move(elements);
    const std::string path = (dir / name).string();
    EXPECT_TRUE(app.document().saveFile(path));
    return path;
  }
  std::string corners() {
    ColorBitmap c(kPicW, kPicH, kFill);
    c.set(0, 0, kTL), c.set(kPicW - 1, 0, kTR), c.set(0, kPicH - 1, kBL), c.set(kPicW - 1, kPicH - 1, kBR);
    const std::string path = (dir / "corners.bmp").string();
    std::ofstream(path, std::ios::binary) << test::bmpOf(c);
    return path;
  }
};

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

// Runs a program, returns its exit status; standard error goes to errFile and *err.
int run(const std::string& command, const std::string& errFile, std::string* err) {
  const int status = std::system((command + " 2>" + errFile).c_str());
  if (err) *err = readFile(errFile, 1 << 20).value_or("");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LabelTest, CommandLineRendersPicturesOfEveryTurnAndMirrorAndBarcodes) {
  const std::string cli = std::string(MARQUILL_BIN_DIR) + "/marquill-cli";
  if (!fileExists(cli)) GTEST_SKIP() << "marquill-cli is not built";
  const LabelGeometry g;
  const std::string bmp = corners();
  ElementList list;
  const int32_t rotations[] = {0, 900, 1800, 2700};
  for (int r = 0; r < 4; ++r)
    for (int32_t m = 0; m < 4; ++m)
      list.push_back(pictureElement(bmp, g.marginX() + 4 + 20 * m, g.marginY() + 4 + 20 * r, rotations[r], m));
  addBarcode(list, "CLI-900", g.marginX() + 200, g.marginY() + 60, 900);
  const std::string doc = saveDocument("all.hd", std::move(list));

  // Where a file pixel lands in the label: turned counterclockwise, then mirrored in its rectangle.
  auto landing = [](int32_t x, int32_t y, int r, int32_t m) {
    int32_t w = kPicW, h = kPicH, px = x, py = y;
    if (r == 1) px = y, py = w - 1 - x;
    if (r == 2) px = w - 1 - x, py = h - 1 - y;
    if (r == 3) px = h - 1 - y, py = x;
    const int32_t W = (r & 1) ? h : w, H = (r & 1) ? w : h;
    if (m & 1) px = W - 1 - px;
    if (m & 2) py = H - 1 - py;
    return std::array<int32_t, 2>{px, py};
  };

  struct Build {
    std::string cli;
    bool withLibrary;
  };
  // A copy of the program in a folder without the library, which is on no search path either.
  const fs::path lonely = dir / "lonely";
  fs::create_directories(lonely);
  fs::copy_file(cli, lonely / "marquill-cli");
  fs::permissions(lonely / "marquill-cli", fs::perms::owner_all);
  for (const Build& b : {Build{cli, true}, Build{(lonely / "marquill-cli").string(), false}}) {
    SCOPED_TRACE(b.withLibrary ? "with the library" : "without the library");
    const std::string png = (dir / (b.withLibrary ? "with.png" : "without.png")).string();
    std::string err;
    ASSERT_EQ(run(b.cli + " render " + doc + " -o " + png, (dir / "stderr.txt").string(), &err), 0) << err;
    EXPECT_EQ(err.find("条码将无法绘制") == std::string::npos, b.withLibrary) << err;
    ColorBitmap area;
    ASSERT_TRUE(readPng(png, area));
    for (int r = 0; r < 4; ++r)
      for (int32_t m = 0; m < 4; ++m) {
        SCOPED_TRACE("rotation " + std::to_string(rotations[r]) + " mirror " + std::to_string(m));
        const int32_t ox = 4 + 20 * m, oy = 4 + 20 * r;
        const std::pair<std::array<int32_t, 2>, uint32_t> corners[] = {
            {{0, 0}, kTL}, {{kPicW - 1, 0}, kTR}, {{0, kPicH - 1}, kBL}, {{kPicW - 1, kPicH - 1}, kBR}};
        for (const auto& [at, colour] : corners) {
          const auto p = landing(at[0], at[1], r, m);
          EXPECT_EQ(area.at(ox + p[0], oy + p[1]), colour) << p[0] << "," << p[1];
        }
        // Nothing lands outside the turned picture.
        const int32_t W = (r & 1) ? kPicH : kPicW, H = (r & 1) ? kPicW : kPicH;
        EXPECT_EQ(area.at(ox + W, oy + H / 2), kColorWhite);
        EXPECT_EQ(area.at(ox + W / 2, oy + H), kColorWhite);
      }
    EXPECT_EQ(test::decode(area, 2), b.withLibrary ? "CLI-900" : "");
  }
}

}  // namespace
}  // namespace mq
