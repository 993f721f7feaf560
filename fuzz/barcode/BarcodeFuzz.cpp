// Arbitrary bytes as the text of every symbology, through Make and FlagMake: the
// result is -1 and no file, or a well-formed picture that FlagMake agrees with.
// Input: first byte = bar height (1 to 64), the rest = the text.
#include <Barvel.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string& scratch() {
  static const std::string path = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(base) + "/fuzz_barcode_" + std::to_string(getpid()) + ".bmp";
  }();
  return path;
}

[[noreturn]] void fail(const char* what, int sym) {
  std::fprintf(stderr, "symbology %d: %s\n", sym, what);
  std::abort();
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

std::vector<uint8_t> readFile(const std::string& path, bool& exists) {
  std::vector<uint8_t> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  exists = f != nullptr;
  if (!f) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 400) return 0;
  const int32_t height = 1 + data[0] % 64;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t textLen = std::strlen(text.c_str());
  const std::string& path = scratch();

  for (int sym = 0; sym <= BARVEL_SYMBOLOGY_COUNT; ++sym) {
    unlink(path.c_str());
    const int32_t r = Make(text.c_str(), sym, height, path.c_str());
    bool exists = false;
    const std::vector<uint8_t> file = readFile(path, exists);

    int32_t width = -5;
    const int32_t rf = FlagMake(text.c_str(), sym, 0, nullptr, &width);
    if (r == -1) {
      if (exists) fail("refused, but a file was written", sym);
      if (textLen <= BARVEL_MAX_TEXT && sym < BARVEL_SYMBOLOGY_COUNT && rf != -1)
        fail("Make refused what FlagMake accepted", sym);
      if (rf == -1 && width != -5) fail("FlagMake wrote a width on failure", sym);
      continue;
    }
    if (sym >= BARVEL_SYMBOLOGY_COUNT || textLen > BARVEL_MAX_TEXT) fail("accepted an invalid request", sym);
    if (r != height) fail("unexpected result", sym);
    if (!exists || file.size() < 1078) fail("no well-formed file", sym);
    const uint32_t w = le32(file, 18), h = le32(file, 22), s = (w + 3) / 4 * 4;
    if (file[0] != 'B' || file[1] != 'M' || le32(file, 2) != file.size() || le32(file, 10) != 1078 ||
        le32(file, 14) != 40 || h != uint32_t(height) || w < 1 || w > BARVEL_MAX_WIDTH ||
        file[26] != 1 || file[28] != 8 || le32(file, 30) != 0 || le32(file, 34) != s * h ||
        le32(file, 46) != 256 || le32(file, 50) != 0 || file.size() != 1078 + size_t(s) * h)
      fail("bad header", sym);
    for (int i = 0; i < 256; ++i)
      if (file[54 + 4 * i] != i || file[55 + 4 * i] != i || file[56 + 4 * i] != i || file[57 + 4 * i] != 0)
        fail("bad palette", sym);
    for (uint32_t y = 0; y < h; ++y) {
      const uint8_t* row = file.data() + 1078 + size_t(y) * s;
      for (uint32_t x = 0; x < w; ++x)
        if (row[x] != 0 && row[x] != 255) fail("grey pixel", sym);
      for (uint32_t x = w; x < s; ++x)
        if (row[x] != 0) fail("padding not zero", sym);
    }
    if (rf < 0 || width != int32_t(w)) fail("FlagMake width differs", sym);
    std::vector<uint8_t> flags(w + 4, 0xEE);
    int32_t width2 = 0;
    if (FlagMake(text.c_str(), sym, 0, flags.data(), &width2) < 0 || width2 != int32_t(w))
      fail("FlagMake with a buffer differs", sym);
    // Every bar, half-height ones too, reaches the bottom row (stored first), as in a one-row picture.
    const uint8_t* bottom = file.data() + 1078;
    for (uint32_t x = 0; x < w; ++x)
      if (flags[x] != (bottom[x] == 0 ? 0 : 1)) fail("flags differ from the bottom row", sym);
    for (int i = 0; i < 4; ++i)
      if (flags[w + i] != 0xEE) fail("FlagMake wrote past the width", sym);
  }
  unlink(path.c_str());
  return 0;
}
