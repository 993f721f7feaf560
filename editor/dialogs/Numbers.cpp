#include "editor/dialogs/Numbers.h"

#include <charconv>

namespace mq {

std::optional<int32_t> parseInt32(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  int32_t v = 0;
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (err != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

TypedNumber checkTyped(std::string_view text, SpinRange range, int32_t* value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return TypedNumber::Partial;
  if (text == "-") return range.min < 0 ? TypedNumber::Partial : TypedNumber::Refused;
  const auto v = parseInt32(text);
  if (!v) return TypedNumber::Refused;
  if (range.contains(*v)) {
    if (value) *value = *v;
    return TypedNumber::Whole;
  }
  // Another digit moves a value away from zero: one beyond the far end stays beyond it.
  if ((*v > range.max && *v > 0) || (*v < range.min && *v < 0)) return TypedNumber::Refused;
  return TypedNumber::Partial;
}

}  // namespace mq
