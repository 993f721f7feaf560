#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "model/CText.h"
#include "platform/Files.h"
#include "platform/Ui.h"
#include "render/Barvel.h"
#include "render/Picture.h"
#include "tests/support/Decode.h"

namespace mq {
namespace {

constexpr int32_t kCode39 = 3, kCode128B = 6, kEan8 = 13, kEan13 = 14;

// The real library, bound the way the program binds it (beside the executable first).
const BarvelBinding& library() {
  static BarvelBinding b;
  static bool bound = b.bind();
  (void)bound;
  return b;
}

CText barcode(const std::string& data, int32_t symbology = kCode128B, int32_t rotation = 0, int32_t frame = 0) {
  CText e;
  e.kind = kKindBarcode;
  e.text = data;
  e.barcodeSymbology = symbology;
  e.barcodeHeight = 40;
  e.rotation = rotation;
  e.frameWidth = frame;
  e.filePath = kBarcodeFileName;
  e.reserved = 9;
  return e;
}

class BarcodeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library().available()) << library().error(); }
  void render(CText& e, int32_t x = 0, int32_t y = 0) { renderBarcode(e, x, y, &library(), scratch, ui); }
  RecordingUi ui;
  BarcodeScratchFile scratch;
};

TEST_F(BarcodeTest, ElementShowsTheLibrarysBarcodeAtEveryQuarterTurn) {
  struct Case {
    int32_t symbology;
    const char* data;
  } cases[] = {{kCode128B, "MARQUILL-42"}, {kEan13, "5901234123457"}, {kCode39, "LOT-0815"}};
  for (const auto& c : cases) {
    for (int32_t rotation : {0, 900, 1800, 2700}) {
      SCOPED_TRACE(std::string(c.data) + " @" + std::to_string(rotation));
      CText e = barcode(c.data, c.symbology, rotation);
      render(e, 12, 34);
      ASSERT_TRUE(e.raster.isColor);
      const bool across = rotation == 900 || rotation == 2700;
      EXPECT_EQ(across ? e.raster.width() : e.raster.height(), 40);  // the bar height
      EXPECT_EQ(e.rect, (Rect{12, 34, 12 + e.raster.width(), 34 + e.raster.height()}));
      EXPECT_EQ(e.naturalRect, e.rect);
      EXPECT_EQ(e.showRaster, 1);
      EXPECT_EQ(e.reserved, 0);
      EXPECT_EQ(e.filePath, kBarcodeFileName);  // the stored name stays, whatever file is used
      EXPECT_EQ(test::decode(e.raster.color), c.data);
    }
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BarcodeTest, FramedBarcodeKeepsEveryBarAndStillScans) {
  for (int32_t rotation : {0, 900}) {
    CText plain = barcode("FRAME-7", kCode128B, rotation);
    render(plain);
    for (int32_t f : {1, 2, 3, 5}) {
      SCOPED_TRACE("f " + std::to_string(f) + " @" + std::to_string(rotation));
      CText e = barcode("FRAME-7", kCode128B, rotation, f);
      e.barcodeHeight += 6 * f;  // as placement stores it
      render(e);
      const ColorBitmap& u = plain.raster.color;
      const ColorBitmap& r = e.raster.color;
      // Room for the shift: the symbol sits 3f pixels inside every edge, whole, and the framed
      // symbol is as tall as the stored height, so the caption below it stays clear.
      ASSERT_EQ(r.width(), u.width() + 6 * f);
      ASSERT_EQ(r.height(), u.height() + 6 * f);
      EXPECT_EQ(rotation == 900 ? r.width() : r.height(), e.barcodeHeight);
      EXPECT_EQ(e.rect.width(), r.width());
      for (int32_t y = 0; y < u.height(); ++y)
        for (int32_t x = 0; x < u.width(); ++x) ASSERT_EQ(r.at(x + 3 * f, y + 3 * f), u.at(x, y)) << x << "," << y;
      EXPECT_EQ(r.at(1, 1), 0xFF0000u);
      EXPECT_EQ(r.at(r.width() - 1, r.height() - 1), 0xFF0000u);
      // From a width of 3 the frame leaves the reader the quiet zone it needs (6 pixels and more).
      if (f >= 3) EXPECT_EQ(test::decode(r), "FRAME-7");
    }
  }
}

TEST_F(BarcodeTest, OutcomeSaysWhyNoBarsWereDrawn) {
  struct Case {
    const char* data;
    int32_t symbology, height;
    const BarvelBinding* library;
    BarcodeOutcome::Kind kind;
    const char* reason;
  } cases[] = {
      {"96385074", kEan8, 40, &library(), BarcodeOutcome::Drawn, ""},
      {"96385070", kEan8, 40, &library(), BarcodeOutcome::Refused, "EAN8 的校验位不对：第8位是 0，应为 4"},
      {"12a4", 7, 40, &library(), BarcodeOutcome::Refused, "Code128C 只能编码数字：第3个字符 'a'"},
      {"A", kCode39, 0, &library(), BarcodeOutcome::Refused, "条码高度要在1到13981像素之间"},
      {"A", kCode39, 40, nullptr, BarcodeOutcome::NoLibrary, "条码库不可用"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    CText e = barcode(c.data, c.symbology);
    e.barcodeHeight = c.height;
    const BarcodeOutcome o = renderBarcode(e, 0, 0, c.library, scratch, ui);
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(o.reason, c.reason);
  }
}

TEST_F(BarcodeTest, EachElementShowsItsOwnBars) {
  CText a = barcode("96385074", kEan8), b = barcode("SECOND-22");
  render(a);
  render(b);
  EXPECT_EQ(test::decode(a.raster.color), "96385074");
  EXPECT_EQ(test::decode(b.raster.color), "SECOND-22");

  // Data the library refuses draws nothing new: the element keeps its own bars, never the
  // barcode that was drawn before it.
  const ColorBitmap before = a.raster.color;
  const Rect natural = a.naturalRect;
  a.text = "123456789";  // nine digits: no EAN-8
  a.reserved = 9;
  render(a, 5, 6);
  EXPECT_EQ(a.raster.color, before);
  EXPECT_EQ(a.naturalRect, (Rect{5, 6, 5 + natural.width(), 6 + natural.height()}));
  EXPECT_EQ(a.rect, a.naturalRect);
  EXPECT_EQ(a.reserved, 9);

  // Data longer than the library takes, or a picture taller than any label, is not asked for.
  for (auto change : {+[](CText& e) { e.text = std::string(300, 'A'); }, +[](CText& e) { e.barcodeHeight = 1 << 24; }}) {
    CText c = barcode("THIRD-3");
    render(c);
    const ColorBitmap kept = c.raster.color;
    render(b);
    change(c);
    render(c);
    EXPECT_EQ(c.raster.color, kept);
  }
}

TEST_F(BarcodeTest, ScratchFileIsPrivateToTheProcess) {
  CText e = barcode("PRIVATE");
  render(e);
  const std::string path = scratch.path();
  ASSERT_FALSE(path.empty());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_LE(path.size(), kMaxBarcodeText);
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = std::filesystem::path(path).parent_path().string();
  EXPECT_TRUE((run && folder == std::filesystem::path(run).lexically_normal().string()) ||
              folder == std::filesystem::temp_directory_path().lexically_normal().string() || folder == "/tmp")
      << folder;
  std::optional<BarcodeScratchFile> other(std::in_place);
  ASSERT_TRUE(other->ensure());
  const std::string otherPath = other->path();
  EXPECT_NE(otherPath, path);
  ASSERT_TRUE(fileExists(otherPath));
  other.reset();  // going away removes the file
  EXPECT_FALSE(fileExists(otherPath));
}

TEST(BarcodeWithoutLibrary, KeepsItsRasterAndCallsNothing) {
  BarvelBinding missing, noMake;
  ASSERT_FALSE(missing.bind("libnosuchbarvel.so"));
  ASSERT_FALSE(noMake.bind("libpicture_nomake.so"));
  EXPECT_NE(noMake.error().find("Make"), std::string::npos) << noMake.error();
  RecordingUi ui;
  BarcodeScratchFile scratch;
  const BarvelBinding* bindings[] = {nullptr, &missing, &noMake};
  for (const BarvelBinding* b : bindings) {
    CText e = barcode("ANY");
    e.raster.setColor(ColorBitmap(7, 3, 0x000000));
    e.naturalRect = {100, 100, 107, 103};
    e.rect = {100, 100, 114, 106};  // stretched twice wide
    renderBarcode(e, 50, 60, b, scratch, ui);
    EXPECT_EQ(e.raster.color, ColorBitmap(7, 3, 0x000000));
    // Unstretched at its new place, as after drawing: the caller's stretch gives the stored rect.
    EXPECT_EQ(e.naturalRect, (Rect{50, 60, 57, 63}));
    EXPECT_EQ(e.rect, e.naturalRect);
    EXPECT_EQ(e.reserved, 9);
  }
  EXPECT_TRUE(scratch.path().empty());  // nothing was even prepared for the library
  EXPECT_TRUE(ui.messages.empty());
}

// The library's GS1-128 symbologies take GS1 data checked as libzint's GS1-128 is: bracketed or
// as the element string, every field of variable length but the last ended by FNC1.
TEST_F(BarcodeTest, LibraryGs1_128TakesCheckedGs1DataOnly) {
  struct Case {
    int32_t symbology;
    const char* data;
    const char* scans;  // the element string a scanner reports, or nullptr: refused
    const char* why;
  } cases[] = {
      {20, "(01)09501101530003(235)ABC(10)L1", "0109501101530003235ABC\x1d" "10L1", nullptr},
      {21, "(10)lot-4/2(21)s9", "10lot-4/2\x1d" "21s9", nullptr},
      {22, "(00)106141411234567897(3103)001250", "00106141411234567897" "3103001250", nullptr},
      {22, "(01)09501101530003(21)12345", "0109501101530003" "2112345", nullptr},
      {21, "0109501101530003" "10ABC", "0109501101530003" "10ABC", nullptr},  // an element string
      {21, "(01)09501101530004", nullptr, "(01) 09501101530004：校验位应为3"},
      {20, "(10)A(10)B", nullptr, "(10)出现了两次"},
      {21, "Hello", nullptr, "不是GS1数据"},
      {22, "(01)09501101530003(10)ABC", nullptr, "(10) ABC：EAN128C只能编码数字，这里有 'A'"},
      {20, "(10)lot", nullptr, "(10) lot：EAN128A不能编码小写字母，这里有 'l'"},
      {21, "(21)12345678901234567890(10)12345678901234567890(20)01", nullptr, "GS1-128最多48个数据字符（含分隔符），这里有50个"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.symbology) + " " + c.data);
    CText e = barcode(c.data, c.symbology);
    const BarcodeOutcome o = renderBarcode(e, 0, 0, &library(), scratch, ui);
    if (!c.scans) {
      EXPECT_FALSE(o.drawn());
      EXPECT_NE(o.reason.find(c.why), std::string::npos) << o.reason;
      continue;
    }
    ASSERT_TRUE(o.drawn()) << o.reason;
    const ZXing::Result r = test::decodeResult(e.raster.color);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(r.symbologyIdentifier(), "]C1");
    EXPECT_EQ(r.text(), c.scans);
  }
}

}  // namespace
}  // namespace mq
