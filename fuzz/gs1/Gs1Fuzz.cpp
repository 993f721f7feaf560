// Arbitrary bytes as GS1 data of a document: checked, never a crash; data that is taken reads back
// from its element string as the same fields, and its separators are where the table says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/Gs1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const mq::Gs1Check check = mq::checkGs1Data(text);
  if (!check.ok()) {
    if (!check.fields.empty()) std::abort();
    return 0;
  }
  const std::string element = mq::gs1ElementString(check.fields);
  if (mq::gs1DataCharacters(check.fields) != element.size()) std::abort();
  const mq::Gs1Check again = mq::checkGs1(mq::gs1Bracketed(element));
  if (!again.ok() || again.fields != check.fields) {
    std::fprintf(stderr, "element string does not read back: %s\n", element.c_str());
    std::abort();
  }
  return 0;
}
