#include "exceldata/XlsStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace mq::xlsstream {

void Writer::bytes(const void* data, std::size_t n) {
  buf_.append(static_cast<const char*>(data), n);
  if (buf_.size() >= (64u << 10)) flush();
}

void Writer::varint(uint64_t v) {
  unsigned char b[10];
  std::size_t n = 0;
  do {
    b[n] = static_cast<unsigned char>(v & 0x7F);
    v >>= 7;
    if (v) b[n] |= 0x80;
    ++n;
  } while (v);
  bytes(b, n);
}

bool Writer::flush() {
  std::size_t done = 0;
  while (ok_ && done < buf_.size()) {
    ssize_t w = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) ok_ = false;
    else done += static_cast<std::size_t>(w);
  }
  buf_.clear();
  return ok_;
}

namespace {

// Buffered reads from a Source with the bounds the stream needs.
class Input {
 public:
  explicit Input(Source& src) : src_(src) {}

  bool bytes(void* out, std::size_t n) {
    auto* p = static_cast<char*>(out);
    while (n) {
      if (pos_ == len_ && !fill()) return false;
      std::size_t k = std::min(n, len_ - pos_);
      std::memcpy(p, buf_ + pos_, k);
      p += k;
      pos_ += k;
      n -= k;
    }
    return true;
  }
  // Appends n bytes to `out`.
  bool append(std::string& out, std::size_t n) {
    if (n <= len_ - pos_) {
      out.append(buf_ + pos_, n);
      pos_ += n;
      return true;
    }
    while (n) {
      if (pos_ == len_ && !fill()) return false;
      std::size_t k = std::min(n, len_ - pos_);
      out.append(buf_ + pos_, k);
      pos_ += k;
      n -= k;
    }
    return true;
  }
  bool u8(uint8_t& v) {
    if (pos_ == len_ && !fill()) return false;
    v = static_cast<uint8_t>(buf_[pos_++]);
    return true;
  }
  // At most 64 bits, in at most ten bytes; `raw` (when given) receives the encoded bytes.
  bool varint(uint64_t& v, std::string* raw = nullptr) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b;
      if (!u8(b)) return false;
      if (raw) raw->push_back(static_cast<char>(b));
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return shift < 63 || b <= 1;
    }
    return false;
  }
  // True when the source has nothing more.
  bool atEnd() { return pos_ == len_ && !fill(); }

 private:
  bool fill() {
    pos_ = 0;
    len_ = src_.read(buf_, sizeof buf_);
    return len_ > 0;
  }
  Source& src_;
  char buf_[64u << 10];
  std::size_t pos_ = 0, len_ = 0;
};

bool bad(std::string* error, const char* why) {
  *error = why;
  return false;
}

// A reason text: bounded like a sheet name.
bool reason(Input& in, std::string& out, std::string* error) {
  uint64_t n;
  if (!in.varint(n)) return bad(error, "the workbook data is cut short");
  if (n > kMaxNameBytes) return bad(error, "the workbook data is malformed");
  if (!in.append(out, static_cast<std::size_t>(n))) return bad(error, "the workbook data is cut short");
  return true;
}

}  // namespace

bool decode(Source& src, Workbook& out, std::string* error) {
  out = Workbook{};
  auto in = std::make_unique<Input>(src);
  char magic[8];
  if (!in->bytes(magic, sizeof magic) || std::string_view(magic, sizeof magic) != kMagic) return bad(error, "no workbook data");
  uint8_t outcome;
  if (!in->u8(outcome)) return bad(error, "the workbook data is cut short");
  uint64_t text = 0;
  switch (outcome) {
    case kOk: {
      uint64_t count;
      if (!in->varint(count)) return bad(error, "the workbook data is cut short");
      if (count > kMaxSheets) return bad(error, "too many sheets");
      for (uint64_t i = 0; i < count; ++i) {
        uint64_t n;
        if (!in->varint(n)) return bad(error, "the workbook data is cut short");
        if (n > kMaxNameBytes) return bad(error, "a sheet name is too long");
        text += n;
        out.names.emplace_back();
        if (!in->append(out.names.back(), static_cast<std::size_t>(n))) return bad(error, "the workbook data is cut short");
      }
      out.sheets.resize(static_cast<std::size_t>(count));
      for (auto& sheet : out.sheets) {
        uint8_t readable;
        if (!in->u8(readable)) return bad(error, "the workbook data is cut short");
        if (readable > 1) return bad(error, "the workbook data is malformed");
        if (!readable) {
          if (!reason(*in, sheet.reason, error)) return false;
          continue;
        }
        sheet.readable = true;
        uint64_t rows, columns;
        if (!in->varint(rows) || !in->varint(columns)) return bad(error, "the workbook data is cut short");
        if (rows > kMaxRows || columns > kMaxColumns || rows * columns > kMaxCells)
          return bad(error, "a sheet is too large");
        sheet.rows = static_cast<uint32_t>(rows);
        sheet.columns = static_cast<uint32_t>(columns);
        sheet.rowStart.reserve(static_cast<std::size_t>(rows) + 1);
        sheet.rowOk.reserve(static_cast<std::size_t>(rows));
        for (uint64_t r = 0; r < rows; ++r) {
          sheet.rowStart.push_back(static_cast<uint32_t>(sheet.cells.size()));
          uint8_t ok;
          if (!in->u8(ok)) return bad(error, "the workbook data is cut short");
          if (ok > 1) return bad(error, "the workbook data is malformed");
          sheet.rowOk.push_back(ok == 1);
          if (!ok) continue;
          for (uint64_t c = 0; c < columns; ++c) {
            uint64_t n;
            if (!in->varint(n, &sheet.cells)) return bad(error, "the workbook data is cut short");
            // Every cell costs at least its length byte, so empty cells count against the bound too.
            text += n + 1;
            if (text > kMaxTextBytes) return bad(error, "the workbook holds too much text");
            if (!in->append(sheet.cells, static_cast<std::size_t>(n))) return bad(error, "the workbook data is cut short");
          }
        }
        sheet.rowStart.push_back(static_cast<uint32_t>(sheet.cells.size()));
      }
      break;
    }
    case kDamaged:
      if (!reason(*in, out.reason, error)) return false;
      break;
    case kPassword:
    case kNoSheets:
    case kOldFormat: break;
    default: return bad(error, "the workbook data is malformed");
  }
  out.outcome = static_cast<Outcome>(outcome);
  char end[4];
  if (!in->bytes(end, sizeof end) || std::string_view(end, sizeof end) != kEnd) return bad(error, "the workbook data is cut short");
  if (!in->atEnd()) return bad(error, "the workbook data has bytes after its end");
  return true;
}

void rowCells(const Sheet& sheet, uint32_t row, std::vector<std::string>& cells) {
  cells.resize(sheet.columns);
  const char* p = sheet.cells.data() + sheet.rowStart[row];
  for (auto& cell : cells) {
    uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      const auto b = static_cast<unsigned char>(*p++);
      n |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    cell.assign(p, static_cast<std::size_t>(n));
    p += n;
  }
}

}  // namespace mq::xlsstream
