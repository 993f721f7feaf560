#pragma once
// GS1 element strings: data written with its application identifiers in brackets,
// "(01)09501101530003(17)270630(10)LOT42", checked before a symbol is drawn from it, by GS1's AI
// syntax dictionary (render/Gs1Dictionary.*): every AI known, every component of its data of its
// length and character set and passing its rules (check digits, dates, country and currency codes,
// IBAN, percent-encoding, piece of total ...), no AI twice with different data, no two AIs that
// exclude each other in one symbol. An AI that usually comes with another one that is not there is
// only a warning: another code on the product may carry it.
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
  // field names its AI and its data and the rule it breaks; a fault of the whole string says where.
  std::string error;
  // What the data lacks that GS1 asks for on the product (GBK), when it is taken.
  std::vector<std::string> warnings;
  bool ok() const { return error.empty(); }
};

// Reads and checks bracketed GS1 data. A field's data cannot hold "(" or ")": a bracket always
// starts the next AI.
Gs1Check checkGs1(std::string_view bracketed);

// Checks data for a GS1 symbology that may be bracketed or written as the element string itself
// (AIs and data one after the other, a group separator 0x1D after a field of variable length).
Gs1Check checkGs1Data(std::string_view data);

// Whether an FNC1 (a group separator) must follow the AI's data when another field comes after
// it: every AI but those of predefined length. True for an AI the table does not know.
bool gs1NeedsSeparator(std::string_view ai);

// The element string of checked fields: AI and data one after the other, each field of variable
// length but the last followed by `separator`.
std::string gs1ElementString(const std::vector<Gs1Field>& fields, char separator = '\x1d');

// How many data characters the fields take in a symbol: AIs, data and the FNC1 separators.
std::size_t gs1DataCharacters(const std::vector<Gs1Field>& fields);

// The bracketed form of an element string as a scanner reports it: fields one after the other, a
// field of variable length ended by the group separator (0x1D) unless it is the last. Empty when
// the string does not read as known AIs.
std::string gs1Bracketed(std::string_view elementString);

// The date of GS1's AI syntax dictionary the table was made from ("2026-07-27").
const char* gs1DictionaryDate();
// Whether the program checks a rule (linter) the dictionary names ("csum", "iso4217", ...).
bool gs1RuleKnown(std::string_view rule);

}  // namespace mq
