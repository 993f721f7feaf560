#pragma once
// Small helpers that every family of encoders shares.
#include <string>

namespace mq::barvel::encoding {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline int digit(char c) { return c - '0'; }

// A character as a refusal names it: printable ASCII in quotes, a blank as such, anything else by
// its byte.
std::string describe(unsigned char c);

}  // namespace mq::barvel::encoding
