#include "BmpImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "AtomicFile.h"

namespace mq::barvel {

namespace {

uint32_t get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
bool readAll(std::FILE* f, void* buf, size_t n) { return std::fread(buf, 1, n, f) == n; }

// Moves forward by n bytes by reading, so that pipes and memory streams work too.
bool skip(std::FILE* f, uint64_t n) {
  uint8_t buf[256];
  while (n > 0) {
    const size_t k = static_cast<size_t>(std::min<uint64_t>(n, sizeof buf));
    if (!readAll(f, buf, k)) return false;
    n -= k;
  }
  return true;
}

}  // namespace

void BmpImage::release() {
  block_.clear();
  block_.shrink_to_fit();
  width_ = height_ = bpp_ = colors_ = effWidth_ = 0;
}

void BmpImage::putInfo(uint32_t offset, uint32_t v) { put32(block_.data() + offset, v); }

bool BmpImage::create(uint32_t width, uint32_t height, uint32_t bpp) {
  release();
  bpp = bpp <= 1 ? 1 : bpp <= 4 ? 4 : bpp <= 8 ? 8 : 24;
  // Sizes are taken in 64 bits so that a large request cannot wrap past the limit.
  const uint64_t totalBits = static_cast<uint64_t>(width) * height * bpp;
  const uint64_t eff = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
  if ((totalBits >> 8) > kMaxMemory || eff * height > 0xFFFFFFFFu - 2048) {
    lastError_ = "CXIMAGE_MAX_MEMORY exceeded";
    return false;
  }
  const uint32_t colors = bpp == 1 ? 2 : bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
  const size_t total = kInfoSize + 4 * colors + static_cast<size_t>(eff * height);
  try {
    block_.assign(total, 0);  // the palette starts cleared
  } catch (const std::bad_alloc&) {
    lastError_ = "CxImage::Create can't allocate memory";
    return false;
  }
  width_ = width;
  height_ = height;
  bpp_ = bpp;
  colors_ = colors;
  effWidth_ = static_cast<uint32_t>(eff);
  putInfo(0, kInfoSize);
  putInfo(4, width);
  putInfo(8, height);
  put16(block_.data() + 12, 1);
  put16(block_.data() + 14, static_cast<uint16_t>(bpp));
  putInfo(16, 0);                                        // no compression
  putInfo(20, static_cast<uint32_t>(eff * height));      // image size
  putInfo(24, 0);                                        // resolution
  putInfo(28, 0);
  putInfo(32, colors);                                   // colours used
  putInfo(36, 0);                                        // important colours
  return true;
}

bool BmpImage::load(const char* path, uint32_t format) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bool ok;
  if (format != kFormatBmp) {
    lastError_ = "Decode: Unknown or wrong format";
    ok = false;
  } else {
    ok = decode(f);
  }
  std::fclose(f);
  return ok;
}

bool BmpImage::decode(std::FILE* f) {
  release();
  uint8_t fh[14];
  if (!readAll(f, fh, sizeof fh)) {
    lastError_ = "Not a BMP";
    return false;
  }
  bool haveFileHeader = fh[0] == 'B' && fh[1] == 'M';
  uint64_t pos = 14;
  if (!haveFileHeader) {
    if (std::fseek(f, 0, SEEK_SET) != 0) {
      lastError_ = "Not a BMP";
      return false;
    }
    pos = 0;
  }
  const uint32_t pixelOffset = haveFileHeader ? get32(fh + 10) : 0;

  uint8_t ih[40] = {};
  if (!readAll(f, ih, 4)) {
    lastError_ = "Error reading BMP info";
    return false;
  }
  const uint32_t headerSize = get32(ih);
  int64_t width, height;
  uint32_t bitCount, compression = 0, colorsUsed = 0, xRes = 0, yRes = 0;
  int paletteEntrySize = 4;
  if (headerSize == 12) {
    if (!readAll(f, ih + 4, 8)) {
      lastError_ = "Error reading BMP info";
      return false;
    }
    width = get16(ih + 4);
    height = get16(ih + 6);
    bitCount = get16(ih + 10);
    paletteEntrySize = 3;
  } else if (headerSize >= 40 && headerSize <= 4096) {
    if (!readAll(f, ih + 4, 36) || !skip(f, headerSize - 40)) {
      lastError_ = "Error reading BMP info";
      return false;
    }
    width = static_cast<int32_t>(get32(ih + 4));
    height = static_cast<int32_t>(get32(ih + 8));
    bitCount = get16(ih + 14);
    compression = get32(ih + 16);
    xRes = get32(ih + 24);
    yRes = get32(ih + 28);
    colorsUsed = get32(ih + 32);
  } else {
    lastError_ = "Error reading BMP info";
    return false;
  }
  pos += headerSize;
  if (compression != 0) {
    lastError_ = "compression type not supported";
    return false;
  }
  if (width <= 0 || height == 0 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) {
    lastError_ = "Error reading BMP info";
    return false;
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (!create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), bitCount)) {
    lastError_ = "Can't allocate memory";
    return false;
  }
  putInfo(24, xRes);
  putInfo(28, yRes);

  uint64_t entries = colorsUsed ? colorsUsed : (bitCount < 24 ? (1u << bitCount) : 0);
  const uint64_t kept = std::min<uint64_t>(entries, colors_);
  for (uint64_t i = 0; i < kept; ++i) {
    uint8_t* e = palette() + 4 * i;
    if (!readAll(f, e, static_cast<size_t>(paletteEntrySize))) {
      lastError_ = "Error reading BMP info";
      release();
      return false;
    }
    e[3] = 0;
  }
  pos += kept * paletteEntrySize;
  const uint64_t extra = (entries - kept) * paletteEntrySize;
  // The pixels start where the file header says, when it says so.
  uint64_t gap = extra;
  if (haveFileHeader && pixelOffset >= pos) gap = pixelOffset - pos;
  if (!skip(f, gap)) {
    lastError_ = "Error reading BMP pixels";
    release();
    return false;
  }
  if (!readAll(f, bits(), static_cast<size_t>(effWidth_) * height_)) {
    lastError_ = "Error reading BMP pixels";
    release();
    return false;
  }
  if (topDown) {
    std::vector<uint8_t> tmp(effWidth_);
    for (uint32_t y = 0; y < height_ / 2; ++y) {
      uint8_t* a = storedRow(y);
      uint8_t* b = storedRow(height_ - 1 - y);
      std::memcpy(tmp.data(), a, effWidth_);
      std::memcpy(a, b, effWidth_);
      std::memcpy(b, tmp.data(), effWidth_);
    }
  }
  return true;
}

void BmpImage::fileHeader(uint8_t out[14]) const {
  const uint32_t offset = 14 + kInfoSize + 4 * colors_;
  out[0] = 'B';
  out[1] = 'M';
  put32(out + 2, offset + effWidth_ * height_);
  put16(out + 6, 0);
  put16(out + 8, 0);
  put32(out + 10, offset);
}

bool BmpImage::encode(std::vector<uint8_t>& out) {
  if (!valid()) {
    lastError_ = "null image!!!";
    return false;
  }
  out.resize(14 + block_.size());
  fileHeader(out.data());
  std::memcpy(out.data() + 14, block_.data(), block_.size());
  return true;
}

bool BmpImage::encode(std::FILE* f) {
  if (!f) {
    lastError_ = "null file handler";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!encode(bytes)) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

bool BmpImage::save(const char* path, uint32_t format) {
  if (format != kFormatBmp) {
    lastError_ = "Encode: Unknown format";
    return false;
  }
  if (!valid()) {
    lastError_ = "null image!!!";
    return false;
  }
  uint8_t header[14];
  fileHeader(header);
  const FilePart parts[2] = {{header, sizeof header}, {block_.data(), block_.size()}};
  std::string error;
  if (!writeFileWhole(path, parts, 2, error)) {
    lastError_ = error;
    return false;
  }
  return true;
}

}  // namespace mq::barvel
