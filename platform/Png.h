#pragma once
// PNG output of rasters (libpng), written whole or not at all.
#include <string>

#include "platform/Raster.h"

namespace mq {

bool writePng(const std::string& path, const ColorBitmap& image, std::string* error = nullptr);
bool writePng(const std::string& path, const MonoBitmap& image, std::string* error = nullptr);

// Reads a PNG written by writePng (or any 8-bit RGB/RGBA/grey PNG) back, for tests and tools.
bool readPng(const std::string& path, ColorBitmap& image, std::string* error = nullptr);

}  // namespace mq
