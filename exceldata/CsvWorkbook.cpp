// CSV files (RFC 4180: comma-separated, double quotes around fields that hold commas, quotes or
// line breaks, a doubled quote for a quote) in UTF-8 or GBK. The file is read once; one pass
// notes where every 32nd record starts (a quarter of a byte a row), and a row is parsed from the
// mark before it when it is asked for; rows asked for in order cost one record each. The file,
// the marks and the widest row must fit the memory budget together.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "exceldata/CellText.h"
#include "exceldata/Workbook.h"
#include "platform/Files.h"
#include "platform/Gbk.h"

namespace mq::workbook {
namespace {

// A UTF-16 text after its byte-order mark, as UTF-8; a lone surrogate or an odd last byte becomes
// U+FFFD, which no label prints and which is reported as replaced.
std::string utf16ToUtf8(std::string_view b, bool bigEndian) {
  std::string out;
  out.reserve(b.size());
  auto unit = [&](size_t i) -> uint32_t {
    const auto first = static_cast<unsigned char>(b[i]), second = static_cast<unsigned char>(b[i + 1]);
    return bigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  size_t i = 0;
  for (; i + 1 < b.size(); i += 2) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    cells::appendUtf8(out, u);
  }
  if (i < b.size()) cells::appendUtf8(out, 0xFFFD);
  return out;
}

bool validUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    unsigned cp;
    if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
    else return false;
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// Parses one record starting at `pos`; returns the position after its line end. With `cells`
// null only the fields are counted. `filled` is the number of fields up to the last that is
// not empty. `ok` turns false on a quoted field that never closes.
// Only the first `keep` fields are stored: the fields past a sheet's last column are empty, and
// a row of fifty million of them must not become fifty million texts.
size_t parseRecord(std::string_view s, size_t pos, std::vector<std::string>* cells, size_t& fields, size_t& filled,
                   bool& ok, size_t keep = SIZE_MAX) {
  fields = filled = 0;
  std::string field;
  bool any = false;
  auto endField = [&] {
    if (cells && fields < keep) cells->push_back(std::move(field));
    field.clear();
    ++fields;
    if (any) filled = fields;
    any = false;
  };
  const size_t n = s.size();
  while (true) {
    if (pos < n && s[pos] == '"') {
      ++pos;
      while (true) {
        size_t q = s.find('"', pos);
        if (q == std::string_view::npos) {
          ok = false;
          return n;
        }
        if (cells && fields < keep) field.append(s.substr(pos, q - pos));
        any |= q > pos;
        pos = q + 1;
        if (pos < n && s[pos] == '"') {
          any = true;
          if (cells && fields < keep) field.push_back('"');
          ++pos;
          continue;
        }
        break;
      }
    }
    // Unquoted text, or whatever follows a closing quote, up to the separator or line end.
    size_t e = pos;
    while (e < n && s[e] != ',' && s[e] != '\n' && s[e] != '\r') ++e;
    if (cells && fields < keep) field.append(s.substr(pos, e - pos));
    any |= e > pos;
    pos = e;
    endField();
    if (pos >= n) return n;
    if (s[pos] == ',') {
      ++pos;
      continue;
    }
    if (s[pos] == '\r' && pos + 1 < n && s[pos + 1] == '\n') return pos + 2;
    return pos + 1;
  }
}

// Every kMarkEvery-th record's start is kept.
constexpr size_t kMarkEvery = 32;

class CsvSheet : public Sheet {
 public:
  CsvSheet(const std::string& data, const std::vector<size_t>& marks, int32_t rows, int32_t columns, bool gbk)
      : data_(data), marks_(marks), rows_(rows), columns_(columns), gbk_(gbk) {}
  int32_t rowCount() const override { return rows_; }
  int32_t columnCount() const override { return columns_; }
  bool readRow(int32_t row, std::vector<std::string>& cells) override {
    const auto r = static_cast<size_t>(row);
    // From the row after the last one read, or else from the mark before the row.
    if (r != nextRow_ || nextPos_ == SIZE_MAX) {
      nextRow_ = r / kMarkEvery * kMarkEvery;
      nextPos_ = marks_[r / kMarkEvery];
    }
    size_t fields = 0, filled = 0;
    bool ok = true;
    while (nextRow_ < r) {
      nextPos_ = parseRecord(data_, nextPos_, nullptr, fields, filled, ok);
      ++nextRow_;
    }
    cells.clear();
    const size_t keep = static_cast<size_t>(columns_);
    nextPos_ = parseRecord(data_, nextPos_, &cells, fields, filled, ok, keep);
    ++nextRow_;
    cells.resize(keep);
    if (gbk_)
      for (auto& c : cells) c = gbkToUtf8Lossy(c);
    return ok;
  }

 private:
  const std::string& data_;
  const std::vector<size_t>& marks_;
  int32_t rows_, columns_;
  bool gbk_;
  size_t nextRow_ = 0, nextPos_ = SIZE_MAX;
};

class CsvWorkbook : public Workbook {
 public:
  bool load(const std::string& path, std::string* error) {
    const size_t budget = memoryBudget();
    // The file is held whole: one larger than the budget is refused before it is read.
    auto data = readFile(path, std::min(kMaxFileBytes, budget), error);
    if (!data) {
      struct stat st {};
      if (error && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          static_cast<uint64_t>(st.st_size) > std::min(kMaxFileBytes, budget))
        *error = static_cast<uint64_t>(st.st_size) > kMaxFileBytes
                     ? "the file is too large"
                     : overBudget("the file is " + byteText(static_cast<size_t>(st.st_size)));
      return false;
    }
    data_ = std::move(*data);
    std::string_view s = data_;
    size_t pos = 0;
    if (s.substr(0, 3) == "\xEF\xBB\xBF") {
      pos = 3;
      gbk_ = false;
    } else if (s.substr(0, 2) == "\xFF\xFE" || s.substr(0, 2) == "\xFE\xFF") {
      // Saved as "Unicode" text: read as the UTF-8 it holds.
      data_ = utf16ToUtf8(s.substr(2), s[0] == '\xFE');
      s = data_;
      gbk_ = false;
    } else {
      gbk_ = !validUtf8(s);
    }
    // As in a workbook, the sheet reaches through the last row and column that hold a value:
    // empty records and fields at the end would only become blank prints.
    size_t maxFields = 0, rows = 0, records = 0, widestText = 0;
    while (pos < s.size()) {
      if (records >= 0x7FFFFFFF) {
        *error = "too many rows";
        return false;
      }
      if (records % kMarkEvery == 0) marks_.push_back(pos);
      ++records;
      size_t fields = 0, filled = 0;
      bool ok = true;
      const size_t start = pos;
      pos = parseRecord(s, pos, nullptr, fields, filled, ok);
      if (!ok) {
        *error = "a quoted field is not closed (row " + std::to_string(records) + ")";
        return false;
      }
      if (filled) rows = records;
      if (filled > maxFields) maxFields = filled;
      widestText = std::max(widestText, pos - start);
    }
    marks_.resize((rows + kMarkEvery - 1) / kMarkEvery);
    marks_.shrink_to_fit();
    if (maxFields > 0x7FFFFFFF) maxFields = 0x7FFFFFFF;
    // A GBK text becomes at most half as long again in UTF-8.
    const size_t need = data_.size() + marks_.size() * sizeof(size_t) + rowCost(maxFields, widestText + widestText / 2);
    if (need > budget) {
      *error = overBudget("a row of " + std::to_string(maxFields) + " columns in a file of " + byteText(data_.size()) +
                          " needs " + byteText(need));
      return false;
    }
    rows_ = static_cast<int32_t>(rows);
    columns_ = static_cast<int32_t>(maxFields);
    // The only sheet answers to the file's name without its ending, as a spreadsheet names it.
    std::string base = path.substr(path.find_last_of('/') + 1);
    size_t dot = base.find_last_of('.');
    names_.push_back(dot == std::string::npos ? base : base.substr(0, dot));
    return true;
  }
  const std::vector<std::string>& sheetNames() const override { return names_; }
  std::unique_ptr<Sheet> openSheet(std::size_t index, std::string* error) override {
    if (index != 0) {
      *error = "a CSV file has one sheet";
      return nullptr;
    }
    return std::make_unique<CsvSheet>(data_, marks_, rows_, columns_, gbk_);
  }

 private:
  std::string data_;
  std::vector<size_t> marks_;
  std::vector<std::string> names_;
  int32_t rows_ = 0, columns_ = 0;
  bool gbk_ = false;
};

}  // namespace

std::unique_ptr<Workbook> openCsv(const std::string& path, std::string* error) {
  auto wb = std::make_unique<CsvWorkbook>();
  if (!wb->load(path, error)) return nullptr;
  return wb;
}

}  // namespace mq::workbook
