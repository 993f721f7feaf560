#pragma once
// The simulator's eyes: the codes on a print it made, read with a real decoder (zxing-cpp) from
// the dots, and a print damaged where its code is.
#include <string>

#include "platform/Raster.h"

namespace mq::sim {

struct Reading {
  bool found = false;
  std::string text;        // as the decoder gives it: GS1 fields as an element string with group separators
  std::string identifier;  // the symbology identifier, "]C1", "]d2" ...
  Rect box;                // where the code lies on the print
};

// The largest code the decoder finds on `print` (one byte a dot, 0x00 black).
Reading readPrint(const MonoBitmap& print);
// Blanks a band of columns across the middle of the code on `print` (the print's middle when no
// code is found): a nozzle row that stopped. True when a code was found there.
bool smudgePrint(MonoBitmap& print);

}  // namespace mq::sim
