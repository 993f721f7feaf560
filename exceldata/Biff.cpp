#include "exceldata/Biff.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "exceldata/Cfb.h"
#include "exceldata/CellText.h"

namespace mq::biff {
namespace {

enum : uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kCodePage = 0x0042,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
  kBof2 = 0x0009,
  kBof3 = 0x0209,
  kBof4 = 0x0409,
};

uint16_t u16(std::string_view s, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
uint32_t u32(std::string_view s, size_t at) { return uint32_t(u16(s, at)) | uint32_t(u16(s, at + 2)) << 16; }
double f64(std::string_view s, size_t at) {
  const uint64_t bits = uint64_t(u32(s, at)) | uint64_t(u32(s, at + 4)) << 32;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

double rkValue(uint32_t rk) {
  double d;
  if (rk & 2) {
    d = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&d, &bits, sizeof d);
  }
  return (rk & 1) ? d / 100 : d;
}

// UTF-16 code units to UTF-8, pairing surrogates; a lone surrogate becomes U+FFFD.
class Utf16 {
 public:
  explicit Utf16(std::string& out) : out_(out) {}
  ~Utf16() { finish(); }
  void unit(uint16_t u) {
    if (u >= 0xDC00 && u <= 0xDFFF && high_) {
      cells::appendUtf8(out_, 0x10000 + ((uint32_t(high_) - 0xD800) << 10) + (u - 0xDC00));
      high_ = 0;
      return;
    }
    finish();
    if (u >= 0xD800 && u <= 0xDBFF) high_ = u;
    else if (u >= 0xDC00 && u <= 0xDFFF) cells::appendUtf8(out_, 0xFFFD);
    else cells::appendUtf8(out_, u);
  }
  void finish() {
    if (high_) cells::appendUtf8(out_, 0xFFFD);
    high_ = 0;
  }

 private:
  std::string& out_;
  uint16_t high_ = 0;
};

// 8-bit text of BIFF5 workbooks in the code page the CODEPAGE record names.
class Codepage {
 public:
  explicit Codepage(int cp) {
    char name[32];
    switch (cp) {
      case 367: case 1200: case 32769: std::strcpy(name, "CP1252"); break;  // ASCII; Unicode in name only; BIFF2-4 ANSI
      case 10000: case 32768: std::strcpy(name, "MACINTOSH"); break;
      case 1361: std::strcpy(name, "JOHAB"); break;
      default: std::snprintf(name, sizeof name, "CP%d", cp); break;
    }
    cd_ = iconv_open("UTF-8", name);
    if (cd_ == reinterpret_cast<iconv_t>(-1)) cd_ = iconv_open("UTF-8", "CP1252");
  }
  ~Codepage() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Codepage(const Codepage&) = delete;
  Codepage& operator=(const Codepage&) = delete;

  void append(std::string& out, std::string_view in) {
    if (std::all_of(in.begin(), in.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      out.append(in);
      return;
    }
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {  // no converter at all: Latin-1
      for (char c : in) cells::appendUtf8(out, static_cast<unsigned char>(c));
      return;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[1024];
    while (left) {
      char* dst = buf;
      size_t room = sizeof buf;
      const size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        // A byte the code page does not define, or a lead byte without its trail.
        cells::appendUtf8(out, 0xFFFD);
        ++src;
        --left;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
  }

 private:
  iconv_t cd_;
};

struct Record {
  uint16_t type = 0;
  std::string_view data;
};

// The records of a workbook stream from an offset; a header or body that runs past the stream
// is Bad.
class Records {
 public:
  Records(std::string_view s, size_t pos) : s_(s), pos_(pos) {}
  enum Step { Got, End, Bad };
  Step next(Record& r) {
    if (pos_ >= s_.size()) return End;
    if (s_.size() - pos_ < 4) return Bad;
    r.type = u16(s_, pos_);
    const size_t len = u16(s_, pos_ + 2);
    if (len > s_.size() - pos_ - 4) return Bad;
    r.data = s_.substr(pos_ + 4, len);
    pos_ += 4 + len;
    return Got;
  }
  // The record just read and the CONTINUE records after it.
  std::vector<std::string_view> continued(std::string_view first) {
    std::vector<std::string_view> parts{first};
    while (s_.size() - pos_ >= 4 && u16(s_, pos_) == kContinue && u16(s_, pos_ + 2) <= s_.size() - pos_ - 4) {
      parts.push_back(s_.substr(pos_ + 4, u16(s_, pos_ + 2)));
      pos_ += 4 + u16(s_, pos_ + 2);
    }
    return parts;
  }

 private:
  std::string_view s_;
  size_t pos_;
};

// A record's bytes, read on across the CONTINUE records after it.
class Pieces {
 public:
  explicit Pieces(std::vector<std::string_view> parts) : parts_(std::move(parts)) {}
  explicit Pieces(std::string_view one) : parts_{one} {}

  bool u8(uint8_t& v) {
    if (!ready()) return false;
    v = static_cast<uint8_t>(parts_[part_][pos_++]);
    return true;
  }
  bool u16(uint16_t& v) {
    uint8_t a, b;
    if (!u8(a) || !u8(b)) return false;
    v = static_cast<uint16_t>(a | b << 8);
    return true;
  }
  bool u32(uint32_t& v) {
    uint16_t a, b;
    if (!u16(a) || !u16(b)) return false;
    v = uint32_t(a) | uint32_t(b) << 16;
    return true;
  }
  bool skip(uint64_t n) {
    while (n) {
      if (!ready()) return false;
      const size_t k = static_cast<size_t>(std::min<uint64_t>(n, parts_[part_].size() - pos_));
      pos_ += k;
      n -= k;
    }
    return true;
  }
  // n raw bytes (8-bit text), read on across parts.
  bool bytes(size_t n, std::string& out) {
    while (n) {
      if (!ready()) return false;
      const size_t k = std::min(n, parts_[part_].size() - pos_);
      out.append(parts_[part_].data() + pos_, k);
      pos_ += k;
      n -= k;
    }
    return true;
  }
  // cch characters of a BIFF8 string, one byte each (Latin-1) or two (UTF-16LE) as `high` says.
  // Where the characters go on in a CONTINUE record, that record starts with a new flags byte:
  // the rest of the string may be stored the other way.
  bool chars(size_t cch, bool high, std::string& out) {
    Utf16 utf16(out);
    while (cch) {
      if (pos_ == parts_[part_].size()) {
        if (part_ + 1 >= parts_.size()) return false;
        ++part_;
        pos_ = 0;
        uint8_t flags;
        if (!u8(flags)) return false;
        high = flags & 1;
        continue;
      }
      const std::string_view p = parts_[part_];
      const size_t avail = p.size() - pos_;
      if (high) {
        const size_t n = std::min(cch, avail / 2);
        if (n == 0) return false;  // half a character before the record ends
        for (size_t i = 0; i < n; ++i) utf16.unit(biff::u16(p, pos_ + 2 * i));
        pos_ += 2 * n;
        cch -= n;
      } else {
        const size_t n = std::min(cch, avail);
        for (size_t i = 0; i < n; ++i) {
          const auto c = static_cast<unsigned char>(p[pos_ + i]);
          if (c < 0x80) out.push_back(static_cast<char>(c));
          else cells::appendUtf8(out, c);
        }
        pos_ += n;
        cch -= n;
      }
    }
    return true;
  }

 private:
  bool ready() {
    while (pos_ == parts_[part_].size()) {
      if (part_ + 1 >= parts_.size()) return false;
      ++part_;
      pos_ = 0;
    }
    return true;
  }
  std::vector<std::string_view> parts_;
  size_t part_ = 0, pos_ = 0;
};

// A BIFF8 string: a character count (one or two bytes), flags, then the characters; `rich`
// strings (the shared string table's) may also carry formatting runs and extended data after
// them, which are skipped.
bool unicodeString(Pieces& p, bool countIs16, bool rich, std::string& out) {
  uint16_t cch = 0;
  uint8_t c8 = 0, flags = 0;
  if (countIs16 ? !p.u16(cch) : !p.u8(c8)) return false;
  if (!countIs16) cch = c8;
  if (!p.u8(flags)) return false;
  uint16_t runs = 0;
  uint32_t ext = 0;
  if (rich && (flags & 0x08) && !p.u16(runs)) return false;
  if (rich && (flags & 0x04) && !p.u32(ext)) return false;
  if (!p.chars(cch, flags & 1, out)) return false;
  return !rich || (p.skip(uint64_t(runs) * 4) && p.skip(ext));
}

struct Bound {
  uint32_t pos;
  uint8_t type;
  std::string name;  // UTF-8 (BIFF8) or raw 8-bit (BIFF5, decoded once the code page is known)
};

struct Globals {
  int version = 8;
  int codepage = 1252;
  bool date1904 = false;
  std::vector<uint16_t> xfFormats;
  std::vector<std::pair<uint16_t, std::string>> formats;  // as `Bound::name`
  std::vector<Bound> bounds;
  bool sstDamaged = false;
};

Book refuse(Outcome outcome, std::string reason) {
  Book b;
  b.outcome = outcome;
  b.reason = std::move(reason);
  return b;
}

// Reads the shared string table into the book. A table cut short keeps the strings read so far;
// a cell that refers past them makes its sheet unreadable.
void readSst(std::vector<std::string_view> parts, Book& book, Globals& g) {
  Pieces p(std::move(parts));
  uint32_t total, unique;
  book.sharedText.clear();  // a second table replaces the first
  book.sharedStart.assign(1, 0);
  if (!p.u32(total) || !p.u32(unique)) {
    g.sstDamaged = true;
    return;
  }
  for (uint32_t i = 0; i < unique; ++i) {
    if (!unicodeString(p, true, true, book.sharedText) || book.sharedText.size() > kMaxTextBytes) {
      book.sharedText.resize(book.sharedStart.back());
      g.sstDamaged = true;
      return;
    }
    book.sharedStart.push_back(static_cast<uint32_t>(book.sharedText.size()));
  }
}

bool readGlobals(std::string_view stream, Book& book, Globals& g) {
  Records recs(stream, 0);
  Record r;
  recs.next(r);  // the BOF, checked by the caller
  for (;;) {
    const auto step = recs.next(r);
    if (step == Records::End) break;  // no EOF: take what is there
    if (step == Records::Bad) {
      book = refuse(Outcome::Damaged, "a record runs past the end of the workbook stream");
      return false;
    }
    const std::string_view d = r.data;
    switch (r.type) {
      case kEof: return true;
      case kFilePass: book = refuse(Outcome::Password, "the workbook is encrypted with a password"); return false;
      case kCodePage:
        if (d.size() >= 2) g.codepage = u16(d, 0);
        break;
      case kDateMode:
        if (d.size() >= 2) g.date1904 = u16(d, 0) == 1;
        break;
      case kXf:
        if (d.size() >= 4) g.xfFormats.push_back(u16(d, 2));
        break;
      case kFormat: {
        if (d.size() < 3) break;
        std::string code;
        Pieces p(d.substr(2));
        bool ok;
        if (g.version == 8) {
          ok = unicodeString(p, true, false, code);
        } else {
          uint8_t n;
          ok = p.u8(n) && p.bytes(n, code);
        }
        if (ok) g.formats.emplace_back(u16(d, 0), std::move(code));
        break;
      }
      case kBoundSheet: {
        if (d.size() < 7) break;
        Bound b{u32(d, 0), static_cast<uint8_t>(d[5]), {}};
        Pieces p(d.substr(6));
        uint8_t n;
        const bool ok = g.version == 8 ? unicodeString(p, false, false, b.name) : (p.u8(n) && p.bytes(n, b.name));
        if (!ok) {
          book = refuse(Outcome::Damaged, "a sheet's name in the workbook is cut short");
          return false;
        }
        g.bounds.push_back(std::move(b));
        break;
      }
      case kSst:
        if (g.version == 8) readSst(recs.continued(d), book, g);
        break;
      default: break;
    }
  }
  return true;
}

// What one sheet needs of the workbook while its cells are read.
struct Context {
  std::string_view stream;
  const Globals& g;
  const Book& book;
  Codepage& codepage;
  std::vector<cells::DateKind> xfKinds;
};

class SheetReader {
 public:
  SheetReader(const Context& c, Sheet& sheet) : c_(c), sheet_(sheet) {}

  void read(uint32_t pos) {
    sheet_.readable = false;
    if (!readCells(pos)) return;
    finish();
  }

 private:
  bool fail(std::string why) {
    sheet_.error = std::move(why);
    sheet_.cells.clear();
    sheet_.text.clear();
    return false;
  }

  bool put(uint32_t row, uint32_t col, std::string_view text) {
    if (col >= kMaxColumns) return fail("a cell lies outside the sheet");
    if (sheet_.cells.size() >= kMaxCells) return fail("the sheet has too many cells");
    if (sheet_.text.size() + text.size() > kMaxTextBytes) return fail("the sheet holds too much text");
    sheet_.cells.push_back({row, col, static_cast<uint32_t>(sheet_.text.size()), static_cast<uint32_t>(text.size()), false});
    sheet_.text.append(text);
    return true;
  }

  bool number(uint32_t row, uint32_t col, uint16_t xf, double value) {
    const auto kind = xf < c_.xfKinds.size() ? c_.xfKinds[xf] : cells::DateKind::None;
    return put(row, col, kind == cells::DateKind::None ? cells::numberText(value) : cells::serialText(value, kind, c_.g.date1904));
  }

  // 8-bit (BIFF5) or BIFF8 text of a LABEL, RSTRING or STRING record from `p`.
  bool text(Pieces& p, std::string& out) {
    out.clear();
    if (c_.g.version == 8) return unicodeString(p, true, false, out);
    uint16_t n;
    std::string raw;
    if (!p.u16(n) || !p.bytes(n, raw)) return false;
    c_.codepage.append(out, raw);
    return true;
  }

  bool readCells(uint32_t pos) {
    Records recs(c_.stream, pos);
    Record r;
    if (recs.next(r) != Records::Got || r.type != kBof) return fail("the sheet's records are not where the workbook says");
    int depth = 0;  // inside the records of a chart or other object embedded in the sheet
    bool pending = false;  // a formula's text result comes in the STRING record after it
    uint32_t pendingRow = 0, pendingCol = 0;
    std::string s;
    for (;;) {
      const auto step = recs.next(r);
      if (step == Records::End) return true;
      if (step == Records::Bad) return fail("a record runs past the end of the workbook stream");
      if (r.type == kBof) {
        ++depth;
        continue;
      }
      if (r.type == kEof) {
        if (depth == 0) return true;
        --depth;
        continue;
      }
      if (depth) continue;
      const std::string_view d = r.data;
      auto cellAt = [&](size_t minSize) {
        if (d.size() < minSize) return fail("a cell's record is cut short");
        pending = false;
        return true;
      };
      const uint32_t row = d.size() >= 2 ? u16(d, 0) : 0, col = d.size() >= 4 ? u16(d, 2) : 0;
      const uint16_t xf = d.size() >= 6 ? u16(d, 4) : 0;
      switch (r.type) {
        case kNumber:
          if (!cellAt(14) || !number(row, col, xf, f64(d, 6))) return false;
          break;
        case kRk:
          if (!cellAt(10) || !number(row, col, xf, rkValue(u32(d, 6)))) return false;
          break;
        case kMulRk: {
          if (!cellAt(6)) return false;
          const size_t n = (d.size() - 6) / 6;
          for (size_t i = 0; i < n; ++i)
            if (!number(row, col + static_cast<uint32_t>(i), u16(d, 4 + 6 * i), rkValue(u32(d, 6 + 6 * i)))) return false;
          break;
        }
        case kBoolErr:
          if (!cellAt(8)) return false;
          if (!(d[7] ? put(row, col, cells::errorText(static_cast<uint8_t>(d[6]))) : put(row, col, d[6] ? "TRUE" : "FALSE"))) return false;
          break;
        case kLabelSst: {
          if (!cellAt(10)) return false;
          const uint32_t i = u32(d, 6);
          if (i + 1 >= c_.book.sharedStart.size() || i == UINT32_MAX)
            return fail(c_.g.sstDamaged ? "the workbook's shared string table is damaged"
                                        : "a cell refers to a shared string that the workbook does not hold");
          if (col >= kMaxColumns) return fail("a cell lies outside the sheet");
          if (sheet_.cells.size() >= kMaxCells) return fail("the sheet has too many cells");
          sheet_.cells.push_back({row, col, c_.book.sharedStart[i], c_.book.sharedStart[i + 1] - c_.book.sharedStart[i], true});
          break;
        }
        case kLabel:
        case kRString: {
          if (!cellAt(8)) return false;
          Pieces p(r.type == kLabel ? recs.continued(d.substr(6)) : std::vector<std::string_view>{d.substr(6)});
          if (!text(p, s)) return fail("a cell's text is cut short");
          if (!put(row, col, s)) return false;
          break;
        }
        case kFormula: {
          if (!cellAt(16)) return false;
          if (u16(d, 12) != 0xFFFF) {
            if (!number(row, col, xf, f64(d, 6))) return false;
            break;
          }
          switch (d[6]) {
            case 0:  // text, in the STRING record that follows
              pending = true;
              pendingRow = row;
              pendingCol = col;
              break;
            case 1:
              if (!put(row, col, d[8] ? "TRUE" : "FALSE")) return false;
              break;
            case 2:
              if (!put(row, col, cells::errorText(static_cast<uint8_t>(d[8])))) return false;
              break;
            default: break;  // an empty text
          }
          break;
        }
        case kString: {
          if (!pending) break;
          pending = false;
          Pieces p(recs.continued(d));
          if (!text(p, s)) return fail("a formula's text result is cut short");
          if (!put(pendingRow, pendingCol, s)) return false;
          break;
        }
        default: break;  // BLANK, MULBLANK (formatting only), and what is not a cell
      }
    }
  }

  // Sorts the cells, keeps the last value written to each, drops empty ones and sizes the sheet
  // to the last row and column that show something.
  void finish() {
    auto& cells = sheet_.cells;
    auto before = [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; };
    // Writers store cells row by row, so the sort is seldom needed.
    if (!std::is_sorted(cells.begin(), cells.end(), before)) std::stable_sort(cells.begin(), cells.end(), before);
    size_t out = 0;
    uint32_t rows = 0, columns = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i + 1 < cells.size() && cells[i + 1].row == cells[i].row && cells[i + 1].column == cells[i].column) continue;
      if (cells[i].length == 0) continue;
      rows = std::max(rows, cells[i].row + 1);
      columns = std::max(columns, cells[i].column + 1);
      cells[out++] = cells[i];
    }
    cells.resize(out);
    if (uint64_t(rows) * columns > kMaxCells) {
      fail("the sheet is too large");
      return;
    }
    sheet_.rows = rows;
    sheet_.columns = columns;
    sheet_.readable = true;
  }

  const Context& c_;
  Sheet& sheet_;
};

}  // namespace

Book readStream(std::string_view stream) {
  try {
    if (stream.size() < 4) return refuse(Outcome::Damaged, "the workbook stream is empty");
    const uint16_t first = u16(stream, 0);
    if (first == kBof2 || first == kBof3 || first == kBof4)
      return refuse(Outcome::OldFormat, "the workbook is in the format of Excel 4.0 or older");
    if (first != kBof || u16(stream, 2) < 4 || u16(stream, 2) + 4u > stream.size())
      return refuse(Outcome::Damaged, "the workbook stream does not start with a BOF record");
    Globals g;
    const std::string_view bof = stream.substr(4, u16(stream, 2));
    const uint16_t vers = u16(bof, 0);
    if (vers == 0x0500) g.version = 5;
    else if (vers == 0x0600 || bof.size() >= 16) g.version = 8;
    else if (vers != 0 && vers < 0x0500) return refuse(Outcome::OldFormat, "the workbook is in the format of Excel 4.0 or older");
    else g.version = 5;
    if (u16(bof, 2) != 0x0005) return refuse(Outcome::Damaged, "the workbook stream does not start with the workbook's own records");

    Book book;
    book.version = g.version;
    if (!readGlobals(stream, book, g)) return book;
    if (book.sharedStart.empty()) book.sharedStart.assign(1, 0);

    Codepage codepage(g.codepage);
    auto decode = [&](std::string& s) {
      if (g.version == 8) return;
      std::string raw = std::move(s);
      s.clear();
      codepage.append(s, raw);
    };
    Context c{stream, g, book, codepage, {}};
    std::unordered_map<uint16_t, cells::DateKind> custom;  // the last definition of an id wins
    for (auto& [id, code] : g.formats) {
      decode(code);
      custom[id] = cells::dateKindOfFormatCode(code);
    }
    c.xfKinds.reserve(g.xfFormats.size());
    for (uint16_t id : g.xfFormats) {
      auto it = custom.find(id);
      c.xfKinds.push_back(it != custom.end() ? it->second : cells::dateKindOfBuiltinFormat(id));
    }
    for (auto& b : g.bounds) {
      if (b.type != 0) continue;  // chart, macro and module sheets hold no rows
      decode(b.name);
      Sheet sheet;
      sheet.name = std::move(b.name);
      SheetReader(c, sheet).read(b.pos);
      book.sheets.push_back(std::move(sheet));
    }
    if (book.sheets.empty()) return refuse(Outcome::NoSheets, "the workbook holds no worksheets");
    book.outcome = Outcome::Ok;
    return book;
  } catch (const std::bad_alloc&) {
    return refuse(Outcome::Damaged, "the workbook is too large to read");
  }
}

Book read(std::string_view file) {
  if (file.substr(0, 8) == cfb::kSignature) {
    cfb::CompoundFile cf;
    std::string why, copy;
    std::string_view stream;
    try {
      if (!cf.open(file, &why)) return refuse(Outcome::Damaged, why);
      // "Workbook" holds BIFF8; "Book" BIFF5. A file written for both keeps the newer one.
      auto found = cf.stream("Workbook", stream, copy, &why);
      if (found == cfb::CompoundFile::Find::Absent) found = cf.stream("Book", stream, copy, &why);
      if (found == cfb::CompoundFile::Find::Damaged) return refuse(Outcome::Damaged, why);
      if (found == cfb::CompoundFile::Find::Absent)
        return refuse(Outcome::Damaged, "the compound file holds no workbook; it may be another kind of document");
    } catch (const std::bad_alloc&) {
      return refuse(Outcome::Damaged, "the workbook is too large to read");
    }
    return readStream(stream);
  }
  if (file.size() >= 4) {
    const uint16_t first = u16(file, 0);
    if (first == kBof || first == kBof2 || first == kBof3 || first == kBof4) return readStream(file);
  }
  if (file.substr(0, 4) == std::string_view("PK\x03\x04", 4))
    return refuse(Outcome::Damaged, "it is an .xlsx workbook with an .xls ending; name it .xlsx");
  const size_t text = file.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (text != std::string_view::npos && file[text] == '<')
    return refuse(Outcome::Damaged, "it is a web page or XML file with an .xls ending, not an .xls workbook");
  return refuse(Outcome::Damaged, "the file's first bytes are not those of an .xls workbook");
}

}  // namespace mq::biff
