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
  // The store chosen (see chooseStoreUrl).
  std::string chosenUrl() const;
  // The store chosen, opened for `access`; fails the command when it does not open. A print run
  // or an import opens it with accessToRecord(), a report with StoreAccess::Read.
  std::unique_ptr<JobStore> open(StoreAccess access) const;
  // The store chosen, opened to be written: the default store is made on first use.
  std::unique_ptr<JobStore> openToRecord() const { return open(accessToRecord(chosenUrl())); }
  std::string stationName() const;
};

}  // namespace mq::cli
