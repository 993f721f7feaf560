#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PrintData.h"
#include "app/Application.h"
#include "tests/support/Decode.h"
#include "tests/support/Labels.h"

namespace mq {
namespace {

// A dot buffer with band rows given as (row, column) dots, everything else blank.
void clearBand(DotBuffer& d, int32_t rows = 256, int32_t columns = 16) {
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) d.set(r, c, 0);
}

std::vector<uint8_t> pack(const DotBuffer& d, int32_t columns, HeadSetting flags, int32_t band = 0) {
  std::vector<uint8_t> out(16 * static_cast<std::size_t>(columns), 0xEE);
  PackHead(d, out.data(), band, columns, flags);
  return out;
}

TEST(PackHead, SingleDotsLandWhereTheLayoutSays) {
  struct Case {
    const char* what;
    int32_t row, column;
    HeadSetting flags;
    std::size_t byte;
    uint8_t value;
  } cases[] = {
      {"row 0", 0, 0, {}, 8, 0x80},
      {"row 127", 127, 0, {}, 7, 0x01},
      {"row 64", 64, 0, {}, 0, 0x80},
      {"row 63", 63, 0, {}, 15, 0x01},
      {"row 9", 9, 0, {}, 9, 0x40},
      {"column 2", 0, 2, {}, 32 + 8, 0x80},
      {"mirror: column 0 is the last group", 0, 0, {0, 1, 0, 0}, 16 * 3 + 8, 0x80},
      {"upside down: row 0 in bit 0 of byte 7", 0, 0, {1, 0, 0, 0}, 7, 0x01},
      {"upside down: row 127 in bit 7 of byte 8", 127, 0, {1, 0, 0, 0}, 8, 0x80},
      {"upside down: row 63 first", 63, 0, {1, 0, 0, 0}, 0, 0x80},
  };
  for (const Case& c : cases) {
    DotBuffer d;
    clearBand(d);
    d.set(c.row, c.column, 1);
    auto out = pack(d, 4, c.flags);
    for (std::size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], i == c.byte ? c.value : 0) << c.what << " byte " << i;
  }
}

TEST(PackHead, SecondBandAndNonZeroBytes) {
  DotBuffer d;
  clearBand(d);
  d.set(128, 0, 7);  // any non-zero byte is a dot
  EXPECT_EQ(pack(d, 1, {}, 1)[8], 0x80);
  EXPECT_EQ(pack(d, 1, {}, 0)[8], 0x00);
}

TEST(PrintGeometry, ColumnsAndSizes) {
  PrintOptions o;  // 65 mm, one head
  LabelGeometry g;
  EXPECT_EQ(ColumnCount(o, g), 491);
  auto p = printGeometry(o, g);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->labelPx, 491);
  EXPECT_EQ(p->bandPx, 133);
  EXPECT_EQ(p->columns, 491);
  o.accelPercent = 150;  // factor 2
  EXPECT_EQ(ColumnCount(o, g), 982);
  o.accelPercent = 5000;  // held to factor 10
  EXPECT_EQ(accelFactorOf(o), 10);
  o.accelPercent = -300;
  EXPECT_EQ(accelFactorOf(o), 1);
  EXPECT_EQ(printGeometry(PrintOptions{}, LabelGeometry{92, 92})->bandPx, 128);
}

TEST(PrintGeometry, RefusalsSayWhy) {
  LabelGeometry g;
  struct Case {
    const char* what;
    PrintOptions o;
    const char* text;  // the start of the message
  };
  auto with = [](auto f) {
    PrintOptions o;
    f(o);
    return o;
  };
  const Case cases[] = {
      {"no width", with([](auto& o) { o.editWidthMm = 0; }), "没有数据可以喷印"},
      {"no heads", with([](auto& o) { o.headCount = 0; }), "喷印头数量必须在1到8之间"},
      {"nine heads", with([](auto& o) { o.headCount = 9; }), "喷印头数量必须在1到8之间"},
      {"1040 mm twice as fast",
       with([](auto& o) { o.editWidthMm = 1040, o.accelPercent = 100; }),
       "编辑区宽度1040毫米超出一行喷印数据（8192列）：在96 dpi、加速2倍时最宽541毫米"},
      {"huge width", with([](auto& o) { o.editWidthMm = INT32_MAX; }), "编辑区宽度2147483647毫米"},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_FALSE(printGeometry(c.o, g, &message)) << c.what;
    EXPECT_EQ(gbkToUtf8Lossy(message).rfind(c.text, 0), 0u) << c.what << ": " << gbkToUtf8Lossy(message);
  }
  // The widest that fits does fit, and one more millimetre does not.
  PrintOptions o;
  o.accelPercent = 100;
  o.editWidthMm = 541;
  EXPECT_TRUE(printGeometry(o, g));
  o.editWidthMm = 542;
  EXPECT_FALSE(printGeometry(o, g));
  o.editWidthMm = 1040;
  o.accelPercent = 0;
  EXPECT_TRUE(printGeometry(o, g));  // 7861 columns
  o.speed = 0;
  o.encoder = 1;
  EXPECT_TRUE(printGeometry(o, g));  // the encoder gives the clock
}

TEST(PrintGeometry, PrintCommandWidthRule) {
  struct Case {
    int32_t autoUpdate, width, want;
    bool ok;
  } cases[] = {{1, 600, 520, true}, {0, 1200, 1040, true}, {0, 600, 600, true}, {1, 520, 520, true},
               {0, 0, 0, false},    {1, -5, -5, false}};
  for (const Case& c : cases) {
    RecordingUi ui;
    PrintOptions o;
    o.autoUpdate = c.autoUpdate;
    o.editWidthMm = c.width;
    EXPECT_EQ(limitPrintWidth(o, ui), c.ok) << c.width;
    EXPECT_EQ(o.editWidthMm, c.want);
    EXPECT_EQ(ui.messages.size(), c.ok ? 0u : 1u);
  }
}

TEST(Capture, LuminanceThreshold) {
  EXPECT_TRUE(isDot(0x7C7C7C));   // 124
  EXPECT_FALSE(isDot(0x7D7D7D));  // 125
  EXPECT_TRUE(isDot(0xFF0000));   // red: 76
  EXPECT_FALSE(isDot(0x00FF00));  // green: 150
  EXPECT_TRUE(isDot(0x0000FF));
  EXPECT_TRUE(isDot(0xC00000));
  EXPECT_FALSE(isDot(0xFFFFFF));
}

// The capture is the stretch of the raster layer followed by the threshold, whatever the scale.
TEST(Capture, EqualsStretchThenThreshold) {
  for (double dpi : {96.0, 92.0, 72.0, 150.0}) {
    for (int32_t accel : {0, 200}) {
      PrintOptions o;
      o.editWidthMm = 20;
      o.headCount = 2;
      o.accelPercent = accel;
      LabelGeometry g{dpi, dpi};
      auto p = printGeometry(o, g);
      ASSERT_TRUE(p);
      ColorBitmap area(p->labelPx, p->bandPx, kColorWhite);
      uint32_t seed = 12345;
      const uint32_t colours[] = {0xFFFFFF, 0x000000, 0x808080, 0x7F7F7F, 0xFF0000, 0x00FF00, 0x7C7C7C};
      for (int32_t y = 0; y < area.height(); ++y)
        for (int32_t x = 0; x < area.width(); ++x) {
          seed = seed * 1103515245 + 12345;
          area.set(x, y, colours[(seed >> 16) % 7]);
        }
      DotBuffer dots;
      captureLabel(area, *p, dots);
      ColorBitmap stretched(p->capturedWidth, p->rows(), kColorWhite);
      stretchBlt(stretched, 0, 0, p->capturedWidth, p->rows(), area, 0, 0, area.width(), area.height(), Rop::Copy);
      for (int32_t y = 0; y < p->rows(); ++y)
        for (int32_t x = 0; x < p->columns; ++x) {
          const uint8_t want = x < p->capturedWidth && isDot(stretched.at(x, y)) ? 1 : 0;
          ASSERT_EQ(dots.at(y, x), want) << dpi << " dpi, accel " << accel << " at " << x << "," << y;
        }
    }
  }
}

TEST(Preview, PlacementInTheWindow) {
  // 625 x 133 / 491 = 169 rows at the full width, centred, whatever the area's height beyond that.
  EXPECT_EQ(previewPlacement(625, 400, 491, 133), (Rect{0, 115, 625, 115 + 169}));
  EXPECT_EQ(previewPlacement(625, 338, 491, 133), (Rect{0, 84, 625, 84 + 169}));
  EXPECT_EQ(previewPlacement(625, 337, 491, 133), (Rect{0, 84, 625, 84 + 169}));
  // Too tall for the area: the full height, as wide as the label's proportions give, centred; a
  // long label in a short area is not squeezed, a short one in a tall area not stretched.
  EXPECT_EQ(previewPlacement(625, 100, 491, 133), (Rect{128, 0, 128 + 369, 100}));
  EXPECT_EQ(previewPlacement(625, 256, 755, 133), (Rect{0, 73, 625, 73 + 110}));
  EXPECT_EQ(previewPlacement(625, 256, 189, 266), (Rect{222, 0, 222 + 181, 256}));
  EXPECT_EQ(previewPlacement(625, 256, 0, 133), (Rect{0, 0, 0, 0}));
}

class LabelDots : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_dots_" + std::to_string(::getpid()));
  RecordingUi ui;
  std::unique_ptr<Application> app;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    app = std::make_unique<Application>(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
    app->initInstance({});
    ASSERT_TRUE(app->renderer().barcodesAvailable()) << "libBarvel.so beside the test";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Texts (one turned), a picture, a barcode with its caption, over two heads.
  ElementList label(double dpi) {
    Renderer& r = app->renderer();
    const int32_t o = static_cast<int32_t>(22 * dpi / 25.4);
    ElementList list;
    list.push_back(test::textElement(r, kKindText, "Marquill 喷码", o + 4, o + 4, -30, "宋体"));
    auto turned = test::textElement(r, kKindText, "B-17", o + 300, o + 2, -20);
    turned->rotation = 900;
    turned->recreateFont();
    r.renderText(*turned, o + 300, o + 2);
    list.push_back(std::move(turned));
    list.push_back(test::pictureElement(r, (dir / "squares.bmp").string(), o + 200, o + 40));
    test::addBarcode(list, r, 41, 999999, o + 8, o + 150);
    return list;
  }
};

TEST_F(LabelDots, UnstretchedPrintIsTheThresholdedEditArea) {
  // At 92 dpi a head's band is 128 drawing rows: the print is the edit area, pixel for pixel.
  LabelGeometry g{92, 92};
  PrintOptions o;
  o.headCount = 2;
  ElementList list = label(92);
  auto p = printGeometry(o, g);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->bandPx, 256);
  DotBuffer dots;
  PrintComposer composer;
  composer.compose(list, o, g, *p, dots);
  ColorBitmap area = composeEditArea(list, o, g);
  ASSERT_EQ(area.width(), p->labelPx);
  int64_t black = 0;
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < p->columns; ++x) {
      const uint8_t want = x < area.width() && isDot(area.at(x, y)) ? 1 : 0;
      ASSERT_EQ(dots.at(y, x), want) << x << "," << y;
      black += want;
    }
  EXPECT_GT(black, 2000);
}

TEST_F(LabelDots, ShrinkKeepsBlackAndTheBarcodeReads) {
  LabelGeometry g;  // 96 dpi: 267 drawing rows onto 256 dot rows
  PrintOptions o;
  o.headCount = 2;
  ElementList list = label(96);
  auto p = printGeometry(o, g);
  ASSERT_TRUE(p);
  DotBuffer dots;
  PrintComposer composer;
  composer.compose(list, o, g, *p, dots);
  ColorBitmap area = composeEditArea(list, o, g);
  // Every black pixel of the area is a dot in the row it shrinks into.
  for (int32_t y = 0; y < area.height(); ++y)
    for (int32_t x = 0; x < area.width(); ++x)
      if (isDot(area.at(x, y))) {
        ASSERT_EQ(dots.at(static_cast<int32_t>(int64_t{y} * 256 / area.height()), x), 1);
      }
  ColorBitmap image(p->columns, 256, kColorWhite);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < p->columns; ++x)
      if (dots.at(y, x)) image.set(x, y, kColorBlack);
  EXPECT_EQ(test::decode(image, 2), "LOT000041");
}

TEST_F(LabelDots, FramedAndTurnedBarcodesEndAboveTheirCaptions) {
  // The caption sits where placement puts it: one stored bar height (bars + 6 x frame) below the
  // barcode's top, which files made elsewhere hold too; turned a quarter, below the symbol as drawn.
  LabelGeometry g{92, 92};
  PrintOptions o;
  o.headCount = 2;
  auto p = printGeometry(o, g);
  ASSERT_TRUE(p);
  const int32_t x = static_cast<int32_t>(22 * 92 / 25.4) + 8, y = x + 12;
  Renderer& r = app->renderer();
  auto print = [&](const ElementList& list) {
    auto dots = std::make_unique<DotBuffer>();
    PrintComposer().compose(list, o, g, *p, *dots);
    return dots;
  };
  auto rowHasDots = [&](const DotBuffer& d, int32_t row) {
    for (int32_t c = 0; c < p->columns; ++c)
      if (d.at(row, c)) return true;
    return false;
  };
  for (int32_t frame : {0, 2, 6}) {
    for (int32_t rotation : {0, 900, 1800, 2700}) {
      SCOPED_TRACE("frame " + std::to_string(frame) + " @" + std::to_string(rotation));
      auto bar = std::make_unique<CText>();
      bar->kind = kKindBarcode;
      bar->text = "LOT42";
      bar->barcodeSymbology = 6;
      bar->barcodeHeight = 40 + 6 * frame;
      bar->frameWidth = frame;
      bar->rotation = rotation;
      bar->filePath = kBarcodeFileName;
      r.renderBarcode(*bar, x, y);
      ASSERT_TRUE(r.barcodeDrawn());
      const bool turned = rotation % 1800 != 0;
      if (!turned) EXPECT_EQ(bar->naturalRect.height(), bar->barcodeHeight);
      const int32_t captionTop = y + bar->naturalRect.height();
      auto caption = test::textElement(r, kKindCaption, "LOT42 ", x, captionTop, -16);
      caption->rotation = rotation;
      caption->logFont.escapement = rotation;
      caption->recreateFont();
      r.renderText(*caption, x, captionTop);
      // Rendered: nothing of the symbol (bars, frame) reaches the caption's rows.
      const ColorBitmap& raster = bar->raster.color;
      for (int32_t yy = 0; yy < raster.height(); ++yy)
        for (int32_t xx = 0; xx < raster.width(); ++xx)
          if (raster.at(xx, yy) != kColorWhite) ASSERT_LT(y + yy, caption->rect.top) << xx << "," << yy;
      // Printed: the caption adds no dot to the symbol's rows, and prints below them.
      ElementList symbol, label;
      symbol.push_back(std::make_unique<CText>(*bar));
      label.push_back(std::move(caption));
      label.push_back(std::move(bar));
      const auto alone = print(symbol), both = print(label);
      int32_t last = -1;
      for (int32_t row = 0; row < p->rows(); ++row)
        if (rowHasDots(*alone, row)) last = row;
      ASSERT_GT(last, 0);
      for (int32_t row = 0; row <= last; ++row)
        ASSERT_EQ(std::memcmp(alone->row(row), both->row(row), static_cast<std::size_t>(p->columns)), 0) << row;
      bool captionPrinted = false;
      for (int32_t row = last + 1; row < p->rows(); ++row) captionPrinted = captionPrinted || rowHasDots(*both, row);
      EXPECT_TRUE(captionPrinted);
    }
  }
}

}  // namespace
}  // namespace mq
