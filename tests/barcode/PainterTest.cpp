// Painting patterns, the crop, the BMP file layout and the image class behind it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BarBitmap.h"
#include "BarcodeTestSupport.h"
#include "BmpImage.h"
#include "Render.h"

using namespace mq::barvel;
using barvel_test::parseBmp;
using barvel_test::Picture;

namespace {

struct Painted {
  int32_t result;
  Picture picture;
  std::vector<uint8_t> file;
};

Painted paint(const std::string& pat, int32_t height) {
  BarcodeEncoder enc;
  enc.height = height;
  enc.symbology = 6;
  enc.computeModuleWidths();
  BarBitmap pic;
  Painted out;
  out.result = paintPicture(enc, pat, pic, nullptr);
  if (out.result >= 0 && encodeBmp(pic, out.file, nullptr)) out.picture = parseBmp(out.file);
  return out;
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The file layout written out field by field.
std::vector<uint8_t> expectedBmp(uint32_t w, uint32_t h, const std::vector<std::vector<uint8_t>>& rowsTopFirst) {
  const uint32_t s = (w + 3) / 4 * 4;
  std::vector<uint8_t> b = {'B', 'M'};
  put32(b, 1078 + s * h);
  put32(b, 0);
  put32(b, 1078);
  put32(b, 40);
  put32(b, w);
  put32(b, h);
  b.insert(b.end(), {1, 0, 8, 0});
  put32(b, 0);
  put32(b, s * h);
  put32(b, 0);
  put32(b, 0);
  put32(b, 256);
  put32(b, 0);
  for (int i = 0; i < 256; ++i) b.insert(b.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  for (uint32_t y = h; y-- > 0;) {
    b.insert(b.end(), rowsTopFirst[y].begin(), rowsTopFirst[y].end());
    b.insert(b.end(), s - w, 0);
  }
  return b;
}

TEST(BarcodePainter, BarSpaceBarGivesAThreePixelPictureByteForByte) {
  const Painted p = paint("505", 40);
  EXPECT_EQ(p.result, 40);
  EXPECT_EQ(p.file, expectedBmp(3, 40, std::vector<std::vector<uint8_t>>(40, {0, 255, 0})));
  EXPECT_EQ(barvel_test::le32(p.file, 2), p.file.size());
}

TEST(BarcodePainter, HalfHeightBarStandsOnTheBaseline) {
  const Painted p = paint("A5", 40);
  EXPECT_EQ(p.result, 40);
  ASSERT_EQ(p.picture.width, 2);
  for (int y = 0; y < 40; ++y) {
    EXPECT_EQ(p.picture.at(0, y), y >= 23 ? 0 : 255) << y;  // the lowest 2/5 of 40 rows and one
    EXPECT_EQ(p.picture.at(1, y), 0) << y;
  }
  EXPECT_EQ(paint("5A", 40).result, 40);  // every element ends on the baseline
  const Painted one = paint("A", 1);     // a one-row picture: the half bar is that row
  ASSERT_EQ(one.picture.width, 1);
  EXPECT_EQ(one.picture.at(0, 0), 0);
}

TEST(BarcodePainter, ElementWidthsAndRowPadding) {
  const Painted p = paint("5" "0" "6" "1" "7" "2" "8", 3);  // 1+1+2+2+3+3+4 = 16 pixels
  ASSERT_EQ(p.picture.width, 16);
  const std::vector<uint8_t> row = {0, 255, 0, 0, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0};
  EXPECT_EQ(p.file, expectedBmp(16, 3, std::vector<std::vector<uint8_t>>(3, row)));
  // Width 5: three padding bytes per row, all zero.
  const Painted q = paint("50505", 2);
  EXPECT_EQ(q.file, expectedBmp(5, 2, std::vector<std::vector<uint8_t>>(2, {0, 255, 0, 255, 0})));
}

TEST(BarcodePainter, InvalidPatternsFail) {
  for (const char* pat : {"", "4", "9", "505E", "5-5", "5 5", "E"}) EXPECT_EQ(paint(pat, 10).result, -1) << pat;
}

TEST(BarcodePainter, SymbolsAreDrawnWholeUpToTheWidestPrintRowAndRefusedBeyond) {
  std::string pat;
  for (int i = 0; i < 650; ++i) pat += "50";  // 1300 modules, ending in a space
  const Painted p = paint(pat, 5);
  ASSERT_EQ(p.picture.width, 1299);
  for (int x = 0; x < 1299; ++x) ASSERT_EQ(p.picture.at(x, 4), x % 2 ? 255 : 0) << x;

  EXPECT_EQ(paint(std::string(8192, '5'), 3).picture.width, 8192);
  std::string why;
  BarcodeEncoder enc;
  enc.height = 3;
  enc.symbology = 6;
  enc.computeModuleWidths();
  BarBitmap pic;
  EXPECT_EQ(paintPicture(enc, std::string(8191, '5') + "6", pic, &why), -1);
  EXPECT_EQ(why, "条码太宽：要8193列，最多8192列");
}

TEST(BarcodePainter, PictureEndsWithItsLastBarOfAnyHeight) {
  EXPECT_EQ(paint("505A", 30).picture.width, 4);
  EXPECT_EQ(paint("5050", 30).picture.width, 3);  // trailing spaces are not part of it
  EXPECT_EQ(paint("5", 30).picture.width, 1);
  EXPECT_EQ(paint("A0", 40).picture.width, 1);
  EXPECT_EQ(paint("0", 1).result, -1);  // no bar at all
  EXPECT_EQ(paint("0123", 10).result, -1);
}

TEST(BarcodePainter, PaintingByRowKindsEqualsPaintingTheWholeCanvas) {
  // The canvas painted element by element, cropped after its last bar.
  auto setUp = [](BarcodeEncoder& enc, int32_t height, double ratio) {
    enc.height = height;
    enc.symbology = 0;
    enc.ratio = ratio;
    enc.computeModuleWidths();
  };
  auto reference = [&](const std::string& pat, int32_t height, double ratio, BarBitmap& picture) {
    BarcodeEncoder enc;
    setUp(enc, height, ratio);
    BarBitmap canvas;
    canvas.create(8192, height);
    canvas.fill(255);
    const int32_t result = enc.drawPattern(pat, canvas);
    if (result < 0) return result;
    int32_t w = 0;  // every bar reaches the last row
    for (int32_t x = 8191; x >= 0 && !w; --x)
      if (canvas.pixel(x, height - 1) == 0) w = x + 1;
    if (!w) return -1;
    canvas.cropTo(w, picture);
    return result;
  };
  std::srand(7);
  const char alphabet[] = "0123567858ABCD";
  for (int round = 0; round < 400; ++round) {
    std::string pat;
    const int len = 1 + std::rand() % (round < 200 ? 40 : 700);
    for (int i = 0; i < len; ++i) pat += alphabet[std::rand() % 14];
    if (round % 50 == 0) pat += '9';
    const double ratio = round % 3 == 2 ? 3.0 : 2.0;  // 3.0: a 6-pixel widest element
    for (int32_t height : {1, 2, 3, 5, 21, 22, 30, 49, 50, 61}) {
      BarBitmap want, got;
      BarcodeEncoder enc;
      setUp(enc, height, ratio);
      const int32_t r1 = reference(pat, height, ratio, want);
      const int32_t r2 = paintPicture(enc, pat, got, nullptr);
      ASSERT_EQ(r1, r2) << pat << " @" << height;
      if (r1 < 0) continue;
      ASSERT_EQ(got.width(), want.width()) << pat << " @" << height;
      ASSERT_EQ(std::memcmp(got.data(), want.data(), size_t(want.stride()) * height), 0)
          << pat << " @" << height;
    }
  }
}

TEST(BarcodeBitmap, AccessClampsToTheCanvas) {
  BarBitmap b;
  b.create(4, 3);
  b.fill(255);
  b.paintFlag = 0;
  b.fillRect(0, 0, 3, 2);
  EXPECT_EQ(b.pixel(0, 0), 255);  // spaces paint nothing
  b.paintFlag = 1;
  b.fillRect(-5, -5, 0, 0);
  EXPECT_EQ(b.pixel(0, 0), 0);
  EXPECT_EQ(b.pixel(1, 0), 255);
  b.fillRect(100, 2, 200, 100);
  EXPECT_EQ(b.pixel(3, 2), 0);
  EXPECT_EQ(b.pixel(2, 2), 255);
  EXPECT_EQ(b.pixel(99, 99), 0);  // reads clamp too
}

std::string writeTemp(const std::vector<uint8_t>& bytes) {
  char name[] = "/tmp/barvel-bmpimage-XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  return name;
}

TEST(BarcodeBmpImage, ReadsBackItsOwnFileAndRewritesItUnchanged) {
  const Painted p = paint("5051606", 7);
  const std::string path = writeTemp(p.file);
  BmpImage img;
  ASSERT_TRUE(img.load(path.c_str(), BmpImage::kFormatBmp)) << img.lastError();
  EXPECT_EQ(img.width(), 10u);
  EXPECT_EQ(img.height(), 7u);
  EXPECT_EQ(img.bpp(), 8u);
  std::vector<uint8_t> again;
  ASSERT_TRUE(img.encode(again));
  EXPECT_EQ(again, p.file);
  std::remove(path.c_str());
}

TEST(BarcodeBmpImage, DecodesTopDownAndCoreHeaderFiles) {
  // 2 × 2, 8 bits, stored top row first (negative height).
  std::vector<uint8_t> b = {'B', 'M'};
  put32(b, 0);
  put32(b, 0);
  put32(b, 54 + 8);
  put32(b, 40);
  put32(b, 2);
  put32(b, static_cast<uint32_t>(-2));
  b.insert(b.end(), {1, 0, 8, 0});
  for (int i = 0; i < 4; ++i) put32(b, 0);
  put32(b, 2);  // colours used
  put32(b, 0);
  put32(b, 0x00112233);  // palette entries with a non-zero reserved byte
  put32(b, 0xFF445566);
  b.insert(b.end(), {1, 0, 0, 0, 0, 1, 0, 0});  // top row 1 0, bottom row 0 1
  std::FILE* f = fmemopen(b.data(), b.size(), "rb");
  BmpImage img;
  ASSERT_TRUE(img.decode(f)) << img.lastError();
  std::fclose(f);
  EXPECT_EQ(img.storedRow(0)[0], 0);  // bottom row first after the turn
  EXPECT_EQ(img.storedRow(0)[1], 1);
  EXPECT_EQ(img.storedRow(1)[0], 1);
  EXPECT_EQ(img.palette()[7], 0);  // reserved bytes cleared
  EXPECT_EQ(img.palette()[4], 0x66);

  // A bare 12-byte header with 3-byte palette entries, 1 bit per pixel.
  std::vector<uint8_t> c = {12, 0, 0, 0, 3, 0, 1, 0, 1, 0, 1, 0};
  c.insert(c.end(), {0, 0, 0, 255, 255, 255});
  c.insert(c.end(), {0xA0, 0, 0, 0});
  f = fmemopen(c.data(), c.size(), "rb");
  ASSERT_TRUE(img.decode(f)) << img.lastError();
  std::fclose(f);
  EXPECT_EQ(img.width(), 3u);
  EXPECT_EQ(img.bpp(), 1u);
  EXPECT_EQ(img.storedRow(0)[0], 0xA0);
  EXPECT_EQ(img.palette()[4], 255);
}

TEST(BarcodeBmpImage, FailuresRecordTheirTexts) {
  auto decodeText = [](std::vector<uint8_t> bytes) {
    std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    BmpImage img;
    const bool ok = img.decode(f);
    std::fclose(f);
    return ok ? std::string("ok") : img.lastError();
  };
  EXPECT_EQ(decodeText({'B', 'M', 1, 2}), "Not a BMP");
  std::vector<uint8_t> head = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
  EXPECT_EQ(decodeText(head), "Error reading BMP info");
  std::vector<uint8_t> bad = head;
  put32(bad, 7);  // no such header size
  for (int i = 0; i < 9; ++i) put32(bad, 0);
  EXPECT_EQ(decodeText(bad), "Error reading BMP info");
  auto withInfo = [&](uint32_t w, uint32_t h, uint16_t bits, uint32_t compression) {
    std::vector<uint8_t> b = head;
    put32(b, 40);
    put32(b, w);
    put32(b, h);
    b.insert(b.end(), {1, 0, uint8_t(bits), uint8_t(bits >> 8)});
    put32(b, compression);
    for (int i = 0; i < 5; ++i) put32(b, 0);
    return b;
  };
  EXPECT_EQ(decodeText(withInfo(4, 4, 8, 1)), "compression type not supported");
  EXPECT_EQ(decodeText(withInfo(4, 4, 16, 0)), "Error reading BMP info");
  EXPECT_EQ(decodeText(withInfo(100000, 100000, 24, 0)), "Can't allocate memory");
  EXPECT_EQ(decodeText(withInfo(4, 4, 24, 0)), "Error reading BMP pixels");  // no pixels follow

  BmpImage img;
  // 65536² × 8 bits wraps to 0 in 32 bits; the limit must still hold.
  EXPECT_FALSE(img.create(65536, 65536, 8));
  EXPECT_EQ(img.lastError(), "CXIMAGE_MAX_MEMORY exceeded");
  EXPECT_FALSE(img.save("/tmp/barvel-never-written.bmp", 1));
  EXPECT_EQ(img.lastError(), "null image!!!");
  ASSERT_TRUE(img.create(3, 3, 5));
  EXPECT_EQ(img.bpp(), 8u);
  EXPECT_EQ(img.effWidth(), 4u);
  EXPECT_FALSE(img.save("/tmp/barvel-never-written.bmp", 2));
  EXPECT_EQ(img.lastError(), "Encode: Unknown format");
  EXPECT_FALSE(std::filesystem::exists("/tmp/barvel-never-written.bmp"));
  EXPECT_FALSE(img.encode(static_cast<std::FILE*>(nullptr)));
  EXPECT_EQ(img.lastError(), "null file handler");
  const std::string path = writeTemp(paint("5", 1).file);
  EXPECT_FALSE(img.load(path.c_str(), 2));
  EXPECT_EQ(img.lastError(), "Decode: Unknown or wrong format");
  std::remove(path.c_str());
}

}  // namespace
