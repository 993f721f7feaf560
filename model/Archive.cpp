#include "model/Archive.h"

#include <bit>
#include <cstring>

namespace mq {

void ArchiveWriter::i32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void ArchiveWriter::f64(double v) {
  uint64_t u = std::bit_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void ArchiveWriter::str(std::string_view s) {
  const uint64_t n = s.size();
  if (n < 0xFF) {
    u8(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    u8(0xFF);
    u8(static_cast<uint8_t>(n & 0xFF));
    u8(static_cast<uint8_t>(n >> 8));
  } else {
    u8(0xFF);
    u8(0xFF);
    u8(0xFF);
    i32(static_cast<int32_t>(static_cast<uint32_t>(n)));
  }
  out_.append(s);
}

std::string_view ArchiveReader::take(std::size_t n) {
  if (n > remaining()) throw ArchiveEof();
  std::string_view s = data_.substr(pos_, n);
  pos_ += n;
  return s;
}

uint8_t ArchiveReader::u8() { return static_cast<uint8_t>(take(1)[0]); }

int32_t ArchiveReader::i32() {
  auto b = take(4);
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<uint8_t>(b[static_cast<std::size_t>(i)]);
  return static_cast<int32_t>(u);
}

double ArchiveReader::f64() {
  auto b = take(8);
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | static_cast<uint8_t>(b[static_cast<std::size_t>(i)]);
  return std::bit_cast<double>(u);
}

std::string ArchiveReader::str() {
  uint64_t n = u8();
  if (n == 0xFF) {
    n = u8();
    n |= static_cast<uint64_t>(u8()) << 8;
    if (n == 0xFFFF) n = static_cast<uint32_t>(i32());
  }
  // The length is checked against what the file still holds before anything is allocated.
  return std::string(take(static_cast<std::size_t>(n)));
}

}  // namespace mq
