#include "render/Gs1.h"

#include <gtest/gtest.h>

#include "platform/Gbk.h"
#include "render/Gs1Dictionary.h"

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
      "(8010)9501101#-/9",            // set 39, after the company prefix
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
      {"(7003)2706302400", "(7003) 2706302400：时间不存在（时分是0000到2359）"},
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
      {"(8010)9501a", "(8010) 9501a：第5个字符 'a' 不能用在这个应用标识符中"},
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

// The AI syntax dictionary's rules, one AI string per case: taken, taken with a warning (an AI the
// product should also carry), or refused with the AI and the rule it breaks.
TEST(Gs1, DictionaryRulesTable) {
  constexpr const char* kTaken = "";
  struct Case {
    const char* data;
    const char* verdict;  // kTaken, "warn:" and the warning, or the refusal
  } cases[] = {
      // AIs the old table did not know.
      {"(01)09501101530003(7040)1A2B", kTaken},
      {"(01)09501101530003(7230)EMabc-123", kTaken},
      {"(01)09501101530003(7240)PROTO-7", kTaken},
      {"(01)09501101530003(7011)270101", kTaken},
      {"(01)09501101530003(7011)2701011230", kTaken},
      {"(00)106141411234567897(4330)001234-", kTaken},
      {"(8017)950110153000000007(7241)01", kTaken},
      {"(00)106141411234567897(8030)abc-_XYZ09==", kTaken},
      // Codes from ISO lists.
      {"(01)09501101530003(3912)978123", kTaken},
      {"(01)09501101530003(3912)000123", "(3912) 000123：货币代码000不存在（ISO 4217数字代码）"},
      {"(30)5(3932)156100", kTaken},
      {"(421)156100000", kTaken},
      {"(421)000100000", "(421) 000100000：国家代码000不存在（ISO 3166数字代码）"},
      {"(01)09501101530003(422)276", kTaken},
      {"(01)09501101530003(426)999", "(426) 999：国家代码999不存在（ISO 3166数字代码）"},
      {"(01)09501101530003(7030)999ABC", kTaken},
      {"(01)09501101530003(7030)000ABC", "(7030) 000ABC：国家代码000不存在（ISO 3166数字代码或999）"},
      {"(00)106141411234567897(4307)CN", kTaken},
      {"(00)106141411234567897(4307)XX", "(4307) XX：国家代码XX不存在（ISO 3166两位字母代码）"},
      {"(00)106141411234567897(7041)BX", kTaken},
      {"(00)106141411234567897(7041)QQQ", "(7041) QQQ：包装类型代码QQQ不存在（联合国欧洲经委会第21号建议）"},
      // Lengths of components: a company prefix first, whole country codes.
      {"(401)0614141ABC", kTaken},
      {"(401)ABC", "(401) ABC：要以至少4位数字的厂商识别代码开头"},
      {"(01)09501101530003(423)156276", kTaken},
      {"(01)09501101530003(423)1562", "(423) 1562：长度应为3位、6位、9位、12位或15位"},
      {"(01)09501101530003(8008)27063012", kTaken},
      {"(01)09501101530003(8008)270630123", "(8008) 270630123：长度应为8位、10位或12位"},
      {"(01)09501101530003(8008)2706301260", "(8008) 2706301260：时间不存在（分钟是00到59）"},
      // Check characters, IBAN, percent-encoding, piece of total, latitude, yes/no, media type.
      {"(415)9501101530003(8007)GB82WEST12345698765432", kTaken},
      {"(415)9501101530003(8007)GB82WEST12345698765431", "(8007) GB82WEST12345698765431：IBAN的校验位不对"},
      {"(415)9501101530003(8007)gb82WEST12345698765432", "(8007) gb82WEST12345698765432：IBAN的第1个字符 'g' 不对"},
      {"(8013)1987654Ad4X4bL5ttr2310c2K", kTaken},
      {"(8013)1987654Ad4X4bL5ttr2310cXK", "(8013) 1987654Ad4X4bL5ttr2310cXK：校验字符对应为2K"},
      {"(00)106141411234567897(4300)ACME%20Ltd", kTaken},
      {"(00)106141411234567897(4300)ACME%2GLtd", "(4300) ACME%2GLtd：第5个字符起的百分号编码不对（“%”后要有两位十六进制数）"},
      {"(8006)095011015300030102", kTaken},
      {"(8006)095011015300030302", "(8006) 095011015300030302：件号03大于总件数02"},
      {"(00)106141411234567897(4309)02790858483015297971", kTaken},
      {"(00)106141411234567897(4309)18000000013015297971", "(4309) 18000000013015297971：纬度超出范围（0000000000到1800000000）"},
      {"(00)106141411234567897(4321)1", kTaken},
      {"(00)106141411234567897(4321)2", "(4321) 2：只能是0（否）或1（是）"},
      {"(00)106141411234567897(4330)001234+", "(4330) 001234+：这一位只能是“-”"},
      {"(8017)950110153000000007(7241)50", "(7241) 50：媒体类型只能是01到10或80到99"},
      // Between the fields of one symbol.
      {"(01)09501101530003(10)A(10)A", kTaken},
      {"(01)09501101530003(10)A(10)B", "(10)出现了两次，数据不同：A和B"},
      {"(01)09501101530003(3102)001250(3103)001250", "(3102)和(3103)不能在同一个条码中（GS1规定二者互斥）"},
      {"(01)09501101530003(02)09501101530003", "(02)和(01)不能在同一个条码中（GS1规定二者互斥）"},
      {"(10)LOT42", "warn:(10)要求产品上还有(01)、(02)、(03)、(8006)或(8026)（可以在另一个条码中）"},
      {"(01)09501101530003(250)SN2", "warn:(250)要求产品上还有(01)(21)、(03)(21)或(8006)(21)（可以在另一个条码中）"},
  };
  for (const auto& c : cases) {
    const Gs1Check r = checkGs1(c.data);
    const std::string verdict = c.verdict;
    if (verdict.empty() || verdict.rfind("warn:", 0) == 0) {
      EXPECT_TRUE(r.ok()) << c.data << ": " << gbkToUtf8Lossy(r.error);
      if (verdict.empty()) continue;
      std::vector<std::string> warned;
      for (const std::string& w : r.warnings) warned.push_back("warn:" + gbkToUtf8Lossy(w));
      EXPECT_EQ(warned, std::vector<std::string>{verdict}) << c.data;
    } else {
      EXPECT_EQ(gbkToUtf8Lossy(r.error), verdict) << c.data;
    }
  }
}

TEST(Gs1, EveryRuleOfTheTableIsChecked) {
  EXPECT_STREQ(gs1DictionaryDate(), "2026-07-27");
  for (std::size_t i = 0; i < gs1::kEntryCount; ++i) {
    const gs1::Entry& e = gs1::kEntries[i];
    for (int k = 0; k < e.componentCount; ++k) {
      std::string rules = e.components[k].linters;
      for (std::size_t at = 0; at < rules.size();) {
        const std::size_t end = std::min(rules.find(',', at), rules.size());
        EXPECT_TRUE(gs1RuleKnown(rules.substr(at, end - at))) << e.first << " " << rules.substr(at, end - at);
        at = end + 1;
      }
    }
  }
}

TEST(Gs1, VariableFieldsAreFollowedBySeparators) {
  const Gs1Check c = checkGs1("(235)ABC123(10)LOT1(17)270630(01)09501101530003(22)S1");
  ASSERT_TRUE(c.ok()) << gbkToUtf8Lossy(c.error);
  EXPECT_TRUE(c.warnings.empty());
  EXPECT_EQ(gs1ElementString(c.fields), "235ABC123\x1d" "10LOT1\x1d" "17270630" "0109501101530003" "22S1");
  EXPECT_EQ(gs1DataCharacters(c.fields), 45u);
  EXPECT_TRUE(gs1NeedsSeparator("235"));
  EXPECT_TRUE(gs1NeedsSeparator("7006"));  // of fixed length, but not of predefined length
  EXPECT_FALSE(gs1NeedsSeparator("3103"));
  // Data written as the element string reads the same.
  EXPECT_EQ(checkGs1Data("0109501101530003" "10LOT1").fields, checkGs1("(01)09501101530003(10)LOT1").fields);
  EXPECT_FALSE(checkGs1Data("HELLO").ok());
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
