#include "tools/cli/StoreOptions.h"

#include <cstdio>

#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "store/JobRecorder.h"
#include "tools/cli/Cli.h"

namespace mq::cli {

void StoreOptions::add(CLI::App* sub) {
  sub->add_option("--store", url,
                  "the job store: sqlite:/PATH or postgresql://... (default: MARQUILL_STORE, the \"Store\" setting, "
                  "else sqlite:$XDG_STATE_HOME/marquill/marquill.db, made on first use; any other store must exist "
                  "already: marquill-cli store init URL makes one)");
  sub->add_option("--station", station, "this station's name in the record (default: the host name)");
}

std::string StoreOptions::chosenUrl() const { return chooseStoreUrl(url, ComConfig::standard().readPath()); }

std::unique_ptr<JobStore> StoreOptions::open(StoreAccess access) const {
  std::string error;
  auto store = JobStore::open(chosenUrl(), access, &error);
  if (!store) fail(msg(Msg::CliCannotOpenStore, reasonIn(error)));
  // What a program that died had sent is read as uncertain from now on.
  SystemClock clock;
  if (!store->settleLostRuns(recordTime(clock))) {
    if (access != StoreAccess::Read) fail(msg(Msg::CliStoreFailed, reasonIn(store->error())));
    // A reader that may not write leaves them to the next program that may.
    note(msg(Msg::CliLostRunsLeft, reasonIn(store->error())));
  }
  return store;
}

std::string StoreOptions::stationName() const { return chooseStation(station, ComConfig::standard().readPath()); }

}  // namespace mq::cli
