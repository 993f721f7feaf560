#pragma once
// The screen fonts as the quick-settings panel lists them and the canvas looks faces up: full
// font descriptions in enumeration order, at most 260.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/Font.h"

namespace mq {

class FontTable {
 public:
  static constexpr std::size_t kMaxEntries = 260;

  // Fills the table from the installed families, those that draw Chinese first (faces GBK cannot
  // name are left out).
  void enumerate();
  // Fills it from given faces (GBK), for tests and for callers with their own list.
  void assign(const std::vector<LogFont>& fonts);

  const std::vector<LogFont>& entries() const { return entries_; }
  // The first entry with this face name (GBK), if any.
  std::optional<LogFont> find(const std::string& faceName) const;

 private:
  std::vector<LogFont> entries_;
};

}  // namespace mq
