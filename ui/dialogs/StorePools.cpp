#include "ui/dialogs/StorePools.h"

#include "model/ComConfig.h"
#include "store/JobStore.h"

namespace mq {

StorePools listStorePools(const std::string& url) {
  StorePools out;
  std::string error;
  auto store = JobStore::open(url, StoreAccess::Read, &error);
  if (!store) {
    out.failure = error;
    return out;
  }
  auto names = store->pools();
  if (!names) {
    out.failure = store->error();
    return out;
  }
  for (const std::string& name : *names) {
    // The free count is a courtesy: a pool whose count cannot be read is listed without it.
    std::optional<int64_t> free;
    if (auto status = store->poolStatus(name)) free = status->free;
    out.pools.push_back({name, free});
  }
  return out;
}

StorePools configuredStorePools() { return listStorePools(chooseStoreUrl("", ComConfig::standard().readPath())); }

}  // namespace mq
