#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/Bmp.h"
#include "tests/support/BmpWriter.h"

namespace mq {
namespace {

using test::assemble;
using test::BmpLayout;
using test::packRows;
using Rows = std::vector<std::vector<uint32_t>>;

const std::vector<uint32_t> kPalette8 = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
const std::vector<uint32_t> kPalette2 = {0x102030, 0xF0E0D0};

// A 5 x 3 picture of palette indices, top row first: odd width, so every depth pads its rows.
const Rows kIndices = {{0, 1, 2, 3, 4}, {5, 6, 7, 0, 1}, {2, 3, 4, 5, 6}};

Rows mapRows(const Rows& rows, auto f) {
  Rows out = rows;
  for (auto& r : out)
    for (auto& v : r) v = f(v);
  return out;
}

ColorBitmap surfaceOf(const Rows& rows) {
  ColorBitmap c(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 0);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) c.set(static_cast<int32_t>(x), static_cast<int32_t>(y), rows[y][x]);
  return c;
}

uint32_t rgb(uint32_t i) { return kPalette8[i]; }
uint32_t r8(uint32_t c) { return c >> 16 & 0xFF; }
uint32_t g8(uint32_t c) { return c >> 8 & 0xFF; }
uint32_t b8(uint32_t c) { return c & 0xFF; }

struct Variant {
  const char* name;
  BmpLayout layout;
  ColorBitmap expected;
};

// Every depth, header size, row order and colour layout, each decoding to a known picture.
std::vector<Variant> variants() {
  std::vector<Variant> v;
  const ColorBitmap colours = surfaceOf(mapRows(kIndices, rgb));
  auto indexed = [&](const char* name, uint16_t bpp, uint32_t header, bool topDown, std::vector<uint32_t> palette,
                     uint32_t used = 0) {
    const bool two = bpp == 1;
    Rows idx = two ? mapRows(kIndices, [](uint32_t i) { return i % 2; }) : kIndices;
    BmpLayout s;
    s.width = 5;
    s.height = topDown ? -3 : 3;
    s.bpp = bpp;
    s.headerSize = header;
    s.palette = palette;
    s.colorsUsed = used;
    s.pixels = packRows(idx, bpp, topDown);
    v.push_back({name, s, surfaceOf(mapRows(idx, [&](uint32_t i) { return palette[i]; }))});
  };
  indexed("1 bit", 1, 40, false, kPalette2);
  indexed("1 bit top-down", 1, 40, true, kPalette2);
  indexed("1 bit core header", 1, 12, false, kPalette2);
  indexed("4 bit, 8 colours used", 4, 40, false, kPalette8, 8);
  indexed("4 bit core header, short palette", 4, 12, false, kPalette8);
  indexed("8 bit, palette ends where the pixels start", 8, 40, false, kPalette8);
  std::vector<uint32_t> full(256, 0x123456);
  std::copy(kPalette8.begin(), kPalette8.end(), full.begin());
  indexed("8 bit, full palette", 8, 40, false, full);
  indexed("8 bit v5 header top-down", 8, 124, true, kPalette8, 8);
  indexed("8 bit v4 header", 8, 108, false, kPalette8, 8);

  auto direct = [&](const char* name, uint16_t bpp, uint32_t header, uint32_t compression, std::array<uint32_t, 4> masks,
                    bool after, bool topDown, auto pack) {
    BmpLayout s;
    s.width = 5;
    s.height = topDown ? -3 : 3;
    s.bpp = bpp;
    s.headerSize = header;
    s.compression = compression;
    s.masks = masks;
    s.masksAfterHeader = after;
    s.pixels = packRows(mapRows(kIndices, [&](uint32_t i) { return pack(rgb(i)); }), bpp, topDown);
    v.push_back({name, s, colours});
  };
  auto p555 = [](uint32_t c) { return (r8(c) >> 3) << 10 | (g8(c) >> 3) << 5 | b8(c) >> 3; };
  auto p565 = [](uint32_t c) { return (r8(c) >> 3) << 11 | (g8(c) >> 2) << 5 | b8(c) >> 3; };
  auto same = [](uint32_t c) { return c; };
  auto junkAlpha = [](uint32_t c) { return c | 0xAB000000u; };
  auto rgba = [](uint32_t c) { return r8(c) | g8(c) << 8 | b8(c) << 16 | 0x7Fu << 24; };
  auto ten = [](uint32_t c) { return (r8(c) ? 0x3FFu : 0) << 20 | (g8(c) ? 0x3FFu : 0) << 10 | (b8(c) ? 0x3FFu : 0); };
  direct("16 bit 5-5-5", 16, 40, 0, {}, false, false, p555);
  direct("16 bit 5-5-5 top-down", 16, 40, 0, {}, false, true, p555);
  direct("16 bit 5-6-5 masks after header", 16, 40, 3, {0xF800, 0x07E0, 0x001F}, true, false, p565);
  direct("16 bit 5-6-5 v3 header", 16, 56, 3, {0xF800, 0x07E0, 0x001F, 0}, false, false, p565);
  direct("24 bit", 24, 40, 0, {}, false, false, same);
  direct("24 bit top-down", 24, 40, 0, {}, false, true, same);
  direct("24 bit core header", 24, 12, 0, {}, false, false, same);
  direct("24 bit v4 header", 24, 108, 0, {}, false, false, same);
  direct("32 bit, alpha byte ignored", 32, 40, 0, {}, false, false, junkAlpha);
  direct("32 bit masks in v2 header, bytes R G B A", 32, 52, 3, {0xFF, 0xFF00, 0xFF0000}, false, false, rgba);
  direct("32 bit alpha bit fields after header", 32, 40, 6, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}, true, true, rgba);
  direct("32 bit 10-bit channels, v5 header", 32, 124, 3, {0x3FF00000, 0xFFC00, 0x3FF, 0}, false, false, ten);

  // RLE8, 6 x 4, bottom row first: runs, an absolute stretch with its pad byte, a jump, a run
  // longer than the row, and an early end that leaves the rest at palette colour 0.
  {
    BmpLayout s;
    s.width = 6;
    s.height = 4;
    s.bpp = 8;
    s.compression = 1;
    s.palette = kPalette8;
    s.pixels = std::string("\x03\x02" "\x00\x03\x05\x06\x07\x00" "\x00\x00"   // bottom row: 2 2 2 5 6 7
                           "\x02\x01" "\x00\x02\x02\x01"                       // 1 1, then 2 right, 1 up
                           "\x02\x04" "\x00\x00"                               // 4 4 at x 4, 5
                           "\x08\x03" "\x00\x01", 24);                         // a run cut at the edge, end
    v.push_back({"RLE8", s, surfaceOf(mapRows(Rows{{3, 3, 3, 3, 3, 3}, {0, 0, 0, 0, 4, 4}, {1, 1, 0, 0, 0, 0}, {2, 2, 2, 5, 6, 7}}, rgb))});
  }
  // RLE4, 5 x 2: alternating nibble runs and an absolute stretch of five nibbles padded to 4 bytes.
  {
    BmpLayout s;
    s.width = 5;
    s.height = 2;
    s.bpp = 4;
    s.compression = 2;
    s.palette = kPalette8;
    s.colorsUsed = 8;
    s.pixels = std::string("\x03\x12" "\x02\x67" "\x00\x00"      // bottom row: 1 2 1 6 7
                           "\x00\x05\x34\x56\x70\x00" "\x00\x01", 14);
    s.sizeImage = static_cast<uint32_t>(s.pixels.size());
    v.push_back({"RLE4", s, surfaceOf(mapRows(Rows{{3, 4, 5, 6, 7}, {1, 2, 1, 6, 7}}, rgb))});
  }
  return v;
}

TEST(Bmp, DecodesEveryVariant) {
  for (const auto& c : variants()) {
    SCOPED_TRACE(c.name);
    BmpError err = BmpError::Corrupt;
    auto got = decodeBmp(assemble(c.layout), &err);
    ASSERT_TRUE(got) << bmpErrorText(err);
    EXPECT_EQ(err, BmpError::None);
    EXPECT_EQ(*got, c.expected);
  }
}

TEST(Bmp, EveryTruncationIsRefused) {
  // Only the last row's padding (at most 3 bytes) may be missing; any shorter file is refused.
  for (const auto& c : variants()) {
    SCOPED_TRACE(c.name);
    const std::string file = assemble(c.layout);
    for (size_t n = 0; n + 3 < file.size(); ++n) {
      BmpError err = BmpError::None;
      ASSERT_FALSE(decodeBmp(std::string_view(file).substr(0, n), &err)) << "accepted " << n << " of " << file.size();
      EXPECT_NE(err, BmpError::None);
    }
  }
}

TEST(Bmp, HostileHeadersAreRefused) {
  BmpLayout base;
  base.width = 5;
  base.height = 3;
  base.bpp = 24;
  base.pixels = packRows(mapRows(kIndices, rgb), 24, false);
  ASSERT_TRUE(decodeBmp(assemble(base)));

  struct Case {
    const char* name;
    std::string file;
    BmpError error;
  };
  auto with = [&](auto change) {
    BmpLayout s = base;
    change(s);
    return assemble(s);
  };
  std::string notBm = assemble(base);
  notBm[0] = 'P';
  std::string oddHeader = assemble(base);
  test::set32(oddHeader, 14, 20);
  std::string os2 = assemble(base);
  test::set32(os2, 14, 64);
  std::string longPalette = with([](BmpLayout& s) {
    s.bpp = 8;
    s.colorsUsed = 256;
    s.palette.assign(10, 0);
    s.pixels.clear();
    s.offBits = 0;  // no pixel offset that would shorten the palette
  });
  std::string rleNoEnd = with([](BmpLayout& s) {
    s.bpp = 8, s.compression = 1, s.palette = kPalette8;
    s.pixels = std::string("\x05\x01\x00\x00\x05\x01", 6);  // two rows of three, and the data stops
  });
  std::string rleLongStretch = with([](BmpLayout& s) {
    s.bpp = 8, s.compression = 1, s.palette = kPalette8;
    s.pixels = std::string("\x00\xFE\x01\x02", 4);  // an absolute stretch of 254 bytes in a 4-byte file
  });
  const Case cases[] = {
      {"empty", "", BmpError::NotBmp},
      {"signature only", "BM", BmpError::Truncated},
      {"no signature", notBm, BmpError::NotBmp},
      {"unknown header size", oddHeader, BmpError::NotBmp},
      {"OS/2 2.x header", os2, BmpError::Unsupported},
      {"width 0", with([](BmpLayout& s) { s.width = 0; }), BmpError::Corrupt},
      {"negative width", with([](BmpLayout& s) { s.width = -5; }), BmpError::Corrupt},
      {"height 0", with([](BmpLayout& s) { s.height = 0; }), BmpError::Corrupt},
      {"height INT_MIN", with([](BmpLayout& s) { s.height = INT32_MIN; }), BmpError::TooLarge},
      {"side above the limit", with([](BmpLayout& s) { s.width = kMaxBmpSide + 1; s.height = 1; }), BmpError::TooLarge},
      {"pixel count above the limit", with([](BmpLayout& s) { s.width = s.height = 30000; }), BmpError::TooLarge},
      {"size that overflows 32 bits", with([](BmpLayout& s) { s.width = s.height = INT32_MAX; s.bpp = 32; }), BmpError::TooLarge},
      {"2 bits per pixel", with([](BmpLayout& s) { s.bpp = 2; }), BmpError::Unsupported},
      {"embedded JPEG", with([](BmpLayout& s) { s.bpp = 0; s.compression = 4; }), BmpError::Unsupported},
      {"embedded PNG", with([](BmpLayout& s) { s.compression = 5; }), BmpError::Unsupported},
      {"unknown compression", with([](BmpLayout& s) { s.compression = 99; }), BmpError::Unsupported},
      {"RLE8 on 4 bits", with([](BmpLayout& s) { s.bpp = 4; s.compression = 1; s.palette = kPalette8; }), BmpError::Corrupt},
      {"RLE top-down", with([](BmpLayout& s) { s.bpp = 8; s.compression = 1; s.height = -3; s.palette = kPalette8; }), BmpError::Corrupt},
      {"bit fields on 24 bits", with([](BmpLayout& s) { s.compression = 3; s.masksAfterHeader = true; }), BmpError::Corrupt},
      {"gapped mask", with([](BmpLayout& s) { s.bpp = 32; s.compression = 3; s.headerSize = 52; s.masks = {0xF0F0, 0xFF0000, 0xFF}; }), BmpError::Corrupt},
      {"masks missing after header", with([](BmpLayout& s) { s.bpp = 16; s.compression = 3; s.pixels.clear(); s.offBits = 54; }), BmpError::Truncated},
      {"palette larger than the file", longPalette, BmpError::Truncated},
      {"pixel offset past the end", with([](BmpLayout& s) { s.offBits = 1u << 30; }), BmpError::Truncated},
      {"pixel offset inside the header", with([](BmpLayout& s) { s.offBits = 20; }), BmpError::Corrupt},
      {"half the pixels", with([](BmpLayout& s) { s.width = s.height = 100; s.pixels.assign(15000, '\x7F'); }), BmpError::Truncated},
      {"RLE without its end", rleNoEnd, BmpError::Truncated},
      {"RLE stretch past the end", rleLongStretch, BmpError::Truncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BmpError err = BmpError::None;
    EXPECT_FALSE(decodeBmp(c.file, &err));
    EXPECT_EQ(err, c.error) << bmpErrorText(err);
  }
}

TEST(Bmp, RleJumpsPastTheEndAndUnknownIndicesAreHarmless) {
  // A jump beyond the last row ends the picture; an index beyond the palette reads black.
  BmpLayout s;
  s.width = 4;
  s.height = 2;
  s.bpp = 8;
  s.compression = 1;
  s.palette = {0xFFFFFF, 0xFF0000};
  s.colorsUsed = 2;
  s.pixels = std::string("\x02\x01\x02\x09\x00\x02\xFF\xFF", 8);
  auto got = decodeBmp(assemble(s));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, surfaceOf({{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, {0xFF0000, 0xFF0000, 0x000000, 0x000000}}));
}

TEST(Bmp, LoadsFromDiskAndRefusesWhatIsNoFile) {
  auto dir = std::filesystem::temp_directory_path() / ("mq_bmp_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream((dir / "a.bmp").string(), std::ios::binary) << test::solidBmp(3, 2, 0x336699);
  auto got = loadBmp((dir / "a.bmp").string());
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, ColorBitmap(3, 2, 0x336699));
  BmpError err = BmpError::None;
  EXPECT_FALSE(loadBmp((dir / "missing.bmp").string(), &err));
  EXPECT_EQ(err, BmpError::Unreadable);
  EXPECT_FALSE(loadBmp(dir.string(), &err));
  EXPECT_EQ(err, BmpError::Unreadable);
  // A pipe named by a document must not hang the program waiting for a writer.
  const std::string fifo = (dir / "pipe.bmp").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(loadBmp(fifo, &err));
  EXPECT_EQ(err, BmpError::Unreadable);
  EXPECT_FALSE(loadBmp("/dev/zero", &err));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mq
