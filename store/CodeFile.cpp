#include "store/CodeFile.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "exceldata/ExcelReader.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Utf8.h"

namespace mq {
namespace {

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string lineFault(int line, const std::string& why) { return "line " + std::to_string(line) + ": " + why; }

// UTF-16 after its byte-order mark, as UTF-8; a lone surrogate or an odd byte refuses it.
std::optional<std::string> fromUtf16(std::string_view b, bool bigEndian, std::string* error) {
  std::string out;
  int line = 1;
  auto unit = [&](std::size_t i) {
    const auto hi = static_cast<unsigned char>(b[i + (bigEndian ? 0 : 1)]);
    const auto lo = static_cast<unsigned char>(b[i + (bigEndian ? 1 : 0)]);
    return static_cast<uint32_t>(hi << 8 | lo);
  };
  if (b.size() % 2) {
    *error = "the UTF-16 file ends in half a character";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < b.size(); i += 2) {
    uint32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 2 < b.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      *error = lineFault(line, "a UTF-16 character cut in half");
      return std::nullopt;
    }
    if (cp == '\n') ++line;
    appendUtf8(out, cp);
  }
  return out;
}

std::string_view trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string codeFault(std::string_view code) {
  for (std::size_t i = 0; i < code.size();) {
    uint32_t cp = 0;
    const std::size_t n = utf8Length(code, i, &cp);
    if (n == 0) return "bytes that are not UTF-8 text";
    if (cp == 0) return "a NUL byte (a UTF-16 file without its byte-order mark?)";
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
      return std::string("a control character (") + name + ")";
    }
    i += n;
  }
  if (utf8ToGbk(code)) return {};
  // The first character GBK has not.
  for (std::size_t i = 0; i < code.size();) {
    uint32_t cp = 0;
    const std::size_t n = utf8Length(code, i, &cp);
    if (!utf8ToGbk(code.substr(i, n))) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
      return "\"" + std::string(code.substr(i, n)) + "\" (" + name + "), which the label cannot print (GBK has no such character)";
    }
    i += n;
  }
  return "a character the label cannot print";
}

std::optional<std::vector<std::string>> readCodeText(std::string_view bytes, std::string* error) {
  std::string decoded;
  std::string_view text = bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  } else if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
    auto u = fromUtf16(text.substr(2), text[0] == '\xFE', error);
    if (!u) return std::nullopt;
    decoded = std::move(*u);
    text = decoded;
  }
  std::vector<std::string> codes;
  int line = 0;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) nl = text.size();
    ++line;
    const std::string_view code = trimmed(text.substr(at, nl - at));
    if (!code.empty()) {
      if (std::string why = codeFault(code); !why.empty()) {
        *error = lineFault(line, "the code holds " + why);
        return std::nullopt;
      }
      codes.emplace_back(code);
    }
    at = nl + 1;
  }
  return codes;
}

namespace {

constexpr std::size_t kMaxCodeFile = 512u << 20;

std::string trimmedCode(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

bool isCodeSheet(const std::string& file) {
  auto lower = file;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* end : {".xls", ".xlsx", ".csv"}) {
    const std::string e = end;
    if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

std::optional<std::vector<std::string>> readPoolCodes(const std::string& file, int column, const std::string* sheetName,
                                                      std::string* error) {
  auto failed = [&](std::string why) -> std::optional<std::vector<std::string>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!isCodeSheet(file)) {
    if (sheetName || column != 1) return failed(file + ": --column and --sheet are for spreadsheets (.xls, .xlsx, .csv)");
    std::string why;
    auto text = readFile(file, kMaxCodeFile, &why);
    if (!text) return failed(file + ": " + why);
    auto read = readCodeText(*text, &why);
    if (!read) return failed(file + ", " + why + "; nothing was imported");
    return read;
  }
  ExcelReader reader;
  std::string sheet;
  if (sheetName) {
    sheet = *sheetName;
  } else {
    if (!reader.OpenPath(file, "")) return failed(reader.reason());
    auto names = reader.sheetNames();
    if (names.empty()) return failed(file + ": the workbook has no sheets");
    sheet = names.front();
    reader.Close();
  }
  std::vector<std::string> codes, row;
  if (!reader.OpenPath(file, sheet) || !reader.OpenSheet(row)) return failed(reader.reason());
  int32_t rowNumber = 0;
  do {
    ++rowNumber;
    if (!reader.ReadRow(row)) return failed(reader.reason());
    if (static_cast<std::size_t>(column) > row.size()) continue;
    // A character the sheet held and GBK has not was read as "?": two codes could become one.
    for (int32_t c : reader.replacedColumns())
      if (c == column)
        return failed(file + ", row " + std::to_string(rowNumber) +
                      ": the code holds a character the label cannot print (GBK has no such character); nothing was "
                      "imported");
    if (auto code = trimmedCode(gbkToUtf8Lossy(row[static_cast<std::size_t>(column) - 1])); !code.empty()) {
      if (std::string why = codeFault(code); !why.empty())
        return failed(file + ", row " + std::to_string(rowNumber) + ": the code holds " + why + "; nothing was imported");
      codes.push_back(code);
    }
  } while (reader.MoveNext());
  return codes;
}

}  // namespace mq
