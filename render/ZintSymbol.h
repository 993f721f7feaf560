#pragma once
// The symbologies past the barcode library's 24: QR Code, Data Matrix, GS1 DataMatrix, GS1-128,
// PDF417 and GS1 QR Code, encoded by libzint into modules. A barcode element of one of them keeps its options in
// fields its record already has and that no barcode used before (the element's accessors name them):
//   moduleSize()       the module in printed dots (0: kDefaultModuleDots)
//   errorCorrection()  QR Code and GS1 QR Code: 1 L, 2 M, 3 Q, 4 H (0: M)
//   codeShape()        Data Matrix and GS1 DataMatrix: 1 rectangular (the DMRE sizes too when no
//                      standard rectangle holds the data), 0 square
//   barcodeHeight      GS1-128: the bars' height, as for the library's symbologies
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mq {

class CText;

inline constexpr int32_t kSymbologyQrCode = 100;
inline constexpr int32_t kSymbologyDataMatrix = 101;
inline constexpr int32_t kSymbologyGs1DataMatrix = 102;
inline constexpr int32_t kSymbologyGs1_128 = 103;
inline constexpr int32_t kSymbologyPdf417 = 104;
inline constexpr int32_t kSymbologyGs1QrCode = 105;
inline constexpr int32_t kFirstZintSymbology = kSymbologyQrCode;
inline constexpr int32_t kLastZintSymbology = kSymbologyGs1QrCode;

inline constexpr int32_t kDefaultModuleDots = 2;
inline constexpr int32_t kMaxModuleDots = 16;

bool isZintSymbology(int32_t symbology);
bool isGs1Symbology(int32_t symbology);
// Which options a symbology has: QR Code's error correction level, Data Matrix's shape.
bool hasQrLevel(int32_t symbology);
bool hasDataMatrixShape(int32_t symbology);
// The name the dialog and messages give it ("QR Code", ...), "" for another index.
const char* zintSymbologyName(int32_t symbology);

struct ZintOptions {
  int32_t moduleDots = kDefaultModuleDots;  // 1..kMaxModuleDots
  int32_t qrLevel = 2;                      // 1 L, 2 M, 3 Q, 4 H
  bool rectangular = false;                 // Data Matrix in a rectangular size
  bool operator==(const ZintOptions&) const = default;
};

// The options an element holds (out-of-range values read as their defaults), and storing them.
ZintOptions zintOptionsOf(const CText& e);
void setZintOptions(CText& e, const ZintOptions& o);

// An encoded symbol: `columns` modules across and rows of modules, each `rowHeight` modules tall
// (0 for the one row of a linear symbol: its bars are as tall as the element says).
struct ZintSymbol {
  int32_t columns = 0;
  std::vector<int32_t> rowHeight;
  std::vector<uint8_t> dark;  // row-major, columns per row, 1 = a dark module
  std::string error;          // why nothing was encoded (GBK), "" on success
  std::vector<std::string> warnings;  // GS1 data: AIs the product should also carry (GBK)
  bool ok() const { return error.empty(); }
  bool at(int32_t row, int32_t column) const { return dark[static_cast<std::size_t>(row) * columns + column] != 0; }
};

// Encodes the element's data (GBK text; QR Code, Data Matrix and PDF417 carry text beyond ASCII as
// UTF-8, announced by ECI 26, so a phone shows the same characters). GS1 symbologies take
// bracketed GS1 data, checked by checkGs1 first: a fault is refused with its reason, nothing drawn.
ZintSymbol encodeZint(int32_t symbology, std::string_view data, const ZintOptions& options);

}  // namespace mq
