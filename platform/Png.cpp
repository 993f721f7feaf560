#include "platform/Png.h"

#include "platform/Bmp.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/Files.h"

namespace mq {
namespace {

bool encode(int32_t w, int32_t h, const std::vector<uint8_t>& rgb, std::string& out, std::string* error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(h);
  img.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    if (error) *error = img.message;
    return false;
  }
  out.resize(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
    if (error) *error = img.message;
    return false;
  }
  out.resize(size);
  return true;
}

}  // namespace

std::optional<std::string> encodePng(const ColorBitmap& image, std::string* error) {
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(image.width()) * image.height() * 3);
  for (uint32_t p : image.pixels()) {
    rgb.push_back(static_cast<uint8_t>(p >> 16));
    rgb.push_back(static_cast<uint8_t>(p >> 8));
    rgb.push_back(static_cast<uint8_t>(p));
  }
  std::string data;
  if (!encode(image.width(), image.height(), rgb, data, error)) return std::nullopt;
  return data;
}

bool writePng(const std::string& path, const ColorBitmap& image, std::string* error) {
  const auto data = encodePng(image, error);
  return data && writeFileAtomic(path, *data, error);
}

bool writePng(const std::string& path, const MonoBitmap& image, std::string* error) {
  ColorBitmap c(image.width(), image.height(), kColorWhite);
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0; x < image.width(); ++x) c.set(x, y, monoToColor(image.at(x, y)));
  return writePng(path, c, error);
}

bool readPng(const std::string& path, ColorBitmap& image, std::string* error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    if (error) *error = img.message;
    return false;
  }
  img.format = PNG_FORMAT_RGB;
  if (static_cast<uint64_t>(img.width) * img.height > (uint64_t{1} << 28)) {
    png_image_free(&img);
    if (error) *error = "image too large";
    return false;
  }
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) {
    if (error) *error = img.message;
    return false;
  }
  image.reset(static_cast<int32_t>(img.width), static_cast<int32_t>(img.height), kColorWhite);
  size_t i = 0;
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0; x < image.width(); ++x, i += 3)
      image.set(x, y, (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
  return true;
}

bool looksLikePng(std::string_view file) { return file.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8); }

std::optional<ColorBitmap> decodePng(std::string_view file, std::string* error) {
  if (!looksLikePng(file)) {
    if (error) *error = "not a PNG file";
    return std::nullopt;
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) {
    if (error) *error = img.message;
    return std::nullopt;
  }
  if (img.width == 0 || img.height == 0 || img.width > static_cast<uint32_t>(kMaxBmpSide) ||
      img.height > static_cast<uint32_t>(kMaxBmpSide) || int64_t{img.width} * img.height > kMaxBmpPixels) {
    png_image_free(&img);
    if (error) *error = "picture too large";
    return std::nullopt;
  }
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
    if (error) *error = img.message;
    return std::nullopt;
  }
  ColorBitmap image(static_cast<int32_t>(img.width), static_cast<int32_t>(img.height), kColorWhite);
  std::size_t i = 0;
  auto over = [](uint32_t c, uint32_t a) { return (c * a + 255 * (255 - a) + 127) / 255; };
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0; x < image.width(); ++x, i += 4) {
      const uint32_t a = rgba[i + 3];
      image.set(x, y, (over(rgba[i], a) << 16) | (over(rgba[i + 1], a) << 8) | over(rgba[i + 2], a));
    }
  return image;
}

}  // namespace mq
