#pragma once
// Barvel's 24 symbologies: their indices as Make takes them and the one table of their names,
// read by the library, the program's symbology list and the barvel tool alike.
#include <cstdint>

#include "Barvel.h"

namespace mq::barvel {

enum class Symbology : int32_t {
  Interleaved2of5 = 0,
  Industrial2of5 = 1,
  Matrix2of5 = 2,
  Code39 = 3,
  Code39FullAscii = 4,
  Code128A = 5,
  Code128B = 6,
  Code128C = 7,
  Code93 = 8,
  Code93FullAscii = 9,
  Msi = 10,
  Postnet = 11,
  Codabar = 12,
  Ean8 = 13,
  Ean13 = 14,
  UpcA = 15,
  UpcE0 = 16,
  UpcE1 = 17,
  UpcSupplement2 = 18,
  UpcSupplement5 = 19,
  Gs1_128A = 20,
  Gs1_128B = 21,
  Gs1_128C = 22,
  Code128Auto = 23,
};

inline constexpr int kSymbologyCount = BARVEL_SYMBOLOGY_COUNT;

struct SymbologyInfo {
  Symbology id;
  const char* name;      // the library's own name: barvel --list, the refusals
  const char* listName;  // as the program's symbology list shows it
  const char* knownAs;   // what users know it as
  bool digitsOnly;       // the text is trimmed of blanks (ASCII spaces) at both ends first
};

// By index: entry i describes symbology i.
inline constexpr SymbologyInfo kSymbologies[kSymbologyCount] = {
    {Symbology::Interleaved2of5, "2_5_interleaved", "Code_2_5_interleaved", "Interleaved 2 of 5", true},
    {Symbology::Industrial2of5, "2_5_industrial", "Code_2_5_industrial", "Industrial 2 of 5", true},
    {Symbology::Matrix2of5, "2_5_matrix", "Code_2_5_matrix", "Matrix 2 of 5", true},
    {Symbology::Code39, "Code39", "Code39", "Code 39", false},
    {Symbology::Code39FullAscii, "Code39 Extended", "Code39Extended", "Code 39 Full ASCII", false},
    {Symbology::Code128A, "Code128A", "Code128A", "Code 128 A", false},
    {Symbology::Code128B, "Code128B", "Code128B", "Code 128 B", false},
    {Symbology::Code128C, "Code128C", "Code128C", "Code 128 C", true},
    {Symbology::Code93, "Code93", "Code93", "Code 93", false},
    {Symbology::Code93FullAscii, "Code93 Extended", "Code93Extended", "Code 93 Full ASCII", false},
    {Symbology::Msi, "MSI", "CodeMSI", "MSI Plessey", true},
    {Symbology::Postnet, "PostNet", "CodePostNet", "POSTNET", true},
    {Symbology::Codabar, "Codebar", "CodeCodabar", "Codabar", false},
    {Symbology::Ean8, "EAN8", "CodeEAN8", "EAN-8", true},
    {Symbology::Ean13, "EAN13", "CodeEAN13", "EAN-13", true},
    {Symbology::UpcA, "UPC_A", "CodeUPC_A", "UPC-A", true},
    {Symbology::UpcE0, "UPC_E0", "CodeUPC_E0", "UPC-E", true},
    {Symbology::UpcE1, "UPC_E1", "CodeUPC_E1", "UPC-E1", true},
    {Symbology::UpcSupplement2, "UPC Supp2", "CodeUPC_Supp2", "EAN/UPC 2-digit add-on", true},
    {Symbology::UpcSupplement5, "UPC Supp5", "CodeUPC_Supp5", "EAN/UPC 5-digit add-on", true},
    {Symbology::Gs1_128A, "EAN128A", "CodeEAN128A", "GS1-128 (A)", false},
    {Symbology::Gs1_128B, "EAN128B", "CodeEAN128B", "GS1-128 (B)", false},
    {Symbology::Gs1_128C, "EAN128C", "CodeEAN128C", "GS1-128 (C)", true},
    {Symbology::Code128Auto, "Code128Auto", "Code128Auto", "Code 128", false},
};

static_assert([] {
  for (int i = 0; i < kSymbologyCount; ++i)
    if (static_cast<int>(kSymbologies[i].id) != i) return false;
  return true;
}(), "the table is in index order");

constexpr bool isSymbology(int32_t index) { return index >= 0 && index < kSymbologyCount; }
// The entry of a valid index (see isSymbology).
constexpr const SymbologyInfo& symbologyInfo(Symbology s) { return kSymbologies[static_cast<int32_t>(s)]; }

}  // namespace mq::barvel
