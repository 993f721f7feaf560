#pragma once
// Telling UTF-8 text from other bytes (a file name made under a GBK locale, a code read from a
// file in another encoding): the strict form, without overlong forms, surrogates or values past
// U+10FFFF.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mq {

// The length of the UTF-8 character at s[i] (its value in *cp when given), or 0 when the bytes
// there are not one.
std::size_t utf8Length(std::string_view s, std::size_t i, uint32_t* cp = nullptr);

bool isUtf8(std::string_view s);

}  // namespace mq
