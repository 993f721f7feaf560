#pragma once
// Lays down archive bytes by hand, independently of the program's writer.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace mq::test {

struct Bytes {
  std::string b;
  Bytes& i32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& u8(uint8_t v) {
    b.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& str(std::string_view s) {
    if (s.size() < 255) {
      u8(static_cast<uint8_t>(s.size()));
    } else if (s.size() < 0xFFFE) {
      u8(0xFF).u8(static_cast<uint8_t>(s.size() & 0xFF)).u8(static_cast<uint8_t>(s.size() >> 8));
    } else {
      u8(0xFF).u8(0xFF).u8(0xFF).i32(static_cast<int32_t>(s.size()));
    }
    b.append(s);
    return *this;
  }
  Bytes& raw(std::string_view s) {
    b.append(s);
    return *this;
  }
};

// The header of a document: 13 options, 8 heads of 4 values, then the element count.
inline Bytes documentHeader(int32_t count, int32_t firstOption = 0) {
  Bytes d;
  for (int i = 0; i < 13; ++i) d.i32(firstOption + i);
  for (int h = 0; h < 8; ++h)
    for (int k = 0; k < 4; ++k) d.i32(100 + h * 4 + k);
  d.i32(count);
  return d;
}

}  // namespace mq::test
