#include "Render.h"

#include <cstring>

#include "AtomicFile.h"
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

int32_t paintPicture(const BarcodeEncoder& enc, std::string_view pattern, BarBitmap& picture,
                     std::string* why) {
  BarBitmap canvas;
  canvas.create(kCanvasWidth, enc.height);
  if (canvas.empty()) {
    say(why, "the picture has no rows");
    return -1;
  }
  canvas.fill(255);
  const int32_t result = enc.drawPattern(pattern, canvas);
  if (result < 0) {
    say(why, pattern.empty() ? "the text gives no bars" : "the text gives an invalid bar pattern");
    return -1;
  }
  // The picture ends with its last bar on the scanned row.
  const int32_t scanRow = enc.height > 21 ? 20 : enc.height - 1;
  const uint8_t* row = canvas.row(scanRow);
  int32_t width = 0;
  for (int32_t x = kCanvasWidth - 1; x >= 0; --x) {
    if (row[x] == 0) {
      width = x + 1;
      break;
    }
  }
  if (width == 0) {
    say(why, "the bar pattern has no bar on row " + std::to_string(scanRow));
    return -1;
  }
  canvas.cropTo(width, picture);
  return result;
}

int32_t renderPicture(const BarcodeRequest& req, BarBitmap& picture, std::string* why) {
  if (req.height < 1 || req.height > kMaxHeight) {
    say(why, "the height must be 1 to " + std::to_string(kMaxHeight) + " pixels");
    return -1;
  }
  BarcodeEncoder enc;
  enc.height = req.height;
  enc.left = 0;
  enc.top = 0;
  enc.moduleWidth = 1;
  enc.text.assign(req.text, strnlen(req.text, sizeof req.text));
  enc.angle = 0.0;
  enc.symbology = req.symbology;

  enc.computeModuleWidths();
  const std::string pattern = enc.encode();
  // (No human-readable text is drawn: showText is always off.)
  if (pattern.empty() && !enc.refusal.empty()) {
    say(why, enc.refusal);
    return -1;
  }
  return paintPicture(enc, pattern, picture, why);
}

bool encodeBmp(const BarBitmap& picture, std::vector<uint8_t>& bytes, std::string* why) {
  CxImage image(0);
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
  if (!image.encode(bytes)) {
    say(why, image.lastError());
    return false;
  }
  return true;
}

int32_t renderFileBytes(const BarcodeRequest& req, std::vector<uint8_t>& bytes, std::string* why) {
  BarBitmap picture;
  const int32_t result = renderPicture(req, picture, why);
  if (result < 0) return result;
  if (!encodeBmp(picture, bytes, why)) return -1;
  return result;
}

int32_t renderRequest(const BarcodeRequest& req, std::string* why) {
  std::vector<uint8_t> bytes;
  const int32_t result = renderFileBytes(req, bytes, why);
  if (result < 0) return result;
  std::string error;
  if (!writeFileWhole(req.outputPath, bytes.data(), bytes.size(), error)) {
    say(why, error);
    return -1;
  }
  return result;
}

int32_t renderFlags(const BarcodeRequest& req, uint8_t* flags, int32_t* width, std::string* why) {
  BarcodeRequest one = req;
  one.height = 1;
  BarBitmap picture;
  const int32_t result = renderPicture(one, picture, why);
  if (result < 0) return result;
  *width = picture.width();
  if (flags) {
    const uint8_t* row = picture.row(0);
    for (int32_t x = 0; x < picture.width(); ++x) flags[x] = row[x] == 0 ? 0 : 1;
  }
  return result;
}

}  // namespace mq::barvel
