#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model/CText.h"
#include "platform/Bmp.h"
#include "platform/Gbk.h"
#include "platform/Png.h"
#include "platform/Ui.h"
#include "render/Picture.h"
#include "tests/support/BmpWriter.h"

namespace mq {
namespace {

constexpr uint32_t kRed = 0xFF0000, kTL = 0xC00000, kTR = 0x00C000, kBL = 0x0000C0, kBR = 0xC0C000, kFill = 0x808080;

// 100 x 40, grey with a distinct colour in each corner.
ColorBitmap cornerPicture(int32_t w = 100, int32_t h = 40) {
  ColorBitmap c(w, h, kFill);
  c.set(0, 0, kTL);
  c.set(w - 1, 0, kTR);
  c.set(0, h - 1, kBL);
  c.set(w - 1, h - 1, kBR);
  return c;
}

class PictureTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_picture_" + std::to_string(::getpid()));
  RecordingUi ui;
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string write(const std::string& name, const std::string& bytes) {
    auto p = (dir / name).string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  static CText picture(const std::string& path, int32_t rotation = 0, int32_t frame = 0) {
    CText e;
    e.kind = kKindPicture;
    e.filePath = path;
    e.rotation = rotation;
    e.frameWidth = frame;
    e.reserved = 5;
    return e;
  }
};

TEST_F(PictureTest, QuarterTurnsSizeTheElementAndMoveTheCorners) {
  const std::string path = write("corners.bmp", test::bmpOf(cornerPicture()));
  struct Case {
    int32_t rotation, w, h;
    int32_t tl[2], tr[2], bl[2], br[2];  // where each corner of the file lands
  } cases[] = {
      {0, 100, 40, {0, 0}, {99, 0}, {0, 39}, {99, 39}},
      {900, 40, 100, {0, 99}, {0, 0}, {39, 99}, {39, 0}},   // top row becomes the left column, bottom to top
      {1800, 100, 40, {99, 39}, {0, 39}, {99, 0}, {0, 0}},  // upside down
      {2700, 40, 100, {39, 0}, {39, 99}, {0, 0}, {0, 99}},  // top row becomes the right column, top to bottom
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    CText e = picture(path, c.rotation);
    renderPicture(e, 30, 50, ui);
    EXPECT_EQ(e.rect, (Rect{30, 50, 30 + c.w, 50 + c.h}));
    EXPECT_EQ(e.naturalRect, e.rect);
    EXPECT_EQ(e.showRaster, 1);
    EXPECT_EQ(e.reserved, 5);  // only barcodes clear it
    ASSERT_TRUE(e.raster.isColor);
    const ColorBitmap& r = e.raster.color;
    ASSERT_EQ(r.width(), c.w);
    ASSERT_EQ(r.height(), c.h);
    EXPECT_EQ(r.at(c.tl[0], c.tl[1]), kTL);
    EXPECT_EQ(r.at(c.tr[0], c.tr[1]), kTR);
    EXPECT_EQ(r.at(c.bl[0], c.bl[1]), kBL);
    EXPECT_EQ(r.at(c.br[0], c.br[1]), kBR);
    EXPECT_EQ(r.at(c.w / 2, c.h / 2), kFill);
  }
  // Any other angle leaves the picture unturned and the element at the 10 x 10 rectangle.
  CText odd = picture(path, 450);
  odd.naturalRect = {1, 2, 3, 4};
  renderPicture(odd, 30, 50, ui);
  EXPECT_EQ(odd.rect, (Rect{30, 50, 40, 60}));
  EXPECT_EQ(odd.naturalRect, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(odd.raster.width(), 100);
  EXPECT_EQ(odd.raster.color.at(99, 0), kTR);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PictureTest, APngPictureIsTakenAsABmpIs) {
  const std::string png = (dir / "corners.png").string();
  ASSERT_TRUE(writePng(png, cornerPicture()));
  CText e = picture(png);
  renderPicture(e, 30, 50, ui);
  EXPECT_EQ(e.rect, (Rect{30, 50, 130, 90}));
  ASSERT_TRUE(e.raster.isColor);
  EXPECT_EQ(e.raster.color.at(0, 0), kTL);
  EXPECT_EQ(e.raster.color.at(99, 39), kBR);
  EXPECT_EQ(e.raster.color.at(50, 20), kFill);
  // A damaged one (cut short) is refused, as a damaged BMP is.
  std::ifstream in(png, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  BmpError err = BmpError::None;
  EXPECT_FALSE(loadPicture(write("cut.png", bytes.substr(0, bytes.size() / 2)), &err));
  EXPECT_EQ(err, BmpError::Corrupt);
  EXPECT_FALSE(decodePng(bytes.substr(0, 8) + std::string(8, '\0')));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PictureTest, FrameShiftsThePictureAndDrawsARedBorder) {
  // Every pixel of the file is told apart by its colour: (x, y) is 0x00xxyy (never the frame's red).
  ColorBitmap src(100, 40, 0);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 100; ++x) src.set(x, y, static_cast<uint32_t>(x << 8 | y));
  const std::string path = write("xy.bmp", test::bmpOf(src));
  // The pen is centred on the path (1, 1), (99, 1), (99, 39), (1, 39); an even width puts its extra
  // pixel above and left of the line.
  struct Case {
    int32_t f;
    bool (*frame)(int32_t x, int32_t y);
  } cases[] = {
      {1, [](int32_t x, int32_t y) { return ((x == 1 || x == 99) && y >= 1) || ((y == 1 || y == 39) && x >= 1); }},
      {2, [](int32_t x, int32_t y) { return x < 2 || x >= 98 || y < 2 || y >= 38; }},
      {3, [](int32_t x, int32_t y) { return x < 3 || x >= 98 || y < 3 || y >= 38; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f);
    CText e = picture(path, 0, c.f);
    renderPicture(e, 0, 0, ui);
    // A picture keeps its size: the shift cuts its first 3f rows and columns.
    ASSERT_EQ(e.raster.width(), 100);
    ASSERT_EQ(e.raster.height(), 40);
    EXPECT_EQ(e.rect, (Rect{0, 0, 100, 40}));
    const ColorBitmap& r = e.raster.color;
    const int32_t s = 3 * c.f;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 100; ++x) {
        const uint32_t want = c.frame(x, y)                      ? kRed
                              : (x + s < 100 && y + s < 40) ? static_cast<uint32_t>((x + s) << 8 | (y + s))
                                                            : kColorWhite;
        ASSERT_EQ(r.at(x, y), want) << x << "," << y;
      }
  }
}

TEST_F(PictureTest, ColoursStayOnTheRaster) {
  ColorBitmap src(4, 1, 0);
  const uint32_t colours[] = {0x123456, 0xFFEE00, 0x7F7F7F, 0x000000};
  for (int32_t x = 0; x < 4; ++x) src.set(x, 0, colours[x]);
  CText e = picture(write("colours.bmp", test::bmpOf(src)), 1800);
  renderPicture(e, 0, 0, ui);
  ASSERT_TRUE(e.raster.isColor);
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(e.raster.color.at(3 - x, 0), colours[x]);
}

TEST_F(PictureTest, AFileThatDoesNotLoadLeavesATenByTenOutline) {
  std::string good = test::bmpOf(cornerPicture());
  std::string hostile = good;
  test::set32(hostile, 18, 0x7FFFFFFF);  // absurd width
  const std::string paths[] = {
      (dir / "missing.bmp").string(),
      write("truncated.bmp", good.substr(0, good.size() / 2)),
      write("hostile.bmp", hostile),
      write("text.bmp", "not a picture"),
      dir.string(),
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p);
    // An element that showed a picture before loses it.
    CText e = picture(write("corners.bmp", good));
    renderPicture(e, 0, 0, ui);
    ASSERT_EQ(e.raster.width(), 100);
    e.filePath = p;
    renderPicture(e, 7, 8, ui);
    EXPECT_EQ(e.rect, (Rect{7, 8, 17, 18}));
    EXPECT_EQ(e.naturalRect, (Rect{0, 0, 100, 40}));  // kept: the document stores it as it was
    EXPECT_EQ(e.showRaster, 0);
    EXPECT_EQ(e.raster.width(), 1);
    EXPECT_EQ(e.raster.height(), 1);
    EXPECT_EQ(e.raster.width() == 1 && !e.raster.isColor ? e.raster.mono.at(0, 0) : 0, kMonoWhite);
  }
  EXPECT_TRUE(ui.messages.empty());  // no message for a file that does not load
}

TEST_F(PictureTest, StoredPathsAreGbk) {
  const std::string onDisk = write("图片.bmp", test::solidBmp(3, 2, 0x000000));
  CText e = picture(gbk(onDisk));
  ASSERT_NE(e.filePath, onDisk);
  renderPicture(e, 0, 0, ui);
  EXPECT_EQ(e.rect, (Rect{0, 0, 3, 2}));
  // A name that is not GBK is tried as the bytes it is.
  const std::string raw = write("\xff\xfe.bmp", test::solidBmp(5, 1, 0));
  CText r = picture(raw);
  renderPicture(r, 0, 0, ui);
  EXPECT_EQ(r.rect, (Rect{0, 0, 5, 1}));
}

}  // namespace
}  // namespace mq
