#pragma once
// The program's binding of the barcode library: loaded once by name at start, `Make` resolved.
// Without the library the program stays usable; barcodes are then never drawn.
#include <cstdint>
#include <string>

#include "platform/DynamicLibrary.h"

namespace mq {

// int32 Make(text, symbology, height, outputPath): -1 on failure, else the file holds the barcode.
using BarvelMakeFn = int32_t (*)(const char* text, int32_t symbology, int32_t height, const char* outputPath);
// int32 Explain(text, symbology, height, reason, size): -1 with the reason (UTF-8) when Make would
// refuse the request, 0 with "" when it would draw it.
using BarvelExplainFn = int32_t (*)(const char* text, int32_t symbology, int32_t height, char* reason, int32_t size);

class BarvelBinding {
 public:
  static constexpr const char* kLibraryName = "libBarvel.so";

  // Loads the library (next to the executable first, then the installed program's private
  // folder, then the loader's search path) and resolves Make, and Explain where the library has
  // it. False when the library or Make is missing; error() then says why.
  bool bind(const std::string& fileName = kLibraryName);
  bool available() const { return make_ != nullptr; }
  BarvelMakeFn make() const { return make_; }
  const std::string& error() const { return error_; }

  // Why the library refuses to draw `text` (UTF-8, never empty), asked after Make refused it; a
  // library without Explain gives no reason beyond the refusal.
  std::string refusal(const std::string& text, int32_t symbology, int32_t height) const;

 private:
  DynamicLibrary library_;
  BarvelMakeFn make_ = nullptr;
  BarvelExplainFn explain_ = nullptr;
  std::string error_;
};

}  // namespace mq
