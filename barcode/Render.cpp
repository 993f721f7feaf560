#include "Render.h"

#include <algorithm>
#include <cstring>

#include "BarBitmap.h"
#include "BarcodeEncoder.h"
#include "BmpImage.h"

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
    say(why, "条码数据太长：最多255个字节");
    return false;
  }
  std::memcpy(req.text, text, textLen);
  if (path) {
    const size_t pathLen = strnlen(path, sizeof req.outputPath);
    if (pathLen >= sizeof req.outputPath) {
      say(why, "输出文件的路径太长：最多255个字节");
      return false;
    }
    std::memcpy(req.outputPath, path, pathLen);
  }
  return true;
}

namespace {

// The canvas has only two kinds of rows (see drawPatternRows); they are painted
// once each, as wide as the pattern, and the picture ends with its last bar.
struct PaintedRows {
  uint8_t upper[kMaxWidth];
  uint8_t lower[kMaxWidth];
  int32_t upperRows = 0;  // rows 0 .. upperRows-1 are `upper`, the rest `lower`
  int32_t width = 0;
  const uint8_t* row(int32_t y) const { return y < upperRows ? upper : lower; }
};

// The pattern's width in pixels, -1 when it holds a character outside the alphabet.
int64_t patternWidth(const BarcodeEncoder& enc, std::string_view pattern) {
  int64_t w = 0;
  for (char ch : pattern) {
    if (ch >= '0' && ch <= '3') w += enc.moduleWidths[ch - '0'];
    else if (ch >= '5' && ch <= '8') w += enc.moduleWidths[ch - '5'];
    else if (ch >= 'A' && ch <= 'D') w += enc.moduleWidths[ch - 'A'];
    else return -1;
  }
  return w;
}

int32_t paintRows(const BarcodeEncoder& enc, std::string_view pattern, PaintedRows& rows,
                  std::string* why) {
  const int32_t height = enc.height;
  if (height < 1) {
    say(why, "条码高度要大于0");
    return -1;
  }
  const int64_t total = pattern.empty() ? -1 : patternWidth(enc, pattern);
  if (total < 0) {
    say(why, pattern.empty() ? "数据编不出条码" : "数据编出的条码图案无效");
    return -1;
  }
  // A symbol is never cut: as wide as it needs, up to the widest print row.
  if (total > kMaxWidth) {
    say(why, "条码太宽：要" + std::to_string(total) + "列，最多" + std::to_string(kMaxWidth) + "列");
    return -1;
  }
  const int32_t span = static_cast<int32_t>(std::max<int64_t>(total, 1));
  const int32_t result = enc.drawPatternRows(pattern, rows.upper, rows.lower, span, nullptr);
  if (result < 0) {
    say(why, "数据编出的条码图案无效");
    return -1;
  }
  rows.upperRows = height - std::min((2 * height) / 5 + 1, height);

  // Every bar reaches the lowest row, so the picture ends with the last bar there.
  rows.width = 0;
  for (int32_t x = span - 1; x >= 0; --x) {
    if (rows.lower[x] == 0) {
      rows.width = x + 1;
      break;
    }
  }
  if (rows.width == 0) {
    say(why, "条码图案里没有条");
    return -1;
  }
  // The BMP header's 32-bit size field must hold the file.
  const uint64_t stride = static_cast<uint64_t>(BarBitmap::strideFor(rows.width));
  if (stride * static_cast<uint64_t>(height) > 0xFFFFFFFFu - 1078u) {
    say(why, "条码高度要在1到" + std::to_string((0xFFFFFFFFu - 1078u) / stride) + "像素之间");
    return -1;
  }
  return result;
}

// Validates the request and encodes its text.
bool encodeRequest(const BarcodeRequest& req, int32_t height, BarcodeEncoder& enc,
                   std::string& pattern, std::string* why) {
  if (height < 1) {
    say(why, "条码高度要大于0");
    return false;
  }
  enc.height = height;
  enc.left = 0;
  enc.top = 0;
  enc.moduleWidth = 1;
  enc.text.assign(req.text, strnlen(req.text, sizeof req.text));
  enc.symbology = req.symbology;
  enc.computeModuleWidths();
  pattern = enc.encode();
  // No human-readable text is drawn: the caption is the program's own element.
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

namespace {

bool toImage(const BarBitmap& picture, BmpImage& image, std::string* why) {
  if (!image.create(static_cast<uint32_t>(picture.width()), static_cast<uint32_t>(picture.height()),
                    8)) {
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
  BmpImage image;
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
int32_t renderImage(const BarcodeRequest& req, BmpImage& image, std::string* why) {
  BarcodeEncoder enc;
  std::string pattern;
  if (!encodeRequest(req, req.height, enc, pattern, why)) return -1;
  PaintedRows rows;
  const int32_t result = paintRows(enc, pattern, rows, why);
  if (result < 0) return result;
  const int32_t height = enc.height;
  if (!image.create(static_cast<uint32_t>(rows.width), static_cast<uint32_t>(height), 8)) {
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
  BmpImage image;
  const int32_t result = renderImage(req, image, why);
  if (result < 0) return result;
  if (!image.encode(bytes)) {
    say(why, image.lastError());
    return -1;
  }
  return result;
}

int32_t renderRequest(const BarcodeRequest& req, std::string* why) {
  BmpImage image;
  const int32_t result = renderImage(req, image, why);
  if (result < 0) return result;
  if (!image.save(req.outputPath, BmpImage::kFormatBmp)) {
    say(why, image.lastError());
    return -1;
  }
  return result;
}

int32_t explainRequest(const BarcodeRequest& req, std::string* why) {
  BarcodeEncoder enc;
  std::string pattern;
  if (!encodeRequest(req, req.height, enc, pattern, why)) return -1;
  PaintedRows rows;
  return paintRows(enc, pattern, rows, why);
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
    const uint8_t* row0 = rows.row(0);
    for (; x + 8 <= rows.width; x += 8) {
      uint64_t word;
      std::memcpy(&word, row0 + x, 8);
      word &= 0x0101010101010101u;
      std::memcpy(flags + x, &word, 8);
    }
    for (; x < rows.width; ++x) flags[x] = row0[x] & 1;
  }
  return result;
}

}  // namespace mq::barvel
