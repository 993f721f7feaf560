// A real decoder as the client: zxing-cpp reads the pictures that Make writes. Every symbology,
// awkward data included, either scans as exactly the data given (with the standard's check digit
// or leading zero) or is refused with a reason; none scans as other data.
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "BarcodeTestSupport.h"

using namespace barvel_test;

namespace {

constexpr int kQuiet = 10;  // modules of white on either side
constexpr int kScale = 3;   // pixels per module

// Lays the pictures side by side (gap modules apart) inside a quiet zone, scaled up.
std::vector<uint8_t> scaled(const std::vector<Picture>& parts, int gap, int& w, int& h) {
  int modules = 2 * kQuiet;
  for (size_t i = 0; i < parts.size(); ++i) modules += parts[i].width + (i ? gap : 0);
  w = modules * kScale;
  h = 0;
  for (const Picture& p : parts) h = std::max(h, p.height);
  std::vector<uint8_t> lum(static_cast<size_t>(w) * h, 255);
  int x0 = kQuiet;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) x0 += gap;
    const Picture& p = parts[i];
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        for (int k = 0; k < kScale; ++k)
          lum[static_cast<size_t>(y) * w + (x0 + x) * kScale + k] = p.at(x, y);
    x0 += p.width;
  }
  return lum;
}

// Run widths of a picture row, bar first ("2111..."), as the standards publish them.
std::string runWidths(const Picture& p, int y) {
  std::string out;
  int run = 0;
  bool bar = true;
  for (int x = 0; x < p.width; ++x) {
    const bool black = p.at(x, y) == 0;
    if (black == bar) {
      ++run;
    } else {
      out += static_cast<char>('0' + run);
      bar = black;
      run = 1;
    }
  }
  out += static_cast<char>('0' + run);
  return out;
}

class BarcodeDecode : public ScratchDir {
 protected:
  // Make's picture, or an empty one (width 0) when Make refuses; a refusal must leave no file.
  Picture make(const std::string& text, int symbology, int height = 60) {
    const std::string out = file("d.bmp");
    std::filesystem::remove(out);
    if (Library::get().make(text.c_str(), symbology, height, out.c_str()) < 0) {
      EXPECT_FALSE(std::filesystem::exists(out)) << text;
      return {};
    }
    return parseBmp(readFile(out));
  }
  ZXing::Result read(const std::vector<Picture>& parts, ZXing::BarcodeFormat format,
                     ZXing::DecodeHints hints = {}, int gap = 0) {
    int w = 0, h = 0;
    const std::vector<uint8_t> lum = scaled(parts, gap, w, h);
    hints.setFormats(format);
    return ZXing::ReadBarcode({lum.data(), w, h, ZXing::ImageFormat::Lum}, hints);
  }
};

constexpr const char* kRefused = "\x01refused";

struct Row {
  int symbology;
  std::string text;
  std::string scans;  // what a scanner reads, or kRefused
};

std::string digits(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('0' + (i * 7 + 3) % 10);
  return s;
}

TEST_F(BarcodeDecode, EverySymbologyScansAsItsDataOrRefuses) {
  using F = ZXing::BarcodeFormat;
  const F formats[24] = {F::ITF,     F::None,    F::None,    F::Code39,  F::Code39,  F::Code128,
                         F::Code128, F::Code128, F::Code93,  F::Code93,  F::None,    F::None,
                         F::Codabar, F::EAN8,    F::EAN13,   F::UPCA,    F::UPCE,    F::UPCE,
                         F::EAN13,   F::EAN13,   F::Code128, F::Code128, F::Code128, F::Code128};
  const std::string gbkText = "\xcc\xf5\xc2\xeb";  // two Chinese characters in GBK
  const std::string longest(255, 'W'), tooLong(256, 'W');
  const std::vector<Row> rows = {
      // Interleaved 2 of 5: digits in pairs, an odd count with a leading zero.
      {0, "1234567890", "1234567890"}, {0, "12345", "012345"}, {0, digits(255), "0" + digits(255)},
      {0, "  00123456  ", "00123456"}, {0, "12a456", kRefused}, {0, "", kRefused}, {0, digits(256), kRefused},
      // Code 39: its 43 characters; a star, lower case or anything else is refused.
      {3, "CODE-39 $/+%.", "CODE-39 $/+%."}, {3, "A", "A"}, {3, longest, longest},
      {3, "AB*C", kRefused}, {3, "Lot", kRefused}, {3, "", kRefused}, {3, tooLong, kRefused},
      {3, gbkText, kRefused},
      {4, "Hello, World! a~{|}@`\t*", "Hello, World! a~{|}@`\t*"}, {4, std::string(255, 'z'), std::string(255, 'z')},
      {4, "caf\xE9", kRefused}, {4, gbkText, kRefused},
      // Code 128 in one set: what the set cannot hold is refused, never replaced.
      {5, "HELLO 123 !\"#_", "HELLO 123 !\"#_"}, {5, "TAB\tEND", "TAB\tEND"}, {5, "Lot a1", kRefused},
      {6, "Hello, World ~{|}\x7F", "Hello, World ~{|}\x7F"}, {6, std::string(255, 'w'), std::string(255, 'w')},
      {6, "\xE9", kRefused}, {6, "a\tb", kRefused}, {6, gbkText, kRefused},
      {7, "1234567890", "1234567890"}, {7, "123", "0123"}, {7, "7", "07"}, {7, "12a4", kRefused},
      // Code 93 and its full-ASCII form.
      {8, "CODE 93-$/+%.", "CODE 93-$/+%."}, {8, "abc", kRefused}, {8, "A[B", kRefused},
      {9, "Code 93: a~{}@`", "Code 93: a~{}@`"}, {9, "\xE9", kRefused},
      // Codabar: A to D start and stop the symbol, so they are refused inside the data.
      {12, "0123456789-$:/.+", "0123456789-$:/.+"}, {12, "12B4", kRefused}, {12, "1x", kRefused},
      // EAN and UPC: one digit short gets its check digit, full length has it verified.
      {13, "96385074", "96385074"}, {13, "9638507", "96385074"}, {13, "1", "00000017"},
      {13, "96385070", kRefused}, {13, "123456789", kRefused}, {13, "9638507x", kRefused},
      {14, "5901234123457", "5901234123457"}, {14, "590123412345", "5901234123457"},
      {14, "036000291452", "0360002914522"}, {14, "5901234123450", kRefused}, {14, "59012341234570", kRefused},
      // Only blanks are trimmed: a GBK character or a full-width space next to the digits is refused.
      {14, " 590123412345  ", "5901234123457"}, {14, "590123412345\xD6\xD0", kRefused},
      {14, "\xA1\xA1" "590123412345", kRefused}, {7, "12\xA1\xA1", kRefused}, {0, "\t1234", kRefused},
      {15, "036000291452", "036000291452"}, {15, "03600029145", "036000291452"},
      {15, "036000291453", kRefused}, {15, "0360002914520", kRefused},
      // UPC-E: six digits, or the number system first, or that and the check digit.
      {16, "123456", "01234565"}, {16, "0123456", "01234565"}, {16, "01234565", "01234565"},
      {16, "456780", "04567802"}, {16, "001234", "00012344"}, {16, "000000", "00000000"},
      {16, "01234566", kRefused}, {16, "1234565", kRefused}, {16, "012345650", kRefused},
      {17, "123456", "11234562"}, {17, "11234562", "11234562"}, {17, "01234565", kRefused},
      // GS1-128 and automatic Code 128.
      // GS1-128 in its three sets: FNC1 after the start, and the group separator read back as such.
      {20, "0112345678901231", "0112345678901231"}, {20, "10ABC", "10ABC"}, {20, "lot", kRefused},
      {20, "10AB\x1d" "21C", "10AB\x1d" "21C"},
      {21, "10lot\x1d" "21x", "10lot\x1d" "21x"}, {21, "\xE9", kRefused},
      {22, "0112345678901231", "0112345678901231"}, {22, "12a4", kRefused}, {22, "123", "123"},
      {22, "0109501101530003" "2112345", "0109501101530003" "2112345"},
      {22, "10123\x1d" "2112", "10123\x1d" "2112"},
      // Automatic Code 128 carries all-digit data exactly, odd counts included.
      {23, "AB1234CD", "AB1234CD"}, {23, "AB123", "AB123"}, {23, "12345", "12345"}, {23, "00001", "00001"},
      {23, "7", "7"}, {23, digits(255), digits(255)},
      {23, "Lot 2024-05-17 #42 ok", "Lot 2024-05-17 #42 ok"}, {23, "a\x01" "b", "a\x01" "b"},
      {23, "abc123456789xyz", "abc123456789xyz"}, {23, std::string(255, '~'), std::string(255, '~')},
      {23, "caf\xE9", kRefused}, {23, gbkText, kRefused}, {23, "", kRefused},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.symbology) + " \"" + r.text.substr(0, 40) + "\"");
    const Picture p = make(r.text, r.symbology);
    if (r.scans == kRefused) {
      EXPECT_EQ(p.width, 0);
      continue;
    }
    ASSERT_GT(p.width, 0);
    ZXing::DecodeHints hints;
    hints.setTryCode39ExtendedMode(r.symbology == 4);
    const ZXing::Result got = read({p}, formats[r.symbology], hints);
    ASSERT_TRUE(got.isValid());
    EXPECT_EQ(got.text(), r.scans);
  }
}

// A second reader, zbar (its command-line scanner), reads the same symbols as the same data. Its
// names and habits: UPC-A and UPC-E with their own names when enabled, Codabar with its start and
// stop characters, Code 39 without the full-ASCII reading. It does not read UPC-E of number
// system 1 nor the add-ons alone.
TEST_F(BarcodeDecode, ZbarReadsTheSameData) {
  const char* zbarimg = "/usr/bin/zbarimg";
  if (!std::filesystem::exists(zbarimg)) GTEST_SKIP() << "zbarimg (Debian zbar-tools) is not installed";
  const std::vector<std::tuple<int, std::string, std::string>> rows = {
      {0, "12345", "I2/5:012345"},
      {0, "1234567890", "I2/5:1234567890"},
      {3, "CODE-39 $/+%.", "CODE-39:CODE-39 $/+%."},
      {4, "Hello a", "CODE-39:H+E+L+L+O +A"},
      {5, "HELLO 123 !\"#_", "CODE-128:HELLO 123 !\"#_"},
      {6, "Hello, World ~{|}", "CODE-128:Hello, World ~{|}"},
      {7, "123", "CODE-128:0123"},
      {8, "CODE 93-$/+%.", "CODE-93:CODE 93-$/+%."},
      {9, "Code 93: a~{}@`", "CODE-93:Code 93: a~{}@`"},
      {12, "0123456789-$:/.+", "Codabar:A0123456789-$:/.+B"},
      {13, "9638507", "EAN-8:96385074"},
      {14, "590123412345", "EAN-13:5901234123457"},
      {15, "03600029145", "UPC-A:036000291452"},
      {16, "123456", "UPC-E:01234565"},
      {16, "456780", "UPC-E:04567802"},
      {20, "0112345678901231", "CODE-128:0112345678901231"},
      {21, "10lot", "CODE-128:10lot"},
      {22, "0112", "CODE-128:0112"},
      {22, "10123", "CODE-128:10123"},
      {23, "12345", "CODE-128:12345"},
      {23, "Lot 2024-05-17 #42 ok", "CODE-128:Lot 2024-05-17 #42 ok"},
      {23, "AB1234CD", "CODE-128:AB1234CD"},
  };
  const std::string pgm = file("z.pgm");
  for (const auto& [sym, text, scans] : rows) {
    SCOPED_TRACE(std::to_string(sym) + " \"" + text + "\"");
    const Picture p = make(text, sym);
    ASSERT_GT(p.width, 0);
    int w = 0, h = 0;
    const std::vector<uint8_t> lum = scaled({p}, 0, w, h);
    {
      std::ofstream out(pgm, std::ios::binary);
      out << "P5\n" << w << " " << h << "\n255\n";
      out.write(reinterpret_cast<const char*>(lum.data()), static_cast<std::streamsize>(lum.size()));
    }
    const std::string cmd = std::string(zbarimg) + " -q -Supca.enable -Supce.enable " + pgm + " 2>/dev/null";
    std::FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string got;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) got += buf;
    pclose(f);
    while (!got.empty() && got.back() == '\n') got.pop_back();
    EXPECT_EQ(got, scans);
  }
}

TEST_F(BarcodeDecode, AddOnsScanAfterAnEan13) {
  ZXing::DecodeHints hints;
  hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Require);
  for (const auto& [sym, addOn, scans] : std::vector<std::tuple<int, std::string, std::string>>{
           {18, "12", "12"}, {18, "7", "07"}, {19, "51234", "51234"}, {19, "90000", "90000"}, {19, "5", "00005"}}) {
    SCOPED_TRACE(addOn);
    const ZXing::Result r =
        read({make("5901234123457", 14), make(addOn, sym)}, ZXing::BarcodeFormat::EAN13, hints, 9);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(r.text(), "5901234123457 " + scans);
  }
  EXPECT_EQ(make("123", 18).width, 0);
  EXPECT_EQ(make("123456", 19).width, 0);
}

TEST_F(BarcodeDecode, Gs1StartIsReadAsFnc1) {
  for (int sym : {20, 21, 22}) {
    const ZXing::Result a = read({make("0112345678901231", sym)}, ZXing::BarcodeFormat::Code128);
    ASSERT_TRUE(a.isValid()) << sym;
    EXPECT_EQ(a.symbologyIdentifier(), "]C1") << sym;
  }
  const ZXing::Result b = read({make("0112345678901231", 23)}, ZXing::BarcodeFormat::Code128);
  ASSERT_TRUE(b.isValid());
  EXPECT_EQ(b.symbologyIdentifier(), "]C0");
}

// The symbologies the decoder does not read, against their standards' bar widths.
TEST_F(BarcodeDecode, UnreadSymbologiesMatchTheirStandardsWidths) {
  const std::vector<std::tuple<int, std::string, std::string>> cases = {
      // Industrial 2 of 5: start, '1' (wide narrow narrow narrow wide bars), stop.
      {1, "1", "212111" "2111111121" "21112"},
      // MSI: start, the bits of 1 and of its check digit 8, stop.
      {10, "1", "21" "12121221" "21121212" "121"},
  };
  for (const auto& [sym, text, widths] : cases) {
    const Picture p = make(text, sym, 20);
    ASSERT_GT(p.width, 0) << sym;
    for (int y : {0, 19}) EXPECT_EQ(runWidths(p, y), widths) << sym << " row " << y;
  }
  EXPECT_EQ(make("1a", 1).width, 0);
  EXPECT_EQ(make("x", 2).width, 0);
  EXPECT_EQ(make("12-3", 10).width, 0);
}

TEST_F(BarcodeDecode, PostnetHalfBarsStandOnTheBaseline) {
  // Frame bar, the digits 10000 and the correction digit 9 (1 is half half half full full, 0
  // full full half half half, 9 full half full half half), frame bar; half bars 2/5 of 40 rows
  // high and the baseline row, at the bottom.
  const Picture p = make("10000", 11, 40);
  std::string kinds = "X..h..h..h..X..X..";  // X full bar, h half bar, . space
  for (int d = 0; d < 4; ++d) kinds += "X..X..h..h..h..";
  kinds += "X..h..X..h..h..X";
  ASSERT_EQ(p.width, static_cast<int>(kinds.size()));
  for (int x = 0; x < p.width; ++x)
    for (int y = 0; y < 40; ++y) {
      const bool black = kinds[x] == 'X' || (kinds[x] == 'h' && y >= 23);
      EXPECT_EQ(p.at(x, y), black ? 0 : 255) << x << "," << y;
    }
  EXPECT_EQ(make("1.2", 11).width, 0);
  EXPECT_EQ(make("1", 11).width, 0);  // a ZIP code has 5, 9 or 11 digits
}

}  // namespace
