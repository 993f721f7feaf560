#pragma once
// The codes the next prints would take from their pools, shown and never taken: what a preview
// and the dots command print in place of a pool's element.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "print/PreparePrint.h"

namespace mq {

class PeekedCodes final : public CodeSource {
 public:
  // The first `count` free codes of a pool (UTF-8), in the order they are handed out.
  using Fetch = std::function<std::optional<std::vector<std::string>>(const std::string& pool, int count)>;
  explicit PeekedCodes(Fetch fetch) : fetch_(std::move(fetch)) {}

  // The pool's next code after the ones already shown (GBK, as a label holds it).
  Code take(const std::string& pool) override;
  void giveBack() override {}

 private:
  Fetch fetch_;
  struct Seen {
    std::vector<std::string> codes;
    std::size_t next = 0;
    bool all = false;  // the pool has no more than these
  };
  std::map<std::string, Seen> pools_;
};

}  // namespace mq
