#pragma once
// The document archive: little-endian integers and doubles, and length-prefixed strings (one
// byte below 255; else 0xFF and a 16-bit length below 0xFFFE; else 0xFF, 0xFFFF and a 32-bit
// length). Reading is bounded by the bytes at hand: running past the end throws ArchiveEof before
// anything is allocated for it.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Message.h"

namespace mq {

class ArchiveEof : public std::runtime_error {
 public:
  ArchiveEof() : std::runtime_error(say(Msg::DocumentCutShort)) {}
};

class ArchiveWriter {
 public:
  void i32(int32_t v);
  void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void f64(double v);
  void str(std::string_view s);
  const std::string& bytes() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

class ArchiveReader {
 public:
  explicit ArchiveReader(std::string_view data) : data_(data) {}
  int32_t i32();
  uint8_t u8();
  double f64();
  std::string str();
  std::size_t remaining() const { return data_.size() - pos_; }
  std::size_t position() const { return pos_; }

 private:
  std::string_view take(std::size_t n);
  std::string_view data_;
  std::size_t pos_ = 0;
};

}  // namespace mq
