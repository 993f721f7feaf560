#pragma once
// The program's binding of the barcode library: loaded once by name at start, `Make` resolved.
// Without the library the program stays usable; barcodes are then never drawn.
#include <cstdint>
#include <string>

#include "platform/DynamicLibrary.h"

namespace mq {

// int32 Make(text, symbology, height, outputPath): -1 on failure, else the file holds the barcode.
using BarvelMakeFn = int32_t (*)(const char* text, int32_t symbology, int32_t height, const char* outputPath);

class BarvelBinding {
 public:
  static constexpr const char* kLibraryName = "libBarvel.so";

  // Loads the library (next to the executable first, then the installed program's private
  // folder, then the loader's search path) and resolves Make. False when either fails; error()
  // then says why.
  bool bind(const std::string& fileName = kLibraryName);
  bool available() const { return make_ != nullptr; }
  BarvelMakeFn make() const { return make_; }
  const std::string& error() const { return error_; }

 private:
  DynamicLibrary library_;
  BarvelMakeFn make_ = nullptr;
  std::string error_;
};

}  // namespace mq
