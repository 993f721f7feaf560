#pragma once
// The library's BMP image: an 8-bit (or 1-, 4-, 24-bit) picture with its info header and palette
// in one block, read from and written to BMP files, with the text of the last error.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mq::barvel {

class BmpImage {
 public:
  static constexpr uint32_t kFormatBmp = 1;
  static constexpr uint64_t kMaxMemory = 256000000;

  // Releases any previous image; bpp is rounded up to 1, 4, 8 or 24.
  bool create(uint32_t width, uint32_t height, uint32_t bpp);
  bool load(const char* path, uint32_t format);
  // Replaces the file as a whole; on any failure the old file stays as it was.
  bool save(const char* path, uint32_t format);

  bool decode(std::FILE* f);
  // The complete BMP file: 14-byte file header, info header, palette, pixels.
  bool encode(std::vector<uint8_t>& out);
  bool encode(std::FILE* f);
  // The 14-byte file header that goes before the info header.
  void fileHeader(uint8_t out[14]) const;

  bool valid() const { return !block_.empty(); }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  uint32_t bpp() const { return bpp_; }
  uint32_t effWidth() const { return effWidth_; }
  uint32_t paletteEntries() const { return colors_; }
  uint8_t* palette() { return block_.data() + kInfoSize; }
  // Row y counted from the bottom of the picture, as stored.
  uint8_t* storedRow(uint32_t y) { return bits() + static_cast<size_t>(y) * effWidth_; }
  uint8_t* bits() { return block_.data() + kInfoSize + 4 * colors_; }
  const std::string& lastError() const { return lastError_; }

 private:
  static constexpr uint32_t kInfoSize = 40;
  void release();
  void putInfo(uint32_t offset, uint32_t v);

  uint32_t width_ = 0, height_ = 0, bpp_ = 0, colors_ = 0, effWidth_ = 0;
  std::vector<uint8_t> block_;  // info header, palette, pixels
  std::string lastError_;
};

}  // namespace mq::barvel
