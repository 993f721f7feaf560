// .xlsx workbooks: a zip archive (libzip) of XML parts (expat). The workbook, its relations,
// shared strings and styles are read when the file opens; a sheet's XML is streamed once when
// the sheet is opened, into a compact table of its cells. Every part is read with a size cap,
// document type declarations are refused (no entity tricks), and cell references are bounded
// by a spreadsheet's own limits.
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
      if (XML_Parse(parser_, buf, static_cast<int>(n), last) != XML_STATUS_OK) {
        if (error_.empty()) error_ = "the part " + name + " is not well-formed XML (" + XML_ErrorString(XML_GetErrorCode(parser_)) + ")";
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
    if (p->onStart) p->onStart(localName(name), attrs);
  }
  static void endThunk(void* self, const XML_Char* name) {
    auto* p = static_cast<XmlPart*>(self);
    if (p->onEnd) p->onEnd(localName(name));
  }
  static void textThunk(void* self, const XML_Char* s, int len) {
    auto* p = static_cast<XmlPart*>(self);
    if (p->onText) p->onText(std::string_view(s, static_cast<size_t>(len)));
  }
  static void doctypeThunk(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<XmlPart*>(self)->fail("a document type declaration in a workbook part");
  }

  XML_Parser parser_ = nullptr;
  std::string error_;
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

struct Cell {
  uint32_t row;  // 0-based
  uint32_t col;
  uint32_t off;  // into the sheet's text pool, or the shared-string index
  uint32_t len;
  bool shared;
};

class XlsxSheet : public Sheet {
 public:
  XlsxSheet(const std::vector<std::string>& shared) : shared_(shared) {}
  int32_t rowCount() const override { return static_cast<int32_t>(rows_); }
  int32_t columnCount() const override { return static_cast<int32_t>(columns_); }
  bool readRow(int32_t row, std::vector<std::string>& cells) override {
    cells.assign(columns_, std::string());
    for (uint32_t i = rowStart_[static_cast<size_t>(row)]; i < rowStart_[static_cast<size_t>(row) + 1]; ++i) {
      const Cell& c = cells_[i];
      cells[c.col] = c.shared ? shared_[c.off] : pool_.substr(c.off, c.len);
    }
    return true;
  }

  std::vector<Cell> cells_;
  std::string pool_;
  std::vector<uint32_t> rowStart_;
  uint32_t rows_ = 0, columns_ = 0;

 private:
  const std::vector<std::string>& shared_;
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
  bool loadSharedStrings(const std::string& part, std::string* error) {
    XmlPart x;
    int rph = 0;
    bool inT = false, inSi = false;
    std::string text;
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
        shared_.push_back(unescapeOoxml(text));
        inSi = false;
      }
    };
    x.onText = [&](std::string_view s) {
      if (inT) text.append(s);
    };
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
        if (xfFormats.size() < kMaxCells) xfFormats.push_back(n);
      }
    };
    x.onEnd = [&](std::string_view name) {
      if (name == "cellXfs") inXfs = false;
    };
    if (!x.parse(zip_, part, false, error)) return false;
    for (int id : xfFormats) {
      auto it = custom.find(id);
      xfKinds_.push_back(it != custom.end() ? it->second : cells::dateKindOfBuiltinFormat(id));
    }
    return true;
  }

  bool readSheet(const std::string& part, XlsxSheet& sheet, std::string* error) {
    XmlPart x;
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
          if (shared_[i].empty()) return;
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
          cell.off = static_cast<uint32_t>(sheet.pool_.size());
          cell.len = static_cast<uint32_t>(text.size());
          sheet.pool_ += text;
        }
        if (sheet.cells_.size() >= kMaxCells) return x.fail("the sheet has too many cells");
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
      }
    };
    if (!x.parse(zip_, part, true, error)) return false;
    if (!sorted)
      std::stable_sort(sheet.cells_.begin(), sheet.cells_.end(),
                       [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    sheet.rows_ = maxRow;
    sheet.columns_ = maxRow ? maxCol : 0;
    sheet.rowStart_.assign(static_cast<size_t>(maxRow) + 1, 0);
    for (const Cell& c : sheet.cells_) ++sheet.rowStart_[c.row + 1];
    for (size_t r = 1; r < sheet.rowStart_.size(); ++r) sheet.rowStart_[r] += sheet.rowStart_[r - 1];
    return true;
  }

  zip_t* zip_ = nullptr;
  bool date1904_ = false;
  std::vector<std::string> names_, sheetParts_, shared_;
  std::vector<cells::DateKind> xfKinds_;
};

}  // namespace

std::unique_ptr<Workbook> openXlsx(const std::string& path, std::string* error) {
  auto wb = std::make_unique<XlsxWorkbook>();
  if (!wb->load(path, error)) return nullptr;
  return wb;
}

}  // namespace mq::workbook
