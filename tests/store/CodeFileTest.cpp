// Code files for a pool: the encodings they come in, and the codes a label cannot print refused
// with their line, never taken in part.
#include <gtest/gtest.h>

#include "store/CodeFile.h"

namespace mq {
namespace {

std::string utf16(const std::u16string& s, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : s) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

TEST(CodeFileTest, EveryEncodingGivesTheSameCodes) {
  const std::vector<std::string> codes{"0104012345100001", "批次A-7", "Z9"};
  const std::pair<const char*, std::string> cases[] = {
      {"UTF-8", "0104012345100001\n批次A-7\nZ9\n"},
      {"UTF-8, CR LF, blanks and empty lines", "  0104012345100001\r\n\r\n批次A-7 \r\nZ9"},
      {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" "0104012345100001\n批次A-7\nZ9\n"},
      {"UTF-16 LE", utf16(u"0104012345100001\r\n批次A-7\r\nZ9\r\n", false)},
      {"UTF-16 BE", utf16(u"0104012345100001\n批次A-7\nZ9", true)},
  };
  for (const auto& [what, bytes] : cases) {
    std::string error;
    auto got = readCodeText(bytes, &error);
    ASSERT_TRUE(got) << what << ": " << error;
    EXPECT_EQ(*got, codes) << what;
  }
}

TEST(CodeFileTest, ACodeTheLabelCannotPrintRefusesTheFileWithItsLine) {
  const std::pair<std::string, const char*> cases[] = {
      {std::string("A1\nA2\0x\nA3", 10), "line 2: the code holds a NUL byte"},
      // UTF-16 without a byte-order mark reads as bytes with NULs in them.
      {std::string("A\0001\0\n\0", 6), "line 1: the code holds a NUL byte"},
      {"A1\n\xB9\xFA\xBC\xD2\n", "line 2: the code holds bytes that are not UTF-8"},
      {"A1\nA2\nA\x1b[2J\n", "line 3: the code holds a control character (U+001B)"},
      {"A1\nA\tB\n", "line 2: the code holds a control character (U+0009)"},
      // Characters GBK has not would print as "?", and "A😀" and "A😁" become one code.
      {"A1\nA\xF0\x9F\x98\x80\nA\xF0\x9F\x98\x81\n", "line 2: the code holds \"\xF0\x9F\x98\x80\" (U+1F600), which the label cannot print"},
      {"A1\n\xED\xA0\x80\n", "line 2: the code holds bytes that are not UTF-8"},  // a surrogate
      {utf16(u"A1\nA\xD800" u"B", false), "line 2: a UTF-16 character cut in half"},
      {utf16(u"A1", false) + "x", "the UTF-16 file ends in half a character"},
  };
  for (const auto& [bytes, message] : cases) {
    std::string error;
    EXPECT_FALSE(readCodeText(bytes, &error)) << message;
    EXPECT_EQ(error.rfind(message, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace mq
