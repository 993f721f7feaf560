#pragma once
// GBK (code page 936) <-> UTF-8 at the edges of the program; the model keeps GBK bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mq {

// Exact conversion: nullopt when the input holds a sequence that the other side cannot represent.
// On failure *badOffset (if given) receives the byte offset of the first offending sequence.
std::optional<std::string> gbkToUtf8(std::string_view gbk, std::size_t* badOffset = nullptr);
std::optional<std::string> utf8ToGbk(std::string_view utf8, std::size_t* badOffset = nullptr);

// Lossy conversions for display and for data taken from outside: every sequence that cannot be
// converted becomes '?' (U+FFFD when decoding). *replaced receives how many were replaced.
std::string gbkToUtf8Lossy(std::string_view gbk, std::size_t* replaced = nullptr);
std::string utf8ToGbkLossy(std::string_view utf8, std::size_t* replaced = nullptr);

// Decodes GBK into Unicode code points; an undecodable byte becomes U+FFFD.
std::u32string gbkToCodepoints(std::string_view gbk);

// Literal GBK text written in UTF-8 source: converts once; throws std::invalid_argument when
// the literal has a character outside GBK (a programming error).
std::string gbk(std::string_view utf8Literal);

}  // namespace mq
