#include "platform/Bmp.h"

#include "platform/Png.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <new>

namespace mq {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5, kAlphaBitfields = 6;

// Little-endian reads at offsets the caller has already checked against the file size.
uint16_t u16(std::string_view d, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}
uint32_t u32(std::string_view d, std::size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(d[at])) | static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 3])) << 24;
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;  // 0: the channel is absent and reads 0

  // Only contiguous masks make sense; anything else is refused.
  bool set(uint32_t m) {
    mask = m;
    if (m == 0) {
      max = 0;
      return true;
    }
    shift = std::countr_zero(m);
    uint64_t v = m >> shift;
    if ((v & (v + 1)) != 0) return false;
    max = v;
    return true;
  }
  uint32_t get(uint32_t px) const {
    if (max == 0) return 0;
    uint64_t v = (px & mask) >> shift;
    return static_cast<uint32_t>((v * 255 + max / 2) / max);
  }
};

struct Header {
  uint32_t headerSize = 0;
  int64_t width = 0, height = 0;  // height as stored: negative means rows top first
  uint32_t bpp = 0, compression = 0, sizeImage = 0, colorsUsed = 0;
  std::array<uint32_t, 3> masks{};
  bool hasMasks = false;
};

class Decoder {
 public:
  explicit Decoder(std::string_view d) : d_(d) {}

  std::optional<ColorBitmap> run(BmpError& err) {
    err = parse();
    if (err != BmpError::None) return std::nullopt;
    try {
      ColorBitmap out(static_cast<int32_t>(h_.width), static_cast<int32_t>(rows_), 0);
      if (h_.compression == kRle8 || h_.compression == kRle4)
        err = rle(out);
      else
        err = plain(out);
      if (err != BmpError::None) return std::nullopt;
      return out;
    } catch (const std::bad_alloc&) {
      err = BmpError::OutOfMemory;
      return std::nullopt;
    }
  }

 private:
  bool has(uint64_t at, uint64_t n) const { return at <= d_.size() && n <= d_.size() - at; }

  BmpError parse() {
    if (d_.size() < 18) return d_.size() >= 2 && d_.substr(0, 2) == "BM" ? BmpError::Truncated : BmpError::NotBmp;
    if (d_.substr(0, 2) != "BM") return BmpError::NotBmp;
    const uint32_t offBits = u32(d_, 10);
    h_.headerSize = u32(d_, 14);
    switch (h_.headerSize) {
      case 12: case 40: case 52: case 56: case 108: case 124: break;
      case 16: case 64: return BmpError::Unsupported;  // OS/2 2.x: other compressions, other meanings
      default: return BmpError::NotBmp;
    }
    if (!has(14, h_.headerSize)) return BmpError::Truncated;
    if (h_.headerSize == 12) {
      h_.width = u16(d_, 18);
      h_.height = u16(d_, 20);
      h_.bpp = u16(d_, 24);
    } else {
      h_.width = static_cast<int32_t>(u32(d_, 18));
      h_.height = static_cast<int32_t>(u32(d_, 22));
      h_.bpp = u16(d_, 28);
      h_.compression = u32(d_, 30);
      h_.sizeImage = u32(d_, 34);
      h_.colorsUsed = u32(d_, 46);
    }
    if (h_.width <= 0 || h_.height == 0) return BmpError::Corrupt;
    topDown_ = h_.height < 0;
    rows_ = topDown_ ? -h_.height : h_.height;
    if (h_.width > kMaxBmpSide || rows_ > kMaxBmpSide || h_.width * rows_ > kMaxBmpPixels) return BmpError::TooLarge;

    switch (h_.bpp) {
      case 1: case 4: case 8: case 16: case 24: case 32: break;
      default: return BmpError::Unsupported;
    }
    switch (h_.compression) {
      case kRgb: break;
      case kRle8: if (h_.bpp != 8) return BmpError::Corrupt; break;
      case kRle4: if (h_.bpp != 4) return BmpError::Corrupt; break;
      case kBitfields:
      case kAlphaBitfields: if (h_.bpp != 16 && h_.bpp != 32) return BmpError::Corrupt; break;
      case kJpeg: case kPng: return BmpError::Unsupported;
      default: return BmpError::Unsupported;
    }
    // Compressed rows are always stored bottom first.
    if (topDown_ && (h_.compression == kRle8 || h_.compression == kRle4)) return BmpError::Corrupt;

    uint64_t pos = 14 + static_cast<uint64_t>(h_.headerSize);
    const bool bitfields = h_.compression == kBitfields || h_.compression == kAlphaBitfields;
    if (bitfields) {
      uint64_t at = 14 + 40;
      if (h_.headerSize == 40) {
        // The masks follow a 40-byte header (three, or four with alpha).
        const uint64_t n = h_.compression == kAlphaBitfields ? 16 : 12;
        if (!has(pos, n)) return BmpError::Truncated;
        pos += n;
      }
      for (int i = 0; i < 3; ++i) h_.masks[static_cast<size_t>(i)] = u32(d_, static_cast<size_t>(at + 4 * i));
    } else if (h_.bpp == 16) {
      h_.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (h_.bpp == 32) {
      h_.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    if (h_.bpp == 16 || h_.bpp == 32) {
      for (int i = 0; i < 3; ++i)
        if (!channel_[static_cast<size_t>(i)].set(h_.masks[static_cast<size_t>(i)])) return BmpError::Corrupt;
    }

    if (h_.bpp <= 8) {
      const uint64_t entry = h_.headerSize == 12 ? 3 : 4;
      const uint64_t full = uint64_t{1} << h_.bpp;
      uint64_t count = h_.colorsUsed == 0 ? full : std::min<uint64_t>(h_.colorsUsed, full);
      // A palette never reaches into the pixels; short palettes of old writers end where they start.
      if (offBits >= pos && (offBits - pos) / entry < count) count = (offBits - pos) / entry;
      if (count == 0) return BmpError::Corrupt;
      if (!has(pos, count * entry)) return BmpError::Truncated;
      palette_.resize(static_cast<size_t>(count));
      for (uint64_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(pos + i * entry);
        palette_[static_cast<size_t>(i)] = static_cast<uint32_t>(static_cast<uint8_t>(d_[at + 2])) << 16 |
                                           static_cast<uint32_t>(static_cast<uint8_t>(d_[at + 1])) << 8 |
                                           static_cast<uint8_t>(d_[at]);
      }
      pos += count * entry;
    }
    // Pixels start where the file header says; a zero offset means right after the palette.
    if (offBits != 0) {
      if (offBits < 14 + static_cast<uint64_t>(h_.headerSize)) return BmpError::Corrupt;
      pos = offBits;
    }
    if (pos > d_.size()) return BmpError::Truncated;
    pixels_ = pos;
    return BmpError::None;
  }

  uint32_t color(uint32_t index) const { return index < palette_.size() ? palette_[index] : kColorBlack; }

  BmpError plain(ColorBitmap& out) {
    const uint64_t w = static_cast<uint64_t>(h_.width);
    const uint64_t stride = (w * h_.bpp + 31) / 32 * 4;
    // The last row may come without its padding bytes.
    const uint64_t need = stride * static_cast<uint64_t>(rows_ - 1) + (w * h_.bpp + 7) / 8;
    if (!has(pixels_, need)) return BmpError::Truncated;
    for (int64_t r = 0; r < rows_; ++r) {
      const size_t base = static_cast<size_t>(pixels_ + stride * static_cast<uint64_t>(r));
      uint32_t* dst = out.row(static_cast<int32_t>(topDown_ ? r : rows_ - 1 - r));
      const auto* src = reinterpret_cast<const uint8_t*>(d_.data()) + base;
      for (uint64_t x = 0; x < w; ++x) {
        uint32_t c;
        switch (h_.bpp) {
          case 1: c = color((src[x >> 3] >> (7 - (x & 7))) & 1); break;
          case 4: c = color((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15); break;
          case 8: c = color(src[x]); break;
          case 16: {
            const uint32_t px = static_cast<uint32_t>(src[2 * x] | src[2 * x + 1] << 8);
            c = channel_[0].get(px) << 16 | channel_[1].get(px) << 8 | channel_[2].get(px);
            break;
          }
          case 24: c = static_cast<uint32_t>(src[3 * x + 2]) << 16 | static_cast<uint32_t>(src[3 * x + 1]) << 8 | src[3 * x]; break;
          default: {
            const uint32_t px = static_cast<uint32_t>(src[4 * x]) | static_cast<uint32_t>(src[4 * x + 1]) << 8 |
                                static_cast<uint32_t>(src[4 * x + 2]) << 16 | static_cast<uint32_t>(src[4 * x + 3]) << 24;
            c = channel_[0].get(px) << 16 | channel_[1].get(px) << 8 | channel_[2].get(px);
            break;
          }
        }
        dst[x] = c;
      }
    }
    return BmpError::None;
  }

  // Run-length data: runs, absolute stretches, end of line, end of picture, and jumps. Pixels that
  // no run reaches keep the first palette colour, as in a freshly made picture of that palette.
  BmpError rle(ColorBitmap& out) {
    const bool four = h_.compression == kRle4;
    uint64_t end = d_.size();
    if (h_.sizeImage != 0 && pixels_ + h_.sizeImage < end) end = pixels_ + h_.sizeImage;
    out.fill(color(0));
    const int64_t w = h_.width;
    int64_t x = 0, row = 0;
    uint64_t p = pixels_;
    auto byte = [&](uint64_t at) { return static_cast<uint8_t>(d_[static_cast<size_t>(at)]); };
    auto put = [&](int64_t px, uint32_t index) {
      if (px < w && row < rows_) out.set(static_cast<int32_t>(px), static_cast<int32_t>(rows_ - 1 - row), color(index));
    };
    while (row < rows_) {
      if (end - p < 2) return BmpError::Truncated;
      const uint8_t n = byte(p), c = byte(p + 1);
      p += 2;
      if (n > 0) {
        if (x < w)
          for (int i = 0; i < n; ++i) put(x + i, four ? ((i & 1) ? c & 15 : c >> 4) : c);
        x += n;
        continue;
      }
      if (c == 0) {
        x = 0;
        ++row;
      } else if (c == 1) {
        break;
      } else if (c == 2) {
        if (end - p < 2) return BmpError::Truncated;
        x += byte(p);
        row += byte(p + 1);
        p += 2;
      } else {
        uint64_t bytes = four ? (c + 1u) / 2 : c;
        bytes += bytes & 1;  // absolute stretches keep 16-bit alignment
        if (end - p < bytes) return BmpError::Truncated;
        if (x < w)
          for (int i = 0; i < c; ++i) {
            const uint8_t b = byte(p + (four ? static_cast<uint64_t>(i / 2) : static_cast<uint64_t>(i)));
            put(x + i, four ? ((i & 1) ? b & 15 : b >> 4) : b);
          }
        x += c;
        p += bytes;
      }
    }
    return BmpError::None;
  }

  std::string_view d_;
  Header h_;
  bool topDown_ = false;
  int64_t rows_ = 0;
  uint64_t pixels_ = 0;
  std::vector<uint32_t> palette_;
  std::array<Channel, 3> channel_{};
};

}  // namespace

std::optional<ColorBitmap> decodeBmp(std::string_view file, BmpError* error) {
  BmpError err = BmpError::None;
  auto out = Decoder(file).run(err);
  if (error) *error = err;
  return out;
}

namespace {

// The whole of a regular file of bounded size. Opened without blocking, so that a path naming a
// pipe or a device returns at once instead of waiting for a writer.
std::optional<std::string> readPictureFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> data;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kMaxBmpFileBytes) {
    std::string buf(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < buf.size()) {
      const ssize_t r = ::read(fd, buf.data() + got, buf.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    buf.resize(got);  // a file that shrank meanwhile is decoded as it now is
    data = std::move(buf);
  }
  ::close(fd);
  return data;
}

}  // namespace

namespace {

// The picture file's bytes, or nothing with the reason in *error.
std::optional<std::string> pictureBytes(const std::string& path, BmpError* error) {
  std::optional<std::string> data;
  try {
    data = readPictureFile(path);
  } catch (const std::bad_alloc&) {
    if (error) *error = BmpError::OutOfMemory;
    return std::nullopt;
  }
  if (!data && error) *error = BmpError::Unreadable;
  return data;
}

}  // namespace

std::optional<ColorBitmap> loadBmp(const std::string& path, BmpError* error) {
  const auto data = pictureBytes(path, error);
  if (!data) return std::nullopt;
  return decodeBmp(*data, error);
}

std::optional<ColorBitmap> loadPicture(const std::string& path, BmpError* error) {
  const auto data = pictureBytes(path, error);
  if (!data) return std::nullopt;
  if (!looksLikePng(*data)) return decodeBmp(*data, error);
  std::string why;
  try {
    auto png = decodePng(*data, &why);
    if (!png && error) *error = why == "picture too large" ? BmpError::TooLarge : BmpError::Corrupt;
    return png;
  } catch (const std::bad_alloc&) {
    if (error) *error = BmpError::OutOfMemory;
    return std::nullopt;
  }
}

const char* bmpErrorText(BmpError e) {
  switch (e) {
    case BmpError::None: return "no error";
    case BmpError::Unreadable: return "the file cannot be read";
    case BmpError::NotBmp: return "not a BMP file";
    case BmpError::Unsupported: return "a BMP variant that is not supported";
    case BmpError::Truncated: return "the file is truncated";
    case BmpError::TooLarge: return "the picture is too large";
    case BmpError::Corrupt: return "the BMP headers are inconsistent";
    case BmpError::OutOfMemory: return "not enough memory for the picture";
  }
  return "unknown error";
}

}  // namespace mq
