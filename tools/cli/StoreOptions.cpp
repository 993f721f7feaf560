#include "tools/cli/StoreOptions.h"

#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "store/JobRecorder.h"
#include "tools/cli/Cli.h"

namespace mq::cli {

void StoreOptions::add(CLI::App* sub) {
  sub->add_option("--store", url,
                  "the job store: sqlite:PATH or postgresql://... (default: MARQUILL_STORE, the \"Store\" setting, "
                  "else sqlite:$XDG_STATE_HOME/marquill/marquill.db)");
  sub->add_option("--station", station, "this station's name in the record (default: the host name)");
}

std::unique_ptr<JobStore> StoreOptions::open() const {
  std::string error;
  auto store = JobStore::open(chooseStoreUrl(url, ComConfig::standard().readPath()), &error);
  if (!store) fail("cannot open the job store " + error);
  // What a program that died had sent is read as uncertain from now on.
  SystemClock clock;
  if (!store->settleLostRuns(recordTime(clock))) fail("the job store: " + store->error());
  return store;
}

std::string StoreOptions::stationName() const { return chooseStation(station, ComConfig::standard().readPath()); }

}  // namespace mq::cli
