#include "store/PeekedCodes.h"

#include <algorithm>

#include "platform/Gbk.h"

namespace mq {

CodeSource::Code PeekedCodes::take(const std::string& pool) {
  Code c;
  Seen& s = pools_[pool];
  if (s.next >= s.codes.size() && !s.all) {
    // Read ahead in growing steps: a run of many prints reads the pool a few times, not once a print.
    const int want = static_cast<int>(std::max<std::size_t>(64, 2 * s.codes.size()));
    auto codes = fetch_ ? fetch_(gbkToUtf8Lossy(pool), want) : std::nullopt;
    if (!codes) {
      c.text = "pool " + gbkToUtf8Lossy(pool) + ": the job store cannot be read";
      return c;
    }
    s.all = static_cast<int>(codes->size()) < want;
    s.codes = std::move(*codes);
  }
  if (s.next >= s.codes.size()) {
    c.ok = c.none = true;
    return c;
  }
  const std::string& code = s.codes[s.next++];
  c.ok = true;
  auto g = utf8ToGbk(code);
  c.text = g ? *g : code;
  return c;
}

}  // namespace mq
