#include "Render.h"

#include <algorithm>
#include <cstring>

#include "BarBitmap.h"
#include "BarcodeEncoder.h"
#include "CxImage.h"

namespace mq::barvel {

namespace {

void say(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

}  // namespace

bool fillRequest(BarcodeRequest& req, const char* text, int32_t symbology, int32_t height,
                 const char* path, std::string* why) {
  std::memset(&req, 0, sizeof req);
  req.height = height;
  req.symbology = symbology;
  const size_t textLen = strnlen(text, sizeof req.text);
  if (textLen >= sizeof req.text) {
    say(why, "the text is longer than 255 bytes");
    return false;
  }
  std::memcpy(req.text, text, textLen);
  if (path) {
    const size_t pathLen = strnlen(path, sizeof req.outputPath);
    if (pathLen >= sizeof req.outputPath) {
      say(why, "the output path is longer than 255 bytes");
      return false;
    }
    std::memcpy(req.outputPath, path, pathLen);
  }
  return true;
}

namespace {

// The 1200-column canvas has only two kinds of rows (see drawPatternRows); they
// are painted once each, and the picture width is found on the scanned row.
struct PaintedRows {
  uint8_t upper[kCanvasWidth];
  uint8_t lower[kCanvasWidth];
  int32_t upperRows = 0;  // rows 0 .. upperRows-1 are `upper`, the rest `lower`
  int32_t width = 0;
  const uint8_t* row(int32_t y) const { return y < upperRows ? upper : lower; }
};

int32_t paintRows(const BarcodeEncoder& enc, std::string_view pattern, PaintedRows& rows,
                  std::string* why) {
  const int32_t height = enc.height;
  if (height < 1) {
    say(why, "the picture has no rows");
    return -1;
  }
  int32_t extent = kCanvasWidth;
  const int32_t result =
      enc.drawPatternRows(pattern, rows.upper, rows.lower, kCanvasWidth, &extent);
  if (result < 0) {
    say(why, pattern.empty() ? "the text gives no bars" : "the text gives an invalid bar pattern");
    return -1;
  }
  rows.upperRows = std::min((2 * height) / 5, height - 1) + 1;

  // The picture ends with its last bar on the scanned row.
  const int32_t scanRow = height > 21 ? 20 : height - 1;
  const uint8_t* scan = rows.row(scanRow);
  rows.width = 0;
  // (Columns from `extent` on are white: the scan from column 1199 starts there.)
  for (int32_t x = extent - 1; x >= 0; --x) {
    if (scan[x] == 0) {
      rows.width = x + 1;
      break;
    }
  }
  if (rows.width == 0) {
    say(why, "the bar pattern has no bar on row " + std::to_string(scanRow));
    return -1;
  }
  return result;
}

// Validates the request and encodes its text.
bool encodeRequest(const BarcodeRequest& req, int32_t height, BarcodeEncoder& enc,
                   std::string& pattern, std::string* why) {
  if (height < 1 || height > kMaxHeight) {
    say(why, "the height must be 1 to " + std::to_string(kMaxHeight) + " pixels");
    return false;
  }
  enc.height = height;
  enc.left = 0;
  enc.top = 0;
  enc.moduleWidth = 1;
  enc.text.assign(req.text, strnlen(req.text, sizeof req.text));
  enc.angle = 0.0;
  enc.symbology = req.symbology;
  enc.computeModuleWidths();
  pattern = enc.encode();
  // (No human-readable text is drawn: showText is always off.)
  if (pattern.empty() && !enc.refusal.empty()) {
    say(why, enc.refusal);
    return false;
  }
  return true;
}

}  // namespace

int32_t paintPicture(const BarcodeEncoder& enc, std::string_view pattern, BarBitmap& picture,
                     std::string* why) {
  PaintedRows rows;
  const int32_t result = paintRows(enc, pattern, rows, why);
  if (result < 0) return result;
  picture.create(rows.width, enc.height);
  const size_t pad = static_cast<size_t>(picture.stride() - rows.width);
  for (int32_t y = 0; y < enc.height; ++y) {
    uint8_t* dst = picture.row(y);
    std::memcpy(dst, rows.row(y), static_cast<size_t>(rows.width));
    std::memset(dst + rows.width, 0, pad);
  }
  return result;
}

int32_t renderPicture(const BarcodeRequest& req, BarBitmap& picture, std::string* why) {
  BarcodeEncoder enc;
  std::string pattern;
  if (!encodeRequest(req, req.height, enc, pattern, why)) return -1;
  return paintPicture(enc, pattern, picture, why);
}

namespace {

bool toImage(const BarBitmap& picture, CxImage& image, std::string* why) {
  if (!image.create(static_cast<uint32_t>(picture.width()), static_cast<uint32_t>(picture.height()),
                    8, 0)) {
    say(why, image.lastError());
    return false;
  }
  uint8_t* pal = image.palette();
  for (int i = 0; i < 256; ++i) {
    pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = static_cast<uint8_t>(i);
    pal[4 * i + 3] = 0;
  }
  // Both store rows bottom first with the same stride.
  std::memcpy(image.bits(), picture.data(),
              static_cast<size_t>(picture.stride()) * static_cast<size_t>(picture.height()));
  return true;
}

}  // namespace

bool encodeBmp(const BarBitmap& picture, std::vector<uint8_t>& bytes, std::string* why) {
  CxImage image(0);
  if (!toImage(picture, image, why)) return false;
  if (!image.encode(bytes)) {
    say(why, image.lastError());
    return false;
  }
  return true;
}

namespace {

// The request's picture straight into the image that is written: the two kinds
// of canvas rows, cropped, bottom row first, zero padding.
int32_t renderImage(const BarcodeRequest& req, CxImage& image, std::string* why) {
  BarcodeEncoder enc;
  std::string pattern;
  if (!encodeRequest(req, req.height, enc, pattern, why)) return -1;
  PaintedRows rows;
  const int32_t result = paintRows(enc, pattern, rows, why);
  if (result < 0) return result;
  const int32_t height = enc.height;
  if (!image.create(static_cast<uint32_t>(rows.width), static_cast<uint32_t>(height), 8, 0)) {
    say(why, image.lastError());
    return -1;
  }
  static constexpr struct GreyRamp {
    uint8_t bytes[1024];
    constexpr GreyRamp() : bytes() {
      for (int i = 0; i < 256; ++i) bytes[4 * i] = bytes[4 * i + 1] = bytes[4 * i + 2] = uint8_t(i);
    }
  } kGrey;
  std::memcpy(image.palette(), kGrey.bytes, sizeof kGrey.bytes);
  const size_t w = static_cast<size_t>(rows.width);
  for (int32_t y = 0; y < height; ++y)  // padding bytes stay as create cleared them
    std::memcpy(image.storedRow(static_cast<uint32_t>(height - 1 - y)), rows.row(y), w);
  return result;
}

}  // namespace

int32_t renderFileBytes(const BarcodeRequest& req, std::vector<uint8_t>& bytes, std::string* why) {
  CxImage image(0);
  const int32_t result = renderImage(req, image, why);
  if (result < 0) return result;
  if (!image.encode(bytes)) {
    say(why, image.lastError());
    return -1;
  }
  return result;
}

int32_t renderRequest(const BarcodeRequest& req, std::string* why) {
  CxImage image(0);
  const int32_t result = renderImage(req, image, why);
  if (result < 0) return result;
  if (!image.save(req.outputPath, CxImage::kFormatBmp)) {
    say(why, image.lastError());
    return -1;
  }
  return result;
}

int32_t renderFlags(const BarcodeRequest& req, uint8_t* flags, int32_t* width, std::string* why) {
  BarcodeEncoder enc;
  std::string pattern;
  if (!encodeRequest(req, 1, enc, pattern, why)) return -1;
  PaintedRows rows;
  const int32_t result = paintRows(enc, pattern, rows, why);
  if (result < 0) return result;
  *width = rows.width;
  if (flags) {
    // Pixels are 0 or 255, so the low bit is the flag; eight columns at a time.
    int32_t x = 0;
    for (; x + 8 <= rows.width; x += 8) {
      uint64_t word;
      std::memcpy(&word, rows.upper + x, 8);
      word &= 0x0101010101010101u;
      std::memcpy(flags + x, &word, 8);
    }
    for (; x < rows.width; ++x) flags[x] = rows.upper[x] & 1;
  }
  return result;
}

}  // namespace mq::barvel
