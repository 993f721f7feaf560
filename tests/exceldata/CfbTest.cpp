// The compound file under every .xls: streams in regular and mini sectors, and the damage a
// hostile or cut-off file brings (loops, stray indexes, short files), refused with a reason.
#include "exceldata/Cfb.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "XlsBuilders.h"

namespace mq {
namespace {

using cfb::CompoundFile;
using test::kFat;
using test::put32;

std::string pattern(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 % 251);
  return s;
}

// "Workbook" (5000 bytes: sectors 3..12), "Small" (100 bytes in the mini stream, mini
// sectors 0..1, mini stream container in sector 13).
std::string twoStreams() { return test::compoundFile({{u"Workbook", pattern(5000, 'a')}, {u"Small", pattern(100, 'z')}}); }

TEST(CompoundFile, ReadsRegularAndMiniStreamsByName) {
  const std::string file = twoStreams();
  CompoundFile cf;
  std::string error, copy;
  ASSERT_TRUE(cf.open(file, &error)) << error;
  std::string_view s;
  ASSERT_EQ(cf.stream("WORKBOOK", s, copy, &error), CompoundFile::Find::Found) << error;
  EXPECT_EQ(s, pattern(5000, 'a'));
  EXPECT_TRUE(copy.empty());  // one run of sectors: a view of the file
  ASSERT_EQ(cf.stream("Small", s, copy, &error), CompoundFile::Find::Found) << error;
  EXPECT_EQ(s, pattern(100, 'z'));
  EXPECT_EQ(cf.stream("Book", s, copy, &error), CompoundFile::Find::Absent);

  // Sectors out of order are gathered in chain order.
  std::string shuffled = file;
  auto at = [](size_t sector) { return 512 * (sector + 1); };
  std::string a = shuffled.substr(at(4), 512), b = shuffled.substr(at(5), 512);
  shuffled.replace(at(4), 512, b);
  shuffled.replace(at(5), 512, a);
  put32(shuffled, kFat + 4 * 3, 5);
  put32(shuffled, kFat + 4 * 5, 4);
  put32(shuffled, kFat + 4 * 4, 6);
  ASSERT_TRUE(cf.open(shuffled, &error)) << error;
  ASSERT_EQ(cf.stream("Workbook", s, copy, &error), CompoundFile::Find::Found) << error;
  EXPECT_EQ(s, pattern(5000, 'a'));
}

TEST(CompoundFile, DamageIsRefusedWithItsReason) {
  const std::string good = twoStreams();
  auto with = [&](auto change) {
    std::string f = good;
    change(f);
    return f;
  };
  struct Case {
    const char* what;
    std::string file;
    const char* stream;
    const char* reason;
  } cases[] = {
      {"FAT loop", with([](std::string& f) { put32(f, kFat + 4 * 6, 4); }), "Workbook", "loops"},
      {"FAT index past the end", with([](std::string& f) { put32(f, kFat + 4 * 6, 70000); }), "Workbook", "past the end"},
      {"chain ends early", with([](std::string& f) { put32(f, kFat + 4 * 6, 0xFFFFFFFE); }), "Workbook", "cut short"},
      {"file cut after the header", good.substr(0, 512 * 6), "Workbook", "cut short"},
      {"stream cut off", good.substr(0, 512 * 10), "Workbook", "cut short"},
      {"mini FAT loop", with([](std::string& f) { put32(f, 512 * 3, 0); }), "Small", "loops"},
      {"mini stream missing", with([](std::string& f) { put32(f, 512 * 2 + 116, 0xFFFFFFFE); }), "Small", "cut short"},
      {"directory loop", with([](std::string& f) { put32(f, 512 * 2 + 128 * 2 + 72, 1); }), "Book", "directory"},
      {"stream larger than the file", with([](std::string& f) { put32(f, 512 * 2 + 128 + 120, 1u << 30); }), "Workbook", "larger than the whole file"},
  };
  for (const auto& c : cases) {
    CompoundFile cf;
    std::string error, copy;
    std::string_view s;
    if (cf.open(c.file, &error)) {
      EXPECT_EQ(cf.stream(c.stream, s, copy, &error), CompoundFile::Find::Damaged) << c.what;
    }
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": [" << error << "]";
  }

  struct HeaderCase {
    const char* what;
    std::string file;
    const char* reason;
  } headers[] = {
      {"shorter than a header", good.substr(0, 300), "cut short"},
      {"byte order mark", with([](std::string& f) { f[0x1C] = 0; }), "header"},
      {"sector size", with([](std::string& f) { f[0x1E] = 10; }), "512 nor 4096"},
      {"more FAT sectors than the file", with([](std::string& f) { put32(f, 0x2C, 1000); }), "cut short"},
      {"FAT sectors that are not listed", with([](std::string& f) { put32(f, 0x2C, 3); }), "past the end"},
      {"FAT in a sector past the end", with([](std::string& f) { put32(f, 0x4C, 900); }), "past the end"},
      {"no root entry", with([](std::string& f) { f[512 * 2 + 66] = 1; }), "root entry"},
      {"directory past the end", with([](std::string& f) { put32(f, 0x30, 5000); }), "past the end"},
  };
  for (const auto& c : headers) {
    CompoundFile cf;
    std::string error;
    EXPECT_FALSE(cf.open(c.file, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": [" << error << "]";
  }
}

}  // namespace
}  // namespace mq
