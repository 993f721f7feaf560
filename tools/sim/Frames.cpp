#include "tools/sim/Frames.h"

#include <cstdio>

namespace mq::sim {

const char* frameKindName(FrameKind kind) {
  switch (kind) {
    case FrameKind::Hello: return "hello";
    case FrameKind::Params: return "params";
    case FrameKind::Data: return "data";
    case FrameKind::Start: return "start";
    case FrameKind::Stop: return "stop";
    case FrameKind::Font: return "font";
  }
  return "?";
}

std::optional<int32_t> decodePair(uint8_t lo, uint8_t hi) {
  // v = 255 q + r with r < 255; then lo = (r - q) mod 256 and hi = q mod 256, so r = lo + hi.
  int32_t r = (lo + hi) % 256;
  if (r == 255) return std::nullopt;
  return 255 * hi + r;
}

namespace {

std::string byteText(uint8_t b) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02x", b);
  return buf;
}

}  // namespace

std::optional<Params> decodeParams(std::string_view f, std::string* why) {
  auto fail = [&](std::string text) -> std::optional<Params> {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  if (f.size() != kParamsLength) return fail("params frame of " + std::to_string(f.size()) + " bytes, not 15");
  auto b = [&](std::size_t i) { return static_cast<uint8_t>(f[i]); };
  if (b(0) != '$' || b(1) != 'U') return fail("params frame does not begin with \"$U\"");
  if (b(14) != '!') return fail("byte 14 is " + byteText(b(14)) + ", not \"!\"");
  struct Field {
    const char* name;
    std::size_t lo;
    int32_t Params::*field;
  };
  static constexpr Field pairs[] = {{"period", 2, &Params::period},
                                    {"continuous", 4, &Params::continuous},
                                    {"idle-clean", 6, &Params::idleClean},
                                    {"delay", 9, &Params::delay},
                                    {"columns", 11, &Params::columns}};
  Params p;
  for (const auto& pair : pairs) {
    auto v = decodePair(b(pair.lo), b(pair.lo + 1));
    if (!v)
      return fail(std::string(pair.name) + ": bytes " + std::to_string(pair.lo) + " and " + std::to_string(pair.lo + 1) +
                  " (" + byteText(b(pair.lo)) + ", " + byteText(b(pair.lo + 1)) +
                  ") are no low byte and quotient by 255 of any value");
    p.*(pair.field) = *v;
  }
  p.spits = b(8);
  p.mode = b(13);
  if (p.mode != 1 && p.mode != 4) return fail("byte 13 is " + byteText(b(13)) + ", not 1 or 4");
  if (p.columns < 1 || p.columns > kMaxColumns)
    return fail("columns " + std::to_string(p.columns) + " outside 1.." + std::to_string(kMaxColumns));
  return p;
}

std::size_t dataFrameLength(int32_t columns, int32_t heads) {
  return 16 * static_cast<std::size_t>(columns) * static_cast<std::size_t>(heads) + 3;
}

MonoBitmap unpackBand(std::string_view band, int32_t columns, bool mirror, bool upsideDown) {
  MonoBitmap out(columns, 128, kMonoWhite);
  for (int32_t j = 0; j < columns && 16 * static_cast<std::size_t>(j) + 16 <= band.size(); ++j) {
    const int32_t x = mirror ? columns - 1 - j : j;
    for (int i = 0; i < 16; ++i) {
      const auto byte = static_cast<uint8_t>(band[16 * static_cast<std::size_t>(j) + i]);
      if (!byte) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if (!(byte & (0x80 >> bit))) continue;
        // Position within the group of 64 rows that bytes 0..7 or 8..15 carry.
        const int inGroup = (i % 8) * 8 + bit;
        int row;
        if (!upsideDown) row = i < 8 ? 64 + inGroup : inGroup;
        else row = i < 8 ? 63 - inGroup : 127 - inGroup;
        out.set(x, row, kMonoBlack);
      }
    }
  }
  return out;
}

int64_t countDots(std::string_view bytes) {
  int64_t n = 0;
  for (char c : bytes) n += __builtin_popcount(static_cast<uint8_t>(c));
  return n;
}

std::string fingerprint(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::string hexBytes(std::string_view bytes, std::size_t limit) {
  std::string out;
  char buf[4];
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<uint8_t>(bytes[i]));
    if (!out.empty()) out += ' ';
    out += buf;
  }
  if (bytes.size() > limit) out += " ...";
  return out;
}

std::string printable(std::string_view bytes) {
  std::string out;
  char buf[8];
  for (char c : bytes) {
    auto u = static_cast<uint8_t>(c);
    if (u >= 0x20 && u < 0x7f && u != '\\') {
      out += c;
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    }
  }
  return out;
}

// ---- FrameReader ---------------------------------------------------------------------------

void FrameReader::append(std::string_view bytes, Clock::time_point now) {
  if (bytes.empty()) return;
  lastByte_ = now;
  if (resyncing_) dropped_ += bytes.size();
  else buffer_.append(bytes);
}

FrameReader::Event FrameReader::reject(std::optional<FrameKind> kind, std::string reason, std::size_t consumed) {
  Event e;
  e.type = Event::Reject;
  e.resync = true;
  e.kindKnown = kind.has_value();
  if (kind) e.kind = *kind;
  e.reason = std::move(reason);
  e.bytes = buffer_.substr(0, std::min<std::size_t>(consumed, 64));
  consumed = std::min(consumed, buffer_.size());
  dropped_ = buffer_.size() - consumed;
  buffer_.clear();
  resyncing_ = true;
  return e;
}

std::optional<FrameReader::Event> FrameReader::next(Clock::time_point now) {
  if (resyncing_) {
    if (now - lastByte_ < resyncQuiet_) return std::nullopt;
    resyncing_ = false;
    Event e;
    e.type = Event::Resynced;
    e.dropped = dropped_;
    dropped_ = 0;
    return e;
  }
  return takeFrame(now);
}

std::optional<FrameReader::Event> FrameReader::takeFrame(Clock::time_point now) {
  if (buffer_.empty()) return std::nullopt;
  auto b = [&](std::size_t i) { return static_cast<uint8_t>(buffer_[i]); };
  if (b(0) != '$') {
    std::size_t n = buffer_.find('$');
    if (n == std::string::npos) n = buffer_.size();
    return reject(std::nullopt, std::to_string(n) + " byte(s) outside a frame: " + hexBytes(buffer_.substr(0, n), 16), n);
  }
  // The frame's kind and length, as far as the bytes so far tell.
  std::optional<FrameKind> kind;
  std::size_t length = 0;
  if (buffer_.size() >= 2) {
    switch (b(1)) {
      case 'H': kind = FrameKind::Hello; length = 3; break;
      case 'U': kind = FrameKind::Params; length = kParamsLength; break;
      case 'S': kind = FrameKind::Start; length = 4; break;  // Stop once byte 2 says so
      case 'T': kind = FrameKind::Font; break;
      case 'N':
        kind = FrameKind::Data;
        if (dataLength_ == 0)
          return reject(kind, "data frame before any parameters: its length is unknown", buffer_.size());
        length = dataLength_;
        break;
      default:
        return reject(std::nullopt, "unknown command \"$" + printable(buffer_.substr(1, 1)) + "\"", 2);
    }
  }
  if (kind == FrameKind::Font && buffer_.size() >= 3) {
    if (b(2) == 'C') length = kFontHead + kChineseRecord + 1;
    else if (b(2) == 'E') length = kFontHead + kEnglishRecord + 1;
    else return reject(kind, "font frame \"$T" + printable(buffer_.substr(2, 1)) + "\" is neither \"$TC \" nor \"$TE \"", 3);
  }
  if (kind == FrameKind::Font && buffer_.size() >= 4 && b(3) != ' ')
    return reject(kind, "font frame: byte 3 is " + byteText(b(3)) + ", not a blank", 4);
  if (kind == FrameKind::Start && buffer_.size() >= 3) {
    if (b(2) == '0') kind = FrameKind::Stop;
    else if (b(2) != '1' && b(2) != '4')
      return reject(kind, "start/stop frame \"$S" + printable(buffer_.substr(2, 1)) + "\": byte 2 is not 0, 1 or 4", 3);
  }

  if (length == 0 || buffer_.size() < length) {
    if (now - lastByte_ < frameTimeout_) return std::nullopt;
    std::string what = kind ? std::string(frameKindName(*kind)) + " frame" : "frame";
    std::string of = length ? std::to_string(buffer_.size()) + " of " + std::to_string(length) : std::to_string(buffer_.size());
    return reject(kind, "incomplete " + what + ": " + of + " bytes, then nothing for " +
                            std::to_string(frameTimeout_.count()) + " ms",
                  buffer_.size());
  }
  if (b(length - 1) != '!')
    return reject(kind, std::string(frameKindName(*kind)) + " frame of " + std::to_string(length) + " bytes: byte " +
                            std::to_string(length - 1) + " is " + byteText(b(length - 1)) +
                            ", not \"!\" (a frame of another length?)",
                  length);
  Event e;
  e.type = Event::Frame;
  e.kind = *kind;
  e.kindKnown = true;
  e.bytes = buffer_.substr(0, length);
  buffer_.erase(0, length);
  return e;
}

std::optional<FrameReader::Event> FrameReader::lineClosed() {
  if (resyncing_) {
    resyncing_ = false;
    buffer_.clear();
    Event e;
    e.type = Event::Resynced;
    e.dropped = dropped_;
    dropped_ = 0;
    return e;
  }
  if (buffer_.empty()) return std::nullopt;
  Event e;
  e.type = Event::Reject;
  e.reason = "the line closed after " + std::to_string(buffer_.size()) + " byte(s) of a frame";
  e.bytes = buffer_.substr(0, 64);
  buffer_.clear();
  return e;
}

std::optional<Clock::time_point> FrameReader::deadline() const {
  if (resyncing_) return lastByte_ + resyncQuiet_;
  if (!buffer_.empty()) return lastByte_ + frameTimeout_;
  return std::nullopt;
}

}  // namespace mq::sim
