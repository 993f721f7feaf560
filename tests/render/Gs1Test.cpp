#include "render/Gs1.h"

#include <gtest/gtest.h>

#include "platform/Gbk.h"

namespace mq {
namespace {

TEST(Gs1, TakesWellFormedData) {
  const Gs1Check c = checkGs1("(01)09501101530003(17)270630(10)LOT42");
  ASSERT_TRUE(c.ok()) << gbkToUtf8Lossy(c.error);
  EXPECT_EQ(c.fields, (std::vector<Gs1Field>{{"01", "09501101530003"}, {"17", "270630"}, {"10", "LOT42"}}));
  const char* good[] = {
      "(17)270600",                   // day 00: the whole month, where the AI allows it
      "(11)240229",                   // a leap day
      "(15)000229",                   // 2000 was a leap year
      "(00)106141411234567897",       // SSCC
      "(3103)001250(21)ABC-123/x",    // a weight with three decimals, set 82 characters
      "(7003)2706301159",             // expiry date and time
      "(7007)270101270131",           // a harvest range
      "(253)9501101530003X1",         // a document type with its optional serial
      "(8010)A#-/9",                  // set 39
      "(90)a!\"%&'*+,-./:;<=>?_z",    // every set 82 punctuation but the brackets
      "(21)12345678901234567890",     // the longest serial
  };
  for (const char* g : good) EXPECT_TRUE(checkGs1(g).ok()) << g << ": " << gbkToUtf8Lossy(checkGs1(g).error);
}

TEST(Gs1, RefusesWithTheAiAndTheReason) {
  struct Case {
    const char* data;
    const char* error;
  } cases[] = {
      {"(17)270631", "(17) 270631：日期不存在"},
      {"(17)270229", "(17) 270229：日期不存在"},  // 2027 is no leap year
      {"(17)271300", "(17) 271300：日期不存在"},
      {"(7006)270600", "(7006) 270600：日期不存在"},  // no day 00 for a freezing date
      {"(7003)2706302400", "(7003) 2706302400：时间不存在"},
      {"(7007)270101270132", "(7007) 270101270132：日期不存在"},
      {"(01)09501101530004", "(01) 09501101530004：校验位应为3"},
      {"(00)106141411234567890", "(00) 106141411234567890：校验位应为7"},
      {"(01)0950110153000", "(01) 0950110153000：长度应为14位"},
      {"(17)2706300", "(17) 2706300：长度应为6位"},
      {"(21)123456789012345678901", "(21) 123456789012345678901：最多20位"},
      {"(7007)2701012", "(7007) 2701012：长度应为6位或12位"},
      {"(253)95011015300", "(253) 95011015300：长度应为13到30位"},
      {"(01)0950110153000A", "(01) 0950110153000A：第14位 'A' 不是数字"},
      {"(10)LOT 42", "(10) LOT 42：第4个字符 ' ' 不能用在这个应用标识符中"},
      {"(10)批号", "(10) 批号：第1个字符 '批' 不能用在这个应用标识符中"},
      {"(8010)a", "(8010) a：第1个字符 'a' 不能用在这个应用标识符中"},
      {"(19)1", "(19)：未知的应用标识符"},
      {"(3106)001250", "(3106)：未知的应用标识符"},  // a decimal point goes up to five places
      {"(1)1", "(1)：不是应用标识符"},
      {"(0A)1", "(0A)：不是应用标识符"},
      {"(10)", "(10)：没有数据"},
      {"(10)A(21)", "(21)：没有数据"},
      {"(10", "(10：缺少“)”"},
      {"01)09501101530003", "GS1数据要以括号中的应用标识符开头，如(01)"},
      {"", "没有GS1数据"},
  };
  for (const auto& c : cases) {
    const Gs1Check r = checkGs1(gbk(c.data));
    EXPECT_FALSE(r.ok()) << c.data;
    EXPECT_TRUE(r.fields.empty()) << c.data;
    EXPECT_EQ(gbkToUtf8Lossy(r.error), c.error) << c.data;
  }
}

TEST(Gs1, ElementStringsReadBackInBrackets) {
  struct Case {
    const char* raw;
    const char* bracketed;
  } cases[] = {
      // Fixed-length fields need no separator; a variable one does unless it ends the string.
      {"0109501101530003172706301" "0LOT42", "(01)09501101530003(17)270630(10)LOT42"},
      {"10LOT42\x1d" "21007", "(10)LOT42(21)007"},
      {"3103001250" "21A\x1d" "7003" "2706301159", "(3103)001250(21)A(7003)2706301159"},
      {"0109501101530003\x1d" "17270630", "(01)09501101530003(17)270630"},  // a separator after a fixed field
      {"19123", ""},          // no such AI
      {"0109501101", ""},     // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(gs1Bracketed(c.raw), c.bracketed) << c.raw;
}

}  // namespace
}  // namespace mq
