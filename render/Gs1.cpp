#include "render/Gs1.h"

#include <cstring>
#include <optional>

#include "platform/Gbk.h"

namespace mq {
namespace {

// An AI and the form of its data. In the AI, 'n' stands for a decimal point position 0..5 and 'm'
// for any digit. The data is one or more components separated by blanks, each a character set
// (N digits, X the 82 characters of GS1's set 82, Y the 39 of set 39), a length ("14" fixed,
// "1-20" variable, "0-17" a component that may be left out) and what it must also be:
//   c  its last digit is the GS1 check digit of the others
//   d  a date YYMMDD that exists;  z  the same, where a day of 00 stands for a whole month
//   r  a date YYMMDD, or a range of two (YYMMDDYYMMDD)
//   h  an hour 00..23;  t  a time HHMM
struct AiForm {
  const char* ai;
  const char* form;
};

constexpr AiForm kAis[] = {
    {"00", "N18c"},        {"01", "N14c"},         {"02", "N14c"},        {"10", "X1-20"},
    {"11", "N6z"},         {"12", "N6z"},          {"13", "N6z"},         {"15", "N6z"},
    {"16", "N6z"},         {"17", "N6z"},          {"20", "N2"},          {"21", "X1-20"},
    {"22", "X1-20"},       {"235", "X1-28"},       {"240", "X1-30"},      {"241", "X1-30"},
    {"242", "N1-6"},       {"243", "X1-20"},       {"250", "X1-30"},      {"251", "X1-30"},
    {"253", "N13c X0-17"}, {"254", "X1-20"},       {"255", "N13c N0-12"}, {"30", "N1-8"},
    {"310n", "N6"},        {"311n", "N6"},         {"312n", "N6"},        {"313n", "N6"},
    {"314n", "N6"},        {"315n", "N6"},         {"316n", "N6"},        {"320n", "N6"},
    {"321n", "N6"},        {"322n", "N6"},         {"323n", "N6"},        {"324n", "N6"},
    {"325n", "N6"},        {"326n", "N6"},         {"327n", "N6"},        {"328n", "N6"},
    {"329n", "N6"},        {"330n", "N6"},         {"331n", "N6"},        {"332n", "N6"},
    {"333n", "N6"},        {"334n", "N6"},         {"335n", "N6"},        {"336n", "N6"},
    {"337n", "N6"},        {"340n", "N6"},         {"341n", "N6"},        {"342n", "N6"},
    {"343n", "N6"},        {"344n", "N6"},         {"345n", "N6"},        {"346n", "N6"},
    {"347n", "N6"},        {"348n", "N6"},         {"349n", "N6"},        {"350n", "N6"},
    {"351n", "N6"},        {"352n", "N6"},         {"353n", "N6"},        {"354n", "N6"},
    {"355n", "N6"},        {"356n", "N6"},         {"357n", "N6"},        {"360n", "N6"},
    {"361n", "N6"},        {"362n", "N6"},         {"363n", "N6"},        {"364n", "N6"},
    {"365n", "N6"},        {"366n", "N6"},         {"367n", "N6"},        {"368n", "N6"},
    {"369n", "N6"},        {"37", "N1-8"},         {"390m", "N1-15"},     {"391m", "N3 N1-15"},
    {"392m", "N1-15"},     {"393m", "N3 N1-15"},   {"394n", "N4"},        {"395n", "N6"},
    {"400", "X1-30"},      {"401", "X1-30"},       {"402", "N17c"},       {"403", "X1-30"},
    {"410", "N13c"},       {"411", "N13c"},        {"412", "N13c"},       {"413", "N13c"},
    {"414", "N13c"},       {"415", "N13c"},        {"416", "N13c"},       {"417", "N13c"},
    {"420", "X1-20"},      {"421", "N3 X1-9"},     {"422", "N3"},         {"423", "N3 N0-12"},
    {"424", "N3"},         {"425", "N3 N0-12"},    {"426", "N3"},         {"427", "X1-3"},
    {"4300", "X1-35"},     {"4301", "X1-35"},      {"4302", "X1-70"},     {"4303", "X1-70"},
    {"4304", "X1-70"},     {"4305", "X1-70"},      {"4306", "X1-70"},     {"4307", "X2"},
    {"4308", "X1-30"},     {"4309", "N20"},        {"4310", "X1-35"},     {"4311", "X1-35"},
    {"4312", "X1-70"},     {"4313", "X1-70"},      {"4314", "X1-70"},     {"4315", "X1-70"},
    {"4316", "X1-70"},     {"4317", "X2"},         {"4318", "X1-20"},     {"4319", "X1-30"},
    {"4320", "X1-35"},     {"4321", "N1"},         {"4322", "N1"},        {"4323", "N1"},
    {"4324", "N6d N4t"},   {"4325", "N6d N4t"},    {"4326", "N6d"},       {"7001", "N13"},
    {"7002", "X1-30"},     {"7003", "N6d N4t"},    {"7004", "N1-4"},      {"7005", "X1-12"},
    {"7006", "N6d"},       {"7007", "N6r"},        {"7008", "X1-3"},      {"7009", "X1-10"},
    {"7010", "X1-2"},      {"7020", "X1-20"},      {"7021", "X1-20"},     {"7022", "X1-20"},
    {"7023", "X1-30"},     {"7030", "N3 X1-27"},   {"7031", "N3 X1-27"},  {"7032", "N3 X1-27"},
    {"7033", "N3 X1-27"},  {"7034", "N3 X1-27"},   {"7035", "N3 X1-27"},  {"7036", "N3 X1-27"},
    {"7037", "N3 X1-27"},  {"7038", "N3 X1-27"},   {"7039", "N3 X1-27"},  {"710", "X1-20"},
    {"711", "X1-20"},      {"712", "X1-20"},       {"713", "X1-20"},      {"714", "X1-20"},
    {"715", "X1-20"},      {"8001", "N14"},        {"8002", "X1-20"},     {"8003", "N14c X0-16"},
    {"8004", "X1-30"},     {"8005", "N6"},         {"8006", "N14c N4"},   {"8007", "X1-34"},
    {"8008", "N6d N2h N0-4"}, {"8009", "X1-50"},   {"8010", "Y1-30"},     {"8011", "N1-12"},
    {"8012", "X1-20"},     {"8013", "X1-25"},      {"8017", "N18c"},      {"8018", "N18c"},
    {"8019", "N1-10"},     {"8020", "X1-25"},      {"8026", "N14c N4"},   {"8110", "X1-70"},
    {"8111", "N4"},        {"8112", "X1-70"},      {"8200", "X1-70"},     {"90", "X1-30"},
    {"91", "X1-90"},       {"92", "X1-90"},        {"93", "X1-90"},       {"94", "X1-90"},
    {"95", "X1-90"},       {"96", "X1-90"},        {"97", "X1-90"},       {"98", "X1-90"},
    {"99", "X1-90"},
};

struct Component {
  char set = 'N';
  int min = 0, max = 0;
  char check = 0;  // 0, or one of c d z r h t
};

std::vector<Component> componentsOf(const char* form) {
  std::vector<Component> out;
  const char* p = form;
  while (*p) {
    Component c;
    c.set = *p++;
    c.min = 0;
    while (*p >= '0' && *p <= '9') c.min = c.min * 10 + (*p++ - '0');
    c.max = c.min;
    if (*p == '-') {
      ++p;
      c.max = 0;
      while (*p >= '0' && *p <= '9') c.max = c.max * 10 + (*p++ - '0');
    }
    if (*p && *p != ' ') c.check = *p++;
    if (c.check == 'r') c.max = 12;  // a date or two
    out.push_back(c);
    while (*p == ' ') ++p;
  }
  return out;
}

bool aiMatches(const char* pattern, std::string_view ai) {
  if (std::strlen(pattern) != ai.size()) return false;
  for (std::size_t i = 0; i < ai.size(); ++i) {
    const char p = pattern[i], a = ai[i];
    if (p == 'n' ? !(a >= '0' && a <= '5') : p == 'm' ? !(a >= '0' && a <= '9') : p != a) return false;
  }
  return true;
}

const AiForm* findAi(std::string_view ai) {
  for (const auto& f : kAis)
    if (aiMatches(f.ai, ai)) return &f;
  return nullptr;
}

// The AI at the start of an element string: AIs are prefix-free, so at most one length fits.
const AiForm* aiAt(std::string_view s, std::size_t* length) {
  for (std::size_t n = 2; n <= 4 && n <= s.size(); ++n)
    if (const AiForm* f = findAi(s.substr(0, n))) {
      *length = n;
      return f;
    }
  return nullptr;
}

// The field's length when every component is of one length, else nullopt.
std::optional<std::size_t> fixedLength(const AiForm& f) {
  std::size_t n = 0;
  for (const auto& c : componentsOf(f.form)) {
    if (c.min != c.max) return std::nullopt;
    n += static_cast<std::size_t>(c.max);
  }
  return n;
}

bool inSet82(char ch) {
  static constexpr std::string_view others = "!\"%&'()*+,-./:;<=>?_";
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
         others.find(ch) != std::string_view::npos;
}

bool inSet39(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || ch == '#' || ch == '-' || ch == '/'; }

int num(std::string_view s, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = 0; i < n; ++i) v = v * 10 + (s[at + i] - '0');
  return v;
}

// YYMMDD exists. Every year a GS1 date can name (a century round the present) is a leap year
// exactly when YY is a multiple of 4, 2000 included.
bool dateExists(std::string_view s, bool dayZeroAllowed) {
  static constexpr int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int yy = num(s, 0, 2), mm = num(s, 2, 2), dd = num(s, 4, 2);
  if (mm < 1 || mm > 12) return false;
  if (dd == 0) return dayZeroAllowed;
  return dd <= (mm == 2 && yy % 4 == 0 ? 29 : len[mm - 1]);
}

char gs1CheckDigit(std::string_view digits) {
  int sum = 0;
  // From the right, the digits before the check digit weigh 3, 1, 3, ...
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int d = digits[digits.size() - 1 - i] - '0';
    sum += i % 2 == 0 ? 3 * d : d;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string lengthRule(const Component& c) {
  if (c.check == 'r') return gbk("长度应为6位或12位");
  if (c.min == c.max) return gbk("长度应为") + std::to_string(c.max) + gbk("位");
  if (c.min <= 1) return gbk("最多") + std::to_string(c.max) + gbk("位");
  return gbk("长度应为") + std::to_string(c.min) + gbk("到") + std::to_string(c.max) + gbk("位");
}

// The character at byte `at` of GBK text, whole (one or two bytes).
std::string characterAt(std::string_view s, std::size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  return std::string(s.substr(at, b >= 0x81 && b <= 0xFE && at + 1 < s.size() ? 2 : 1));
}

// Why a field's data does not fit its AI's form, or "" when it does.
std::string fieldProblem(const AiForm& f, std::string_view data) {
  const std::vector<Component> parts = componentsOf(f.form);
  // Fixed components come first; the last one may vary and takes the rest.
  std::size_t minTotal = 0, maxTotal = 0;
  for (const auto& c : parts) minTotal += static_cast<std::size_t>(c.min), maxTotal += static_cast<std::size_t>(c.max);
  std::size_t at = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Component& c = parts[i];
    std::size_t n = i + 1 == parts.size() ? data.size() - std::min(at, data.size()) : static_cast<std::size_t>(c.max);
    if (at + n > data.size() || n < static_cast<std::size_t>(c.min) || n > static_cast<std::size_t>(c.max) ||
        (c.check == 'r' && n != 6 && n != 12)) {
      if (parts.size() == 1) return lengthRule(c);
      if (minTotal == maxTotal) return gbk("长度应为") + std::to_string(maxTotal) + gbk("位");
      return gbk("长度应为") + std::to_string(minTotal) + gbk("到") + std::to_string(maxTotal) + gbk("位");
    }
    const std::string_view part = data.substr(at, n);
    for (std::size_t k = 0; k < n; ++k) {
      const char ch = part[k];
      const bool ok = c.set == 'N' ? (ch >= '0' && ch <= '9') : c.set == 'Y' ? inSet39(ch) : inSet82(ch);
      if (!ok) {
        const std::string pos = std::to_string(at + k + 1);
        const std::string shown = characterAt(data, at + k);
        if (c.set == 'N') return gbk("第") + pos + gbk("位 '") + shown + gbk("' 不是数字");
        return gbk("第") + pos + gbk("个字符 '") + shown + gbk("' 不能用在这个应用标识符中");
      }
    }
    switch (c.check) {
      case 'c': {
        const char want = gs1CheckDigit(part.substr(0, n - 1));
        if (part[n - 1] != want) return gbk("校验位应为") + std::string(1, want);
        break;
      }
      case 'd':
      case 'z':
        if (!dateExists(part, c.check == 'z')) return gbk("日期不存在");
        break;
      case 'r':
        if (!dateExists(part, false) || (n == 12 && !dateExists(part.substr(6), false))) return gbk("日期不存在");
        break;
      case 'h':
        if (num(part, 0, 2) > 23) return gbk("时间不存在");
        break;
      case 't':
        if (num(part, 0, 2) > 23 || num(part, 2, 2) > 59) return gbk("时间不存在");
        break;
      default: break;
    }
    at += n;
  }
  return "";
}

}  // namespace

Gs1Check checkGs1(std::string_view s) {
  Gs1Check r;
  auto refuse = [&](std::string why) {
    r.fields.clear();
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
    const std::string head = "(" + ai + ")";
    bool digits = ai.size() >= 2 && ai.size() <= 4;
    for (char ch : ai) digits = digits && ch >= '0' && ch <= '9';
    if (!digits) return refuse(head + gbk("：不是应用标识符"));
    const AiForm* form = findAi(ai);
    if (!form) return refuse(head + gbk("：未知的应用标识符"));
    if (data.empty()) return refuse(head + gbk("：没有数据"));
    if (const std::string why = fieldProblem(*form, data); !why.empty()) return refuse(head + " " + data + gbk("：") + why);
    r.fields.push_back({ai, data});
    at = next;
  }
  return r;
}

std::string gs1Bracketed(std::string_view s) {
  std::string out;
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t aiLength = 0;
    const AiForm* form = aiAt(s.substr(at), &aiLength);
    if (!form) return {};
    out += "(" + std::string(s.substr(at, aiLength)) + ")";
    at += aiLength;
    std::size_t end;
    if (const auto fixed = fixedLength(*form)) {
      end = at + *fixed;
      if (end > s.size()) return {};
    } else {
      end = std::min(s.find('\x1d', at), s.size());
    }
    out += s.substr(at, end - at);
    at = end < s.size() && s[end] == '\x1d' ? end + 1 : end;
  }
  return out;
}

}  // namespace mq
