#pragma once
// The job store options that print, pool and report share: --store URL and --station NAME.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "store/JobStore.h"

namespace mq::cli {

struct StoreOptions {
  std::string url;
  std::string station;
  void add(CLI::App* sub);
  // The store chosen (see chooseStoreUrl), opened; fails the command when it does not open.
  std::unique_ptr<JobStore> open() const;
  std::string stationName() const;
};

}  // namespace mq::cli
