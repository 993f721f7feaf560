#pragma once
// The store's schema, one numbered step after another. A store remembers the last step it took
// (table schema_version), and opening it takes the steps after that, so a store written by an
// older build opens in a newer one. Steps are only ever added, never changed.
#include <string>
#include <vector>

#include "store/JobStore.h"

namespace mq {

struct Migration {
  int version;
  std::vector<std::string> statements;
};

// Every step, oldest first, written for the back end (the id columns and little else differ).
std::vector<Migration> migrations(StoreUrl::Kind kind);

}  // namespace mq
