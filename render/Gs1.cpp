#include "render/Gs1.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/Gbk.h"
#include "render/Gs1Dictionary.h"

namespace mq {
namespace {

using gs1::Component;
using gs1::Entry;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

const Entry* findAi(std::string_view ai) {
  if (!allDigits(ai)) return nullptr;
  for (std::size_t i = 0; i < gs1::kEntryCount; ++i) {
    const Entry& e = gs1::kEntries[i];
    if (std::strlen(e.first) != ai.size()) continue;
    if (ai.compare(e.first) >= 0 && ai.compare(e.last) <= 0) return &e;
  }
  return nullptr;
}

// The AI at the start of an element string: AIs are prefix-free, so at most one length fits.
const Entry* aiAt(std::string_view s, std::size_t* length) {
  for (std::size_t n = 2; n <= 4 && n <= s.size(); ++n)
    if (const Entry* e = findAi(s.substr(0, n))) {
      *length = n;
      return e;
    }
  return nullptr;
}

// An AI against an "ex" or "req" item: the AI itself, or a pattern whose 'n' stands for any digit.
bool aiMatches(std::string_view pattern, std::string_view ai) {
  if (pattern.size() != ai.size()) return false;
  for (std::size_t i = 0; i < ai.size(); ++i)
    if (pattern[i] == 'n' ? !isDigit(ai[i]) : pattern[i] != ai[i]) return false;
  return true;
}

std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> out;
  if (s.empty()) return out;
  std::size_t at = 0;
  while (true) {
    const std::size_t next = s.find(by, at);
    out.push_back(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) return out;
    at = next + 1;
  }
}

// ---- character sets ----

constexpr std::string_view kSet82 =
    "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kSet32 = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

bool inSet39(char ch) { return isDigit(ch) || (ch >= 'A' && ch <= 'Z') || ch == '#' || ch == '-' || ch == '/'; }
bool inSet64(char ch) {
  return isDigit(ch) || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '-' || ch == '_';
}

bool inSet(char set, char ch) {
  switch (set) {
    case 'N': return isDigit(ch);
    case 'Y': return inSet39(ch);
    case 'Z': return inSet64(ch);
    default: return kSet82.find(ch) != std::string_view::npos;
  }
}

// The character at byte `at` of GBK text, whole (one or two bytes).
std::string characterAt(std::string_view s, std::size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  return std::string(s.substr(at, b >= 0x81 && b <= 0xFE && at + 1 < s.size() ? 2 : 1));
}

// ---- the rules of the components ----

int num(std::string_view s, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = 0; i < n; ++i) v = v * 10 + (s[at + i] - '0');
  return v;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A month and day that exist in the year; day 00 where it stands for the whole month.
bool dayExists(int year, int mm, int dd, bool dayZeroAllowed) {
  static constexpr int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mm < 1 || mm > 12) return false;
  if (dd == 0) return dayZeroAllowed;
  return dd <= (mm == 2 && leapYear(year) ? 29 : len[mm - 1]);
}

// A YYMMDD date names the year within 50 years back and 49 ahead of 2000 + YY's century, so 00 is
// 2000 (a leap year) and every YY divisible by 4 is a leap year of the century GS1 means.
bool yymmdd(std::string_view s, bool dayZeroAllowed) {
  return s.size() == 6 && dayExists(2000 + num(s, 0, 2), num(s, 2, 2), num(s, 4, 2), dayZeroAllowed);
}

char checkDigit(std::string_view digits) {
  int sum = 0;
  // From the right, the digits before the check digit weigh 3, 1, 3, ...
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int d = digits[digits.size() - 1 - i] - '0';
    sum += i % 2 == 0 ? 3 * d : d;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The check character pair of an alphanumeric key: data characters by their place in set 82,
// weighted from the right by the primes 2, 3, 5, ..., summed modulo 1021 and split into two set-32
// characters of five bits each.
std::string checkPair(std::string_view data) {
  static constexpr int primes[] = {2,   3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,
                                   53,  59,  61,  67,  71,  73,  79,  83,  89,  97,  101, 103, 107, 109, 113,
                                   127, 131, 137, 139, 149, 151, 157, 163, 167, 173, 179, 181, 191, 193, 197,
                                   199, 211, 223, 227, 229, 233, 239, 241, 251, 257, 263, 269, 271, 277, 281,
                                   283, 293, 307, 311, 313, 317, 331, 337, 347, 349, 353, 359, 367, 373, 379,
                                   383, 389, 397, 401, 409, 419, 421, 431, 433, 439, 443, 449, 457, 461, 463,
                                   467, 479, 487, 491, 499, 503, 509};
  if (data.size() > sizeof primes / sizeof primes[0]) return {};
  unsigned sum = 0;
  for (std::size_t i = 0; i < data.size(); ++i)
    sum += static_cast<unsigned>(kSet82.find(data[i])) * static_cast<unsigned>(primes[data.size() - 1 - i]);
  sum %= 1021;
  return {kSet32[sum >> 5], kSet32[sum & 31]};
}

template <std::size_t W>
bool listed(const char (*list)[W], std::size_t count, std::string_view code) {
  const auto* end = list + count;
  const auto* it = std::lower_bound(list, end, code, [](const char* a, std::string_view b) { return b.compare(a) > 0; });
  return it != end && code == *it;
}

bool countryNumeric(std::string_view c) { return listed(gs1::kCountryNumeric, gs1::kCountryNumericCount, c); }
bool countryAlpha2(std::string_view c) { return listed(gs1::kCountryAlpha2, gs1::kCountryAlpha2Count, c); }

// IBAN: two letters of a country, two check digits, then letters and digits up to 34 in all;
// moved four places round and read with letters as 10 to 35, the number is 1 modulo 97.
std::string ibanProblem(std::string_view s) {
  if (s.size() < 5) return gbk("IBAN太短");
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool letter = c >= 'A' && c <= 'Z';
    const bool ok = i < 2 ? letter : i < 4 ? isDigit(c) : letter || isDigit(c);
    if (!ok) return gbk("IBAN的第") + std::to_string(i + 1) + gbk("个字符 '") + std::string(1, c) + gbk("' 不对");
  }
  if (!countryAlpha2(s.substr(0, 2))) return gbk("IBAN的国家代码") + std::string(s.substr(0, 2)) + gbk("不存在");
  const std::string moved = std::string(s.substr(4)) + std::string(s.substr(0, 4));
  int rest = 0;
  for (char c : moved) {
    const int v = isDigit(c) ? c - '0' : c - 'A' + 10;
    rest = (v >= 10 ? rest * 100 + v : rest * 10 + v) % 97;
  }
  if (rest != 1) return gbk("IBAN的校验位不对");
  return "";
}

bool hexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Why `part` breaks the rule, "" when it keeps it. Every reason names the rule it applies.
std::string ruleProblem(std::string_view rule, std::string_view part) {
  auto is = [&](const char* name) { return rule == name; };
  if (is("csum")) {
    const char want = checkDigit(part.substr(0, part.size() - 1));
    if (part.back() != want) return gbk("校验位应为") + std::string(1, want);
    return "";
  }
  if (is("csumalpha")) {
    if (part.size() < 2) return gbk("缺少校验字符对");
    for (std::size_t i = part.size() - 2; i < part.size(); ++i)
      if (kSet32.find(part[i]) == std::string_view::npos)
        return gbk("校验字符对的第") + std::to_string(i + 3 - part.size()) + gbk("个字符 '") + std::string(1, part[i]) +
               gbk("' 不是校验字符");
    const std::string want = checkPair(part.substr(0, part.size() - 2));
    if (want.empty()) return gbk("数据太长，无法计算校验字符对");
    if (part.substr(part.size() - 2) != want) return gbk("校验字符对应为") + want;
    return "";
  }
  if (is("gcppos1") || is("gcppos2")) {
    const std::size_t from = is("gcppos2") ? 1 : 0;
    if (part.size() < from + 4 || !allDigits(part.substr(from, 4)))
      return gbk(from ? "从第2位起要有至少4位数字的厂商识别代码" : "要以至少4位数字的厂商识别代码开头");
    return "";
  }
  if (is("yymmdd") || is("yymmd0")) return yymmdd(part, is("yymmd0")) ? "" : gbk("日期不存在");
  if (is("yyyymmdd") || is("yyyymmd0"))
    return part.size() == 8 && dayExists(num(part, 0, 4), num(part, 4, 2), num(part, 6, 2), is("yyyymmd0"))
               ? ""
               : gbk("日期不存在");
  if (is("hh")) return num(part, 0, 2) <= 23 ? "" : gbk("时间不存在（小时是00到23）");
  if (is("mi")) return num(part, 0, 2) <= 59 ? "" : gbk("时间不存在（分钟是00到59）");
  if (is("ss")) return num(part, 0, 2) <= 59 ? "" : gbk("时间不存在（秒是00到59）");
  if (is("hhmi"))
    return num(part, 0, 2) <= 23 && num(part, 2, 2) <= 59 ? "" : gbk("时间不存在（时分是0000到2359）");
  if (is("iso3166"))
    return countryNumeric(part) ? "" : gbk("国家代码") + std::string(part) + gbk("不存在（ISO 3166数字代码）");
  if (is("iso3166999"))
    return part == "999" || countryNumeric(part) ? ""
                                                 : gbk("国家代码") + std::string(part) + gbk("不存在（ISO 3166数字代码或999）");
  if (is("iso3166alpha2"))
    return countryAlpha2(part) ? "" : gbk("国家代码") + std::string(part) + gbk("不存在（ISO 3166两位字母代码）");
  if (is("iso4217"))
    return listed(gs1::kCurrencyNumeric, gs1::kCurrencyNumericCount, part)
               ? ""
               : gbk("货币代码") + std::string(part) + gbk("不存在（ISO 4217数字代码）");
  if (is("iban")) return ibanProblem(part);
  if (is("pcenc")) {
    for (std::size_t i = 0; i < part.size(); ++i)
      if (part[i] == '%' && (i + 2 >= part.size() || !hexDigit(part[i + 1]) || !hexDigit(part[i + 2])))
        return gbk("第") + std::to_string(i + 1) + gbk("个字符起的百分号编码不对（“%”后要有两位十六进制数）");
    return "";
  }
  if (is("pieceoftotal")) {
    const int piece = num(part, 0, 2), total = num(part, 2, 2);
    if (piece == 0 || total == 0) return gbk("件号和总件数不能为00");
    if (piece > total) return gbk("件号") + std::string(part.substr(0, 2)) + gbk("大于总件数") + std::string(part.substr(2, 2));
    return "";
  }
  if (is("latitude"))
    return std::string(part) <= "1800000000" ? "" : gbk("纬度超出范围（0000000000到1800000000）");
  if (is("longitude"))
    return std::string(part) <= "3600000000" ? "" : gbk("经度超出范围（0000000000到3600000000）");
  if (is("yesno")) return part == "0" || part == "1" ? "" : gbk("只能是0（否）或1（是）");
  if (is("hyphen")) return part == "-" ? "" : gbk("这一位只能是“-”");
  if (is("nonzero")) return std::all_of(part.begin(), part.end(), [](char c) { return c == '0'; }) ? gbk("不能全为0") : "";
  if (is("zero")) return part == "0" ? "" : gbk("这一位只能是0");
  if (is("winding")) return part == "0" || part == "1" || part == "9" ? "" : gbk("卷绕方向只能是0、1或9");
  if (is("nozeroprefix")) return part.size() > 1 && part[0] == '0' ? gbk("不能以0开头") : "";
  if (is("hasnondigit")) return allDigits(part) ? gbk("至少要有一个不是数字的字符") : "";
  if (is("mediatype")) {
    const int v = num(part, 0, 2);
    return (v >= 1 && v <= 10) || v >= 80 ? "" : gbk("媒体类型只能是01到10或80到99");
  }
  if (is("iso5218"))
    return part == "0" || part == "1" || part == "2" || part == "9" ? "" : gbk("性别代码只能是0、1、2或9（ISO 5218）");
  if (is("posinseqslash")) {
    if (part.size() != 3 || !isDigit(part[0]) || part[1] != '/' || !isDigit(part[2]) || part[0] == '0' ||
        part[0] > part[2])
      return gbk("要写成“序号/总数”，序号在1到总数之间");
    return "";
  }
  if (is("importeridx")) {
    const char c = part.empty() ? 0 : part[0];
    const bool ok = part.size() == 1 && (isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_');
    return ok ? "" : gbk("进口商索引只能是一个数字、字母、“-”或“_”");
  }
  if (is("packagetype"))
    return listed(gs1::kPackageTypes, gs1::kPackageTypesCount, part)
               ? ""
               : gbk("包装类型代码") + std::string(part) + gbk("不存在（联合国欧洲经委会第21号建议）");
  if (is("couponcode") || is("couponposoffer"))
    return allDigits(part) ? "" : gbk("优惠券代码只能是数字");
  // A table made from a newer dictionary may name a rule this program does not have: such data
  // is refused rather than taken unchecked.
  return gbk("这个程序没有规则“") + std::string(rule) + gbk("”，不能检查");
}

constexpr const char* kRules[] = {
    "csum",   "csumalpha", "gcppos1",      "gcppos2",       "yymmdd",        "yymmd0",  "yyyymmdd",
    "yyyymmd0", "hh",      "mi",           "ss",            "hhmi",          "iso3166", "iso3166999",
    "iso3166alpha2", "iso4217", "iban",    "pcenc",         "pieceoftotal",  "latitude", "longitude",
    "yesno",  "hyphen",    "nonzero",      "zero",          "winding",       "nozeroprefix", "hasnondigit",
    "mediatype", "iso5218", "posinseqslash", "importeridx", "packagetype",   "couponcode", "couponposoffer",
};

// The lengths a field's data may have: the fixed components, then each optional one in turn, the
// last taking what is left of its range.
std::vector<std::pair<int, int>> lengthRanges(const Entry& e) {
  std::vector<std::pair<int, int>> out;
  int total = 0;
  for (int i = 0; i < e.componentCount; ++i) {
    const Component& c = e.components[i];
    if (c.optional && total > 0) out.push_back({total, total});
    if (c.min == c.max) {
      total += c.max;
    } else {
      out.push_back({total + c.min, total + c.max});
      return out;
    }
  }
  out.push_back({total, total});
  return out;
}

std::string lengthRule(const Entry& e) {
  const auto ranges = lengthRanges(e);
  if (ranges.size() == 1) {
    const auto [lo, hi] = ranges[0];
    if (lo == hi) return gbk("长度应为") + std::to_string(hi) + gbk("位");
    if (lo <= 1) return gbk("最多") + std::to_string(hi) + gbk("位");
    return gbk("长度应为") + std::to_string(lo) + gbk("到") + std::to_string(hi) + gbk("位");
  }
  bool single = true;
  for (const auto& r : ranges) single = single && r.first == r.second;
  if (!single) return gbk("长度应为") + std::to_string(ranges.front().first) + gbk("到") + std::to_string(ranges.back().second) + gbk("位");
  std::string s = gbk("长度应为");
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i) s += gbk(i + 1 == ranges.size() ? "或" : "、");
    s += std::to_string(ranges[i].first) + gbk("位");
  }
  return s;
}

std::size_t fixedLength(const Entry& e) {
  std::size_t n = 0;
  for (int i = 0; i < e.componentCount; ++i) n += static_cast<std::size_t>(e.components[i].max);
  return n;
}

// Why a field's data does not fit its AI, or "" when it does.
std::string fieldProblem(const Entry& e, std::string_view data) {
  // Components take prefixes of their length in turn; optional ones may be left out once the data
  // has ended, and only the last may vary in length.
  std::size_t at = 0;
  for (int i = 0; i < e.componentCount; ++i) {
    const Component& c = e.components[i];
    if (at == data.size() && c.optional) break;
    const std::size_t left = data.size() - at;
    const std::size_t n = c.min == c.max ? static_cast<std::size_t>(c.max) : std::min(left, static_cast<std::size_t>(c.max));
    if (left < n || n < static_cast<std::size_t>(c.min)) return lengthRule(e);
    const std::string_view part = data.substr(at, n);
    for (std::size_t k = 0; k < n; ++k) {
      if (inSet(c.cset, part[k])) continue;
      // base64url may end in up to two '=' of padding.
      if (c.cset == 'Z' && part[k] == '=' && n - k <= 2 && part.find_first_not_of('=', k) == std::string_view::npos)
        continue;
      const std::string pos = std::to_string(at + k + 1);
      const std::string shown = characterAt(data, at + k);
      if (c.cset == 'N') return gbk("第") + pos + gbk("位 '") + shown + gbk("' 不是数字");
      return gbk("第") + pos + gbk("个字符 '") + shown + gbk("' 不能用在这个应用标识符中");
    }
    for (std::string_view rule : split(c.linters, ','))
      if (std::string why = ruleProblem(rule, part); !why.empty()) return why;
    at += n;
  }
  if (at < data.size()) return lengthRule(e);
  return "";
}

std::string head(std::string_view ai) { return "(" + std::string(ai) + ")"; }

// The rules between the fields of one symbol: an AI given twice must carry the same data, and no
// two AIs that exclude each other; an AI that asks for another one missing gets a warning.
void checkPairs(Gs1Check& r) {
  const auto& f = r.fields;
  for (std::size_t i = 0; i < f.size(); ++i)
    for (std::size_t j = i + 1; j < f.size(); ++j)
      if (f[i].ai == f[j].ai && f[i].data != f[j].data) {
        r.error = head(f[i].ai) + gbk("出现了两次，数据不同：") + f[i].data + gbk("和") + f[j].data;
        return;
      }
  for (std::size_t i = 0; i < f.size(); ++i) {
    const Entry* e = findAi(f[i].ai);
    for (std::string_view ex : split(e->excludes, ','))
      for (std::size_t j = 0; j < f.size(); ++j)
        if (f[j].ai != f[i].ai && aiMatches(ex, f[j].ai)) {
          r.error = head(f[i].ai) + gbk("和") + head(f[j].ai) + gbk("不能在同一个条码中（GS1规定二者互斥）");
          return;
        }
  }
  std::set<std::string> warned;
  for (const Gs1Field& field : f) {
    const Entry* e = findAi(field.ai);
    for (std::string_view list : split(e->required, ';')) {
      bool met = false;
      std::string wanted;
      const auto groups = split(list, ',');
      for (std::size_t g = 0; g < groups.size(); ++g) {
        bool all = true;
        std::string shown;
        for (std::string_view want : split(groups[g], '+')) {
          shown += head(want);
          all = all && std::any_of(f.begin(), f.end(), [&](const Gs1Field& o) { return aiMatches(want, o.ai); });
        }
        met = met || all;
        if (g) wanted += gbk(g + 1 == groups.size() ? "或" : "、");
        wanted += shown;
      }
      if (!met && warned.insert(field.ai + ":" + std::string(list)).second)
        r.warnings.push_back(head(field.ai) + gbk("要求产品上还有") + wanted + gbk("（可以在另一个条码中）"));
    }
  }
}

}  // namespace

Gs1Check checkGs1(std::string_view s) {
  Gs1Check r;
  auto refuse = [&](std::string why) {
    r.fields.clear();
    r.warnings.clear();
    r.error = std::move(why);
    return r;
  };
  if (s.empty()) return refuse(gbk("没有GS1数据"));
  if (s[0] != '(') return refuse(gbk("GS1数据要以括号中的应用标识符开头，如(01)"));
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t close = s.find(')', at);
    if (close == std::string_view::npos) return refuse(std::string(s.substr(at)) + gbk("：缺少“)”"));
    const std::string ai(s.substr(at + 1, close - at - 1));
    const std::size_t next = std::min(s.find('(', close), s.size());
    const std::string data(s.substr(close + 1, next - close - 1));
    if (ai.size() < 2 || ai.size() > 4 || !allDigits(ai)) return refuse(head(ai) + gbk("：不是应用标识符"));
    const Entry* entry = findAi(ai);
    if (!entry) return refuse(head(ai) + gbk("：未知的应用标识符"));
    if (data.empty()) return refuse(head(ai) + gbk("：没有数据"));
    if (const std::string why = fieldProblem(*entry, data); !why.empty()) return refuse(head(ai) + " " + data + gbk("：") + why);
    r.fields.push_back({ai, data});
    at = next;
  }
  checkPairs(r);
  if (!r.error.empty()) return refuse(r.error);
  return r;
}

Gs1Check checkGs1Data(std::string_view data) {
  if (data.empty() || data[0] == '(') return checkGs1(data);
  const std::string bracketed = gs1Bracketed(data);
  if (bracketed.empty()) {
    Gs1Check r;
    r.error = gbk("不是GS1数据：要写成括号中的应用标识符加数据，如(01)09501101530003(10)ABC");
    return r;
  }
  return checkGs1(bracketed);
}

bool gs1NeedsSeparator(std::string_view ai) {
  const Entry* e = findAi(ai);
  return !e || !e->predefinedLength;
}

std::string gs1ElementString(const std::vector<Gs1Field>& fields, char separator) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out += fields[i].ai + fields[i].data;
    if (i + 1 < fields.size() && gs1NeedsSeparator(fields[i].ai)) out += separator;
  }
  return out;
}

std::size_t gs1DataCharacters(const std::vector<Gs1Field>& fields) { return gs1ElementString(fields).size(); }

std::string gs1Bracketed(std::string_view s) {
  std::string out;
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t aiLength = 0;
    const Entry* entry = aiAt(s.substr(at), &aiLength);
    if (!entry) return {};
    out += head(s.substr(at, aiLength));
    at += aiLength;
    std::size_t end;
    if (entry->predefinedLength) {
      end = at + fixedLength(*entry);
      if (end > s.size()) return {};
    } else {
      end = std::min(s.find('\x1d', at), s.size());
    }
    if (end == at) return {};
    out += s.substr(at, end - at);
    at = end < s.size() && s[end] == '\x1d' ? end + 1 : end;
  }
  return out;
}

const char* gs1DictionaryDate() { return gs1::kDictionaryDate; }

bool gs1RuleKnown(std::string_view rule) {
  return std::any_of(std::begin(kRules), std::end(kRules), [&](const char* r) { return rule == r; });
}

}  // namespace mq
