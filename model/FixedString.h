#pragma once
// A text field of a fixed-size record: holds at most Capacity - 1 bytes and, like a zero-terminated
// buffer, ends at the first zero byte. Longer input is cut, never overruns.
#include <cstddef>
#include <string>
#include <string_view>

namespace mq {

template <std::size_t Capacity>
class FixedString {
 public:
  static constexpr std::size_t capacity = Capacity;

  FixedString() = default;
  FixedString(std::string_view s) { assign(s); }  // NOLINT: reads like the buffer it stands for
  FixedString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }

  void assign(std::string_view s) {
    auto zero = s.find('\0');
    if (zero != std::string_view::npos) s = s.substr(0, zero);
    if (s.size() > Capacity - 1) s = s.substr(0, Capacity - 1);
    value_.assign(s);
  }

  const std::string& str() const { return value_; }
  const char* c_str() const { return value_.c_str(); }
  std::size_t size() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  operator std::string_view() const { return value_; }  // NOLINT

  bool operator==(const FixedString&) const = default;
  bool operator==(std::string_view s) const { return value_ == s; }

 private:
  std::string value_;
};

}  // namespace mq
