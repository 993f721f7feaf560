#pragma once
// Shared helpers of the barcode tests: the shared library as the program loads
// it, BMP files read back independently of the library, scratch folders.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "BarcodeEncoder.h"

namespace barvel_test {

using MakeFn = int32_t (*)(const char*, int32_t, int32_t, const char*);
using FlagMakeFn = int32_t (*)(const char*, int32_t, int32_t, uint8_t*, int32_t*);

inline std::string libraryPath() { return std::string(MARQUILL_BIN_DIR) + "/libBarvel.so"; }

struct Library {
  void* handle = nullptr;
  MakeFn make = nullptr;
  FlagMakeFn flagMake = nullptr;
  Library() {
    handle = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      make = reinterpret_cast<MakeFn>(dlsym(handle, "Make"));
      flagMake = reinterpret_cast<FlagMakeFn>(dlsym(handle, "FlagMake"));
    }
  }
  static Library& get() {
    static Library lib;
    return lib;
  }
};

inline std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// An 8-bit BMP read by the test's own means: rows top first, `width` bytes each.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Picture parseBmp(const std::vector<uint8_t>& b) {
  Picture p;
  if (b.size() < 1078 || b[0] != 'B' || b[1] != 'M') return p;
  p.width = static_cast<int>(le32(b, 18));
  p.height = static_cast<int>(le32(b, 22));
  const size_t stride = (p.width + 3) / 4 * 4;
  const size_t offset = le32(b, 10);
  if (b.size() < offset + stride * p.height) return Picture{};
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.pixels[static_cast<size_t>(y) * p.width + x] = b[offset + (p.height - 1 - y) * stride + x];
  return p;
}

// The pattern that the library encodes for `text`, with its fixed settings.
inline std::string pattern(int symbology, const std::string& text, std::string* refusal = nullptr) {
  mq::barvel::BarcodeEncoder enc;
  enc.symbology = symbology;
  enc.text = text;
  enc.computeModuleWidths();
  std::string p = enc.encode();
  if (refusal) *refusal = enc.refusal;
  return p;
}

struct PatternCase {
  int symbology;
  std::string text;
  std::string expected;
};

inline void expectPatterns(const std::vector<PatternCase>& cases) {
  for (const PatternCase& c : cases) EXPECT_EQ(pattern(c.symbology, c.text), c.expected) << c.symbology << " " << c.text;
}

struct RefusalCase {
  int symbology;
  std::string text;
  std::string why;
};

// Each text gives no pattern, and exactly the reason given.
inline void expectRefusals(const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& c : cases) {
    std::string got;
    EXPECT_EQ(pattern(c.symbology, c.text, &got), "") << c.symbology << " " << c.text;
    EXPECT_EQ(got, c.why) << c.symbology << " " << c.text;
  }
}

// Each text gives no pattern, and some reason.
inline void expectRefused(const std::vector<std::pair<int, std::string>>& cases) {
  for (const auto& [sym, text] : cases) {
    std::string why;
    EXPECT_EQ(pattern(sym, text, &why), "") << sym << " " << text;
    EXPECT_FALSE(why.empty()) << sym << " " << text;
  }
}

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "barvel-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string file(const std::string& name) const { return (dir / name).string(); }
  std::filesystem::path dir;
};

}  // namespace barvel_test
