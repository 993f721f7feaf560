#pragma once
// GS1's AI table as the program keeps it: every AI with the components of its data, the rules
// (linters) each component must pass, whether it needs an FNC1 after it, and the AIs it requires
// or excludes. Made from GS1's AI syntax dictionary by tools/gs1/make_gs1_dictionary.py.
#include <cstddef>

namespace mq::gs1 {

struct Component {
  char cset;            // 'N' digits, 'X' GS1 set 82, 'Y' set 39, 'Z' base64url
  int min, max;         // its length: min == max for a fixed component
  bool optional;        // may be left out once the data has ended
  const char* linters;  // comma-separated rule names, "" for none
};

struct Entry {
  const char* first;  // the AI, or the first of a range of AIs of one length
  const char* last;
  bool predefinedLength;  // needs no FNC1 after it
  int componentCount;
  Component components[5];
  const char* required;  // "req" lists separated by ';', each "01+21,02,35nn": one group must be there
  const char* excludes;  // "ex" list: AIs or patterns ('n' any digit) that must not be in the same symbol
  const char* title;
};

extern const char* const kDictionaryDate;
extern const Entry kEntries[];
extern const std::size_t kEntryCount;

// Sorted code lists the rules look codes up in.
extern const char kCountryNumeric[][4];
extern const std::size_t kCountryNumericCount;
extern const char kCountryAlpha2[][3];
extern const std::size_t kCountryAlpha2Count;
extern const char kCurrencyNumeric[][4];
extern const std::size_t kCurrencyNumericCount;
extern const char kPackageTypes[][4];
extern const std::size_t kPackageTypesCount;

}  // namespace mq::gs1
