#pragma once
// The workers behind the exports: canvas, encoding, painting, crop, file or flags.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BarcodeRequest.h"

namespace mq::barvel {

class BarBitmap;

// The widest picture: the widest row of print data. A wider symbol is refused, never cut.
inline constexpr int32_t kMaxWidth = 8192;

// Fills a zeroed request from the exports' arguments; false (and `why`) when a
// string does not fit its field. `path` may be null for flag requests.
bool fillRequest(BarcodeRequest& req, const char* text, int32_t symbology, int32_t height,
                 const char* path, std::string* why);

class BarcodeEncoder;

// Paints `pattern` into a canvas as wide as the pattern and enc.height rows high,
// ending with its last bar. Returns the painter's result, or -1 (with `why`).
int32_t paintPicture(const BarcodeEncoder& enc, std::string_view pattern, BarBitmap& picture,
                     std::string* why);

// The 8-bit grey BMP file of a picture.
bool encodeBmp(const BarBitmap& picture, std::vector<uint8_t>& bytes, std::string* why);

// The BMP file of the request, as Make writes it; -1 with `why` when refused.
int32_t renderFileBytes(const BarcodeRequest& req, std::vector<uint8_t>& bytes, std::string* why);

// Make's worker: writes req.outputPath whole, or leaves it as it was and returns -1.
int32_t renderRequest(const BarcodeRequest& req, std::string* why = nullptr);

// Explain's worker: what Make would return for the request, short of writing the file.
int32_t explainRequest(const BarcodeRequest& req, std::string* why);

// FlagMake's worker: one row, one byte per column (1 space, 0 bar).
int32_t renderFlags(const BarcodeRequest& req, uint8_t* flags, int32_t* width,
                    std::string* why = nullptr);

}  // namespace mq::barvel
