#pragma once
// BMP pictures from disk: every uncompressed, bit-field and RLE variant that people have, decoded
// into a colour surface (0x00RRGGBB, top row first). A BMP is outside input: every read is bounded,
// every size is checked before anything is allocated, and a file that does not hold what its
// headers promise is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Raster.h"

namespace mq {

enum class BmpError {
  None,
  Unreadable,   // missing, not a regular file, or larger than kMaxBmpFileBytes
  NotBmp,       // no "BM" signature, or a header of unknown size
  Unsupported,  // a depth or compression this reader does not decode (JPEG, PNG, OS/2 Huffman ...)
  Truncated,    // the file ends before its palette, masks or pixels
  TooLarge,     // more than kMaxBmpPixels pixels, or a side above kMaxBmpSide
  Corrupt,      // contradictory headers, bad masks, RLE data that does not make sense
  OutOfMemory,  // a picture within the limits whose surface could not be made
};

// Pictures larger than this are refused: a label is at most a few thousand pixels each way.
inline constexpr int64_t kMaxBmpPixels = int64_t{1} << 24;
inline constexpr int32_t kMaxBmpSide = 32768;
inline constexpr std::size_t kMaxBmpFileBytes = std::size_t{1} << 27;

// Decodes a whole BMP file held in memory. nullopt and *error on refusal.
std::optional<ColorBitmap> decodeBmp(std::string_view file, BmpError* error = nullptr);

// Reads and decodes the file at `path`.
std::optional<ColorBitmap> loadBmp(const std::string& path, BmpError* error = nullptr);

// A picture element's file: a BMP, or a PNG (decoded with the same limits); a PNG that does not
// decode is Corrupt, one too large TooLarge.
std::optional<ColorBitmap> loadPicture(const std::string& path, BmpError* error = nullptr);

const char* bmpErrorText(BmpError e);

}  // namespace mq
