// .xlsx workbooks: a zip archive (libzip) of XML parts (expat). The workbook, its relations,
// shared strings and styles are read when the file opens; a sheet's XML is streamed once when
// the sheet is opened, into a compact table of its cells. Every part is read with a size cap,
// document type declarations are refused (no entity tricks), and cell references are bounded
// by a spreadsheet's own limits. What the tables take (shared strings, styles, cells, their
// texts, the widest row) is counted against the memory budget as it grows: a small archive that
// unpacks into millions of cells or strings is refused when it reaches the budget, not after.
#include <expat.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "exceldata/CellText.h"
#include "exceldata/Workbook.h"

namespace mq::workbook {
namespace {

constexpr uint32_t kMaxRows = 1048576;
constexpr uint32_t kMaxColumns = 16384;
constexpr size_t kMaxCells = 16u << 20;
constexpr size_t kMaxPartBytes = 512u << 20;
constexpr size_t kMaxPoolBytes = 1u << 30;
// The longest stretch of XML without a single event (a tag with its attributes, a comment): the
// parser holds it whole, so it is bounded too.
constexpr size_t kMaxQuietBytes = 40u << 20;

std::string_view localName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? std::string_view(colon + 1) : std::string_view(name);
}

// Attribute by local name ("r", or "id" of "r:id"); null when absent.
const char* attr(const char** attrs, std::string_view name) {
  for (size_t i = 0; attrs[i]; i += 2)
    if (localName(attrs[i]) == name) return attrs[i + 1];
  return nullptr;
}

template <class T>
bool parseNumber(std::string_view s, T& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Workbook strings escape characters that XML cannot hold as "_xHHHH_".
std::string unescapeOoxml(std::string_view s) {
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      uint32_t cp = 0;
      auto r = std::from_chars(s.data() + i + 2, s.data() + i + 6, cp, 16);
      if (r.ec == std::errc() && r.ptr == s.data() + i + 6) {
        cells::appendUtf8(out, cp);
        i += 6;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// "AB12" -> column 27 (0-based), row 12 (1-based). False when malformed or out of range.
bool parseCellRef(std::string_view ref, uint32_t& col, uint32_t& row) {
  size_t i = 0;
  uint32_t c = 0;
  while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
    c = c * 26 + static_cast<uint32_t>((ref[i] | 0x20) - 'a' + 1);
    if (c > kMaxColumns) return false;
    ++i;
  }
  if (i == 0) return false;
  uint32_t r = 0;
  if (!parseNumber(ref.substr(i), r) || r == 0 || r > kMaxRows) return false;
  col = c - 1;
  row = r;
  return true;
}

// Hands a zip part to expat piece by piece.
class XmlPart {
 public:
  std::function<void(std::string_view name, const char** attrs)> onStart;
  std::function<void(std::string_view name)> onEnd;
  std::function<void(std::string_view text)> onText;

  // Stops the parse with a reason (from inside a callback).
  void fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    XML_StopParser(parser_, XML_FALSE);
  }

  // False with *error when the part is missing (and required), too large, or not well-formed.
  bool parse(zip_t* zip, const std::string& name, bool required, std::string* error) {
    zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
    if (index < 0) index = zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) {
      if (required) *error = "the workbook has no part " + name;
      return !required;
    }
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
      *error = "the part " + name + " cannot be read";
      return false;
    }
    parser_ = XML_ParserCreate(nullptr);
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &XmlPart::startThunk, &XmlPart::endThunk);
    XML_SetCharacterDataHandler(parser_, &XmlPart::textThunk);
    XML_SetStartDoctypeDeclHandler(parser_, &XmlPart::doctypeThunk);
    bool ok = true;
    size_t total = 0;
    static thread_local char buf[1 << 16];
    while (ok) {
      zip_int64_t n = zip_fread(file, buf, sizeof buf);
      if (n < 0) {
        error_ = "the part " + name + " is damaged";
        ok = false;
        break;
      }
      total += static_cast<size_t>(n);
      if (total > kMaxPartBytes) {
        error_ = "the part " + name + " is too large";
        ok = false;
        break;
      }
      bool last = n == 0;
      quiet_ += static_cast<size_t>(n);
      if (XML_Parse(parser_, buf, static_cast<int>(n), last) != XML_STATUS_OK) {
        if (error_.empty()) error_ = "the part " + name + " is not well-formed XML (" + XML_ErrorString(XML_GetErrorCode(parser_)) + ")";
        ok = false;
      } else if (quiet_ > kMaxQuietBytes) {
        error_ = "the part " + name + " holds a tag or comment of more than " + byteText(kMaxQuietBytes);
        ok = false;
      }
      if (last) break;
    }
    XML_ParserFree(parser_);
    parser_ = nullptr;
    zip_fclose(file);
    if (!ok) *error = error_;
    return ok;
  }

 private:
  static void startThunk(void* self, const XML_Char* name, const XML_Char** attrs) {
    auto* p = static_cast<XmlPart*>(self);
    p->quiet_ = 0;
    if (p->onStart) p->onStart(localName(name), attrs);
  }
  static void endThunk(void* self, const XML_Char* name) {
    auto* p = static_cast<XmlPart*>(self);
    p->quiet_ = 0;
    if (p->onEnd) p->onEnd(localName(name));
  }
  static void textThunk(void* self, const XML_Char* s, int len) {
    auto* p = static_cast<XmlPart*>(self);
    p->quiet_ = 0;
    if (p->onText) p->onText(std::string_view(s, static_cast<size_t>(len)));
  }
  static void doctypeThunk(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<XmlPart*>(self)->fail("a document type declaration in a workbook part");
  }

  XML_Parser parser_ = nullptr;
  std::string error_;
  size_t quiet_ = 0;  // bytes handed to the parser since its last event
};

std::string folderOf(const std::string& part) {
  size_t slash = part.find_last_of('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relation target, relative to the folder of the part that names it, as a part name.
std::string resolveTarget(const std::string& base, std::string_view target) {
  std::string joined = !target.empty() && target[0] == '/' ? std::string(target.substr(1)) : base + std::string(target);
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    std::string seg = joined.substr(start, slash - start);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    start = slash + 1;
  }
  std::string out;
  for (auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// Makes room for `more` elements in `v` without passing `budget`, counting the old block and
// the new one while the elements move, beside `others` bytes taken elsewhere; false, with
// nothing changed, when that would pass it. Tables grow by doubling as usual until then.
template <class V>
bool roomFor(V& v, size_t more, size_t others, size_t budget) {
  const size_t need = v.size() + more;
  if (need <= v.capacity()) return true;
  const size_t elem = sizeof(typename V::value_type);
  size_t cap = std::max({need, v.capacity() * 2, size_t{16}});
  if (others + (v.capacity() + cap) * elem > budget) {
    cap = need;
    if (others + (v.capacity() + cap) * elem > budget) return false;
  }
  v.reserve(cap);
  return true;
}

// The shared strings, end to end in one text: a string costs its bytes and eight more.
struct SharedStrings {
  std::string pool;
  std::vector<std::pair<uint32_t, uint32_t>> at;  // offset, length
  size_t size() const { return at.size(); }
  std::string_view operator[](size_t i) const { return std::string_view(pool).substr(at[i].first, at[i].second); }
  size_t bytes() const { return pool.capacity() + at.capacity() * sizeof(at[0]); }
};

struct Cell {
  uint32_t row;  // 0-based
  uint32_t col;
  uint32_t off;  // into the sheet's text pool, or the shared-string index
  uint32_t len;
  bool shared;
};

class XlsxSheet : public Sheet {
 public:
  explicit XlsxSheet(const SharedStrings& shared) : shared_(shared) {}
  int32_t rowCount() const override { return static_cast<int32_t>(rows_); }
  int32_t columnCount() const override { return static_cast<int32_t>(columns_); }
  bool readRow(int32_t row, std::vector<std::string>& cells) override {
    cells.assign(columns_, std::string());
    for (uint32_t i = rowStart_[static_cast<size_t>(row)]; i < rowStart_[static_cast<size_t>(row) + 1]; ++i) {
      const Cell& c = cells_[i];
      cells[c.col] = c.shared ? std::string(shared_[c.off]) : pool_.substr(c.off, c.len);
    }
    return true;
  }

  size_t bytes() const {
    return cells_.capacity() * sizeof(Cell) + pool_.capacity() + rowStart_.capacity() * sizeof(uint32_t);
  }

  std::vector<Cell> cells_;
  std::string pool_;
  std::vector<uint32_t> rowStart_;
  uint32_t rows_ = 0, columns_ = 0;

 private:
  const SharedStrings& shared_;
};

class XlsxWorkbook : public Workbook {
 public:
  ~XlsxWorkbook() override {
    if (zip_) zip_discard(zip_);
  }

  bool load(const std::string& path, std::string* error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      *error = "the file cannot be read";
      return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
      *error = "the file is too large";
      return false;
    }
    int err = 0;
    zip_ = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!zip_) {
      *error = "not an .xlsx workbook (not a zip archive)";
      return false;
    }
    std::string workbookPart = "xl/workbook.xml";
    {
      XmlPart x;
      x.onStart = [&](std::string_view name, const char** a) {
        if (name != "Relationship") return;
        const char* type = attr(a, "Type");
        const char* target = attr(a, "Target");
        if (type && target && std::string_view(type).ends_with("/officeDocument")) workbookPart = resolveTarget("", target);
      };
      if (!x.parse(zip_, "_rels/.rels", false, error)) return false;
    }
    std::vector<std::pair<std::string, std::string>> sheetIds;  // name, relation id
    {
      XmlPart x;
      bool inSheets = false;
      x.onStart = [&](std::string_view name, const char** a) {
        if (name == "workbookPr") {
          const char* d = attr(a, "date1904");
          date1904_ = d && (std::strcmp(d, "1") == 0 || std::strcmp(d, "true") == 0);
        } else if (name == "sheets") {
          inSheets = true;
        } else if (name == "sheet" && inSheets) {
          const char* n = attr(a, "name");
          const char* id = attr(a, "id");
          sheetIds.emplace_back(n ? n : "", id ? id : "");
        }
      };
      x.onEnd = [&](std::string_view name) {
        if (name == "sheets") inSheets = false;
      };
      if (!x.parse(zip_, workbookPart, true, error)) return false;
    }
    const std::string base = folderOf(workbookPart);
    std::unordered_map<std::string, std::string> targets;
    std::string sharedPart = base + "sharedStrings.xml", stylesPart = base + "styles.xml";
    {
      XmlPart x;
      x.onStart = [&](std::string_view name, const char** a) {
        if (name != "Relationship") return;
        const char* id = attr(a, "Id");
        const char* target = attr(a, "Target");
        const char* type = attr(a, "Type");
        if (!id || !target) return;
        std::string resolved = resolveTarget(base, target);
        targets[id] = resolved;
        if (type && std::string_view(type).ends_with("/sharedStrings")) sharedPart = resolved;
        if (type && std::string_view(type).ends_with("/styles")) stylesPart = resolved;
      };
      size_t slash = workbookPart.find_last_of('/');
      std::string rels = base + "_rels/" + workbookPart.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
      if (!x.parse(zip_, rels, true, error)) return false;
    }
    for (auto& [name, id] : sheetIds) {
      auto it = targets.find(id);
      names_.push_back(name);
      sheetParts_.push_back(it == targets.end() ? std::string() : it->second);
    }
    return loadSharedStrings(sharedPart, error) && loadStyles(stylesPart, error);
  }

  const std::vector<std::string>& sheetNames() const override { return names_; }

  std::unique_ptr<Sheet> openSheet(std::size_t index, std::string* error) override {
    if (index >= sheetParts_.size() || sheetParts_[index].empty()) {
      *error = "the sheet has no part in the workbook";
      return nullptr;
    }
    auto sheet = std::make_unique<XlsxSheet>(shared_);
    if (!readSheet(sheetParts_[index], *sheet, error)) return nullptr;
    return sheet;
  }

 private:
  // What the workbook's own tables take now.
  size_t bytes() const { return shared_.bytes() + xfKinds_.capacity() * sizeof(cells::DateKind); }

  bool loadSharedStrings(const std::string& part, std::string* error) {
    XmlPart x;
    int rph = 0;
    bool inT = false, inSi = false;
    std::string text;
    const size_t budget = memoryBudget();
    auto over = [&] { return bytes() + text.capacity() > budget; };
    x.onStart = [&](std::string_view name, const char**) {
      if (name == "si") {
        inSi = true;
        text.clear();
      } else if (name == "rPh") {
        ++rph;
      } else if (name == "t" && inSi && rph == 0) {
        inT = true;
      }
    };
    x.onEnd = [&](std::string_view name) {
      if (name == "t") inT = false;
      else if (name == "rPh") --rph;
      else if (name == "si") {
        if (shared_.size() >= kMaxCells) return x.fail("too many shared strings");
        const std::string u = unescapeOoxml(text);
        const size_t transient = text.capacity() + u.capacity();
        const auto refuse = [&] {
          x.fail(overBudget(std::to_string(shared_.size()) + " shared strings take " + byteText(shared_.bytes())));
        };
        if (shared_.pool.size() + u.size() > UINT32_MAX) return refuse();
        if (!roomFor(shared_.at, 1, bytes() - shared_.at.capacity() * sizeof(shared_.at[0]) + transient, budget))
          return refuse();
        if (!roomFor(shared_.pool, u.size(), bytes() - shared_.pool.capacity() + transient, budget)) return refuse();
        shared_.at.emplace_back(static_cast<uint32_t>(shared_.pool.size()), static_cast<uint32_t>(u.size()));
        shared_.pool += u;
        inSi = false;
      }
    };
    x.onText = [&](std::string_view s) {
      if (!inT) return;
      text.append(s);
      if (over()) x.fail(overBudget("a shared string of more than " + byteText(text.size())));
    };
    // Not shrunk to fit afterwards: the copy would need the table twice for a moment.
    return x.parse(zip_, part, false, error);
  }

  bool loadStyles(const std::string& part, std::string* error) {
    XmlPart x;
    std::unordered_map<int, cells::DateKind> custom;
    std::vector<int> xfFormats;
    bool inXfs = false;
    x.onStart = [&](std::string_view name, const char** a) {
      if (name == "numFmt") {
        const char* id = attr(a, "numFmtId");
        const char* code = attr(a, "formatCode");
        int n = 0;
        if (id && code && parseNumber(std::string_view(id), n)) custom[n] = cells::dateKindOfFormatCode(code);
      } else if (name == "cellXfs") {
        inXfs = true;
      } else if (name == "xf" && inXfs) {
        const char* id = attr(a, "numFmtId");
        int n = 0;
        if (!id || !parseNumber(std::string_view(id), n)) n = 0;
        if (xfFormats.size() >= kMaxCells) return;
        // Each becomes a date kind as well, once the formats are known.
        if (!roomFor(xfFormats, 1, bytes() + (xfFormats.size() + 1) * sizeof(cells::DateKind), memoryBudget()))
          return x.fail(overBudget(std::to_string(xfFormats.size()) + " cell formats"));
        xfFormats.push_back(n);
      }
    };
    x.onEnd = [&](std::string_view name) {
      if (name == "cellXfs") inXfs = false;
    };
    if (!x.parse(zip_, part, false, error)) return false;
    xfKinds_.reserve(xfFormats.size());
    for (int id : xfFormats) {
      auto it = custom.find(id);
      xfKinds_.push_back(it != custom.end() ? it->second : cells::dateKindOfBuiltinFormat(id));
    }
    return true;
  }

  bool readSheet(const std::string& part, XlsxSheet& sheet, std::string* error) {
    XmlPart x;
    const size_t budget = memoryBudget();
    auto over = [&](size_t transient) { return bytes() + sheet.bytes() + transient > budget; };
    bool inData = false, inCell = false, collect = false, inIs = false;
    int rph = 0;
    uint32_t row = 0, lastCol = 0, col = 0, maxRow = 0, maxCol = 0;
    bool haveCol = false, sorted = true;
    uint32_t prevRow = 0, prevCol = 0;
    std::string type, value;
    int style = 0;
    x.onStart = [&](std::string_view name, const char** a) {
      if (name == "sheetData") {
        inData = true;
      } else if (!inData) {
        return;
      } else if (name == "row") {
        const char* r = attr(a, "r");
        uint32_t n = 0;
        if (r) {
          if (!parseNumber(std::string_view(r), n) || n == 0 || n > kMaxRows) return x.fail("a row number is out of range");
        } else {
          n = row + 1;
          if (n > kMaxRows) return x.fail("too many rows");
        }
        row = n;
        haveCol = false;
      } else if (name == "c") {
        if (row == 0) row = 1;
        const char* r = attr(a, "r");
        uint32_t cr = 0, cc = 0;
        if (r) {
          if (!parseCellRef(r, cc, cr)) return x.fail("a cell reference is out of range");
          row = cr;
        } else {
          cc = haveCol ? lastCol + 1 : 0;
          if (cc >= kMaxColumns) return x.fail("too many columns");
        }
        col = cc;
        lastCol = cc;
        haveCol = true;
        const char* t = attr(a, "t");
        type = t ? t : "n";
        const char* s = attr(a, "s");
        style = 0;
        if (s && !parseNumber(std::string_view(s), style)) style = 0;
        value.clear();
        inCell = true;
      } else if (inCell && name == "v") {
        collect = true;
      } else if (inCell && name == "is") {
        inIs = true;
      } else if (inIs && name == "rPh") {
        ++rph;
      } else if (inIs && name == "t" && rph == 0) {
        collect = true;
      }
    };
    x.onEnd = [&](std::string_view name) {
      if (name == "sheetData") {
        inData = false;
      } else if (name == "v" || name == "t") {
        collect = false;
      } else if (name == "rPh") {
        --rph;
      } else if (name == "is") {
        inIs = false;
      } else if (name == "c" && inCell) {
        inCell = false;
        Cell cell{row - 1, col, 0, 0, false};
        std::string text;
        if (type == "s") {
          uint32_t i = 0;
          if (value.empty()) return;
          if (!parseNumber(std::string_view(value), i) || i >= shared_.size()) return x.fail("a shared string index is out of range");
          if (shared_.at[i].second == 0) return;
          cell.off = i;
          cell.shared = true;
        } else if (type == "inlineStr") {
          text = unescapeOoxml(value);
        } else if (type == "str" || type == "e") {
          text = value;
        } else if (type == "b") {
          if (!value.empty()) text = (value == "1" || value == "true") ? "TRUE" : "FALSE";
        } else if (type == "d") {
          text = cells::isoText(std::string_view(value).substr(0, 19));
        } else {
          double d = 0;
          if (value.empty()) {
          } else if (parseNumber(std::string_view(value), d)) {
            cells::DateKind k = style >= 0 && static_cast<size_t>(style) < xfKinds_.size() ? xfKinds_[static_cast<size_t>(style)]
                                                                                         : cells::DateKind::None;
            text = k == cells::DateKind::None ? cells::numberText(d) : cells::serialText(d, k, date1904_);
          } else {
            text = value;
          }
        }
        if (!cell.shared) {
          if (text.empty()) return;
          if (sheet.pool_.size() + text.size() > kMaxPoolBytes) return x.fail("the sheet holds too much text");
          if (!roomFor(sheet.pool_, text.size(), bytes() + sheet.bytes() - sheet.pool_.capacity() + value.capacity(), budget))
            return x.fail(overBudget("the sheet's texts take " + byteText(sheet.pool_.size())));
          cell.off = static_cast<uint32_t>(sheet.pool_.size());
          cell.len = static_cast<uint32_t>(text.size());
          sheet.pool_ += text;
        }
        if (sheet.cells_.size() >= kMaxCells) return x.fail("the sheet has too many cells");
        if (!roomFor(sheet.cells_, 1, bytes() + sheet.bytes() - sheet.cells_.capacity() * sizeof(Cell), budget))
          return x.fail(overBudget(std::to_string(sheet.cells_.size()) + " cells take " + byteText(sheet.bytes())));
        if (!sheet.cells_.empty() && (cell.row < prevRow || (cell.row == prevRow && cell.col <= prevCol))) sorted = false;
        prevRow = cell.row;
        prevCol = cell.col;
        sheet.cells_.push_back(cell);
        // Only cells that show something size the sheet: styled empty cells after the data would
        // otherwise become blank prints.
        maxRow = std::max(maxRow, row);
        maxCol = std::max(maxCol, col + 1);
      }
    };
    x.onText = [&](std::string_view s) {
      if (collect) {
        if (value.size() + s.size() > (32u << 20)) return x.fail("a cell is too large");
        value.append(s);
        if (over(value.capacity())) x.fail(overBudget("a cell of " + byteText(value.size())));
      }
    };
    if (!x.parse(zip_, part, true, error)) return false;
    // Cells out of order are sorted with a buffer as large as the table.
    if (!sorted && over(sheet.cells_.size() * sizeof(Cell))) {
      *error = overBudget("sorting " + std::to_string(sheet.cells_.size()) + " cells");
      return false;
    }
    if (!sorted)
      std::stable_sort(sheet.cells_.begin(), sheet.cells_.end(),
                       [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    sheet.rows_ = maxRow;
    sheet.columns_ = maxRow ? maxCol : 0;
    sheet.rowStart_.assign(static_cast<size_t>(maxRow) + 1, 0);
    for (const Cell& c : sheet.cells_) ++sheet.rowStart_[c.row + 1];
    for (size_t r = 1; r < sheet.rowStart_.size(); ++r) sheet.rowStart_[r] += sheet.rowStart_[r - 1];
    // The widest row as it is read: one text per column, the texts of its cells. A row that
    // names one large shared string in every column would be far larger than the sheet.
    size_t widest = 0;
    for (size_t r = 0; r + 1 < sheet.rowStart_.size(); ++r) {
      size_t text = 0;
      for (uint32_t i = sheet.rowStart_[r]; i < sheet.rowStart_[r + 1]; ++i) {
        const Cell& c = sheet.cells_[i];
        text += c.shared ? shared_.at[c.off].second : c.len;
      }
      widest = std::max(widest, text);
    }
    const size_t widestRow = rowCost(sheet.columns_, widest);
    if (over(widestRow)) {
      *error = overBudget("a row of " + std::to_string(sheet.columns_) + " columns and " + byteText(widest) +
                          " of text, beside tables of " + byteText(bytes() + sheet.bytes()));
      return false;
    }
    return true;
  }

  zip_t* zip_ = nullptr;
  bool date1904_ = false;
  std::vector<std::string> names_, sheetParts_;
  SharedStrings shared_;
  std::vector<cells::DateKind> xfKinds_;
};

}  // namespace

std::unique_ptr<Workbook> openXlsx(const std::string& path, std::string* error) {
  auto wb = std::make_unique<XlsxWorkbook>();
  if (!wb->load(path, error)) return nullptr;
  return wb;
}

}  // namespace mq::workbook
