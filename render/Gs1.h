#pragma once
// GS1 element strings: data written with its application identifiers in brackets,
// "(01)09501101530003(17)270630(10)LOT42", checked before a symbol is drawn from it. A string is
// taken only when every AI is known and every field has its length, its characters, its check
// digit and, for a date, a day that exists.
#include <string>
#include <string_view>
#include <vector>

namespace mq {

struct Gs1Field {
  std::string ai;    // "01", "17", "3103", ...
  std::string data;  // the field's characters, without the brackets
  bool operator==(const Gs1Field&) const = default;
};

struct Gs1Check {
  std::vector<Gs1Field> fields;
  // Why the data is refused (GBK), "" when it is taken: "(17) 270631：日期不存在". A fault in a
  // field names its AI and its data; a fault of the whole string says where it is.
  std::string error;
  bool ok() const { return error.empty(); }
};

// Reads and checks bracketed GS1 data. A field's data cannot hold "(" or ")": a bracket always
// starts the next AI.
Gs1Check checkGs1(std::string_view bracketed);

// The bracketed form of an element string as a scanner reports it: fields one after the other, a
// field of variable length ended by the group separator (0x1D) unless it is the last. Empty when
// the string does not read as known AIs.
std::string gs1Bracketed(std::string_view elementString);

}  // namespace mq
