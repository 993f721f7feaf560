#pragma once
// PNG output of rasters (libpng), written whole or not at all.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Raster.h"

namespace mq {

bool writePng(const std::string& path, const ColorBitmap& image, std::string* error = nullptr);
bool writePng(const std::string& path, const MonoBitmap& image, std::string* error = nullptr);
// The PNG file's bytes, for a picture sent rather than written.
std::optional<std::string> encodePng(const ColorBitmap& image, std::string* error = nullptr);

// Reads a PNG written by writePng (or any 8-bit RGB/RGBA/grey PNG) back, for tests and tools.
bool readPng(const std::string& path, ColorBitmap& image, std::string* error = nullptr);

// A PNG picture held in memory (outside input), as the picture elements take it: its size checked
// against the picture limits before anything is allocated, transparency laid over white.
// nullopt when it is no PNG, is damaged or too large.
std::optional<ColorBitmap> decodePng(std::string_view file, std::string* error = nullptr);
// Whether the bytes begin as a PNG file does.
bool looksLikePng(std::string_view file);

}  // namespace mq
