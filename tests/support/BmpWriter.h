#pragma once
// BMP files for the tests, assembled byte by byte from a description, so that every header size,
// depth, compression and row order can be made, and broken on purpose.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Raster.h"

namespace mq::test {

inline void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
inline void set32(std::string& s, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct BmpLayout {
  int32_t width = 0, height = 0;  // a negative height stores rows top first
  uint16_t bpp = 24;
  uint32_t compression = 0;
  uint32_t headerSize = 40;
  std::vector<uint32_t> palette;  // 0xRRGGBB; written as 3-byte entries for a 12-byte header
  uint32_t colorsUsed = 0;
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha: after a 40-byte header or inside a longer one
  bool masksAfterHeader = false;    // write three (four for compression 6) masks after a 40-byte header
  std::string pixels;
  std::optional<uint32_t> offBits;  // default: where the pixels start
  uint32_t sizeImage = 0;
};

inline std::string assemble(const BmpLayout& b) {
  std::string info;
  put32(info, b.headerSize);
  if (b.headerSize == 12) {
    put16(info, static_cast<uint32_t>(b.width));
    put16(info, static_cast<uint32_t>(b.height));
    put16(info, 1);
    put16(info, b.bpp);
  } else {
    put32(info, static_cast<uint32_t>(b.width));
    put32(info, static_cast<uint32_t>(b.height));
    put16(info, 1);
    put16(info, b.bpp);
    put32(info, b.compression);
    put32(info, b.sizeImage);
    put32(info, 2835);
    put32(info, 2835);
    put32(info, b.colorsUsed);
    put32(info, 0);
    if (b.headerSize >= 52)
      for (int i = 0; i < 3; ++i) put32(info, b.masks[static_cast<size_t>(i)]);
    if (b.headerSize >= 56) put32(info, b.masks[3]);
    if (b.headerSize >= 108) {
      put32(info, 0x73524742);  // colour space 'sRGB'
      info.append(36 + 12, '\0');
    }
    if (b.headerSize >= 124) {
      put32(info, 4);  // rendering intent
      info.append(12, '\0');
    }
  }
  std::string extra;
  if (b.masksAfterHeader)
    for (int i = 0; i < (b.compression == 6 ? 4 : 3); ++i) put32(extra, b.masks[static_cast<size_t>(i)]);
  for (uint32_t c : b.palette) {
    extra += static_cast<char>(c & 0xFF);
    extra += static_cast<char>((c >> 8) & 0xFF);
    extra += static_cast<char>((c >> 16) & 0xFF);
    if (b.headerSize != 12) extra += '\0';
  }
  const uint32_t off = b.offBits.value_or(static_cast<uint32_t>(14 + info.size() + extra.size()));
  std::string file = "BM";
  put32(file, static_cast<uint32_t>(14 + info.size() + extra.size() + b.pixels.size()));
  put32(file, 0);
  put32(file, off);
  return file + info + extra + b.pixels;
}

// Rows of pixel values packed at `bpp` bits (1, 4, 8: palette indices; 16, 32: packed values;
// 24: 0xRRGGBB), padded to four bytes, in file order (bottom first unless topDown).
inline std::string packRows(const std::vector<std::vector<uint32_t>>& rows, int bpp, bool topDown) {
  std::string out;
  const std::size_t h = rows.size();
  for (std::size_t i = 0; i < h; ++i) {
    const auto& r = rows[topDown ? i : h - 1 - i];
    std::string line;
    if (bpp < 8) {
      uint32_t acc = 0;
      int bits = 0;
      for (uint32_t v : r) {
        acc = acc << bpp | v;
        bits += bpp;
        if (bits == 8) line += static_cast<char>(acc), acc = 0, bits = 0;
      }
      if (bits) line += static_cast<char>(acc << (8 - bits));
    } else {
      for (uint32_t v : r) {
        if (bpp == 8) line += static_cast<char>(v);
        else if (bpp == 16) put16(line, v);
        else if (bpp == 24) line += static_cast<char>(v & 0xFF), line += static_cast<char>((v >> 8) & 0xFF), line += static_cast<char>(v >> 16);
        else put32(line, v);
      }
    }
    while (line.size() % 4) line += '\0';
    out += line;
  }
  return out;
}

// A w x h picture of one colour, 24 bits, bottom-up.
inline std::string solidBmp(int32_t w, int32_t h, uint32_t rgb) {
  std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(h), std::vector<uint32_t>(static_cast<size_t>(w), rgb));
  BmpLayout s;
  s.width = w;
  s.height = h;
  s.pixels = packRows(rows, 24, false);
  return assemble(s);
}

// A 24-bit picture of the given surface.
inline std::string bmpOf(const ColorBitmap& c) {
  std::vector<std::vector<uint32_t>> rows;
  for (int32_t y = 0; y < c.height(); ++y) rows.emplace_back(c.row(y), c.row(y) + c.width());
  BmpLayout s;
  s.width = c.width();
  s.height = c.height();
  s.pixels = packRows(rows, 24, false);
  return assemble(s);
}

}  // namespace mq::test
