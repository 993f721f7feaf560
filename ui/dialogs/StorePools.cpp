#include "ui/dialogs/StorePools.h"

#include "model/ComConfig.h"
#include "store/CodeFile.h"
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

PoolImport importStorePool(const std::string& url, const std::string& pool, const std::string& file, int column,
                           const std::string* sheet) {
  PoolImport out;
  std::string error;
  auto codes = readPoolCodes(file, column, sheet, &error);
  if (!codes) {
    out.failure = error;
    return out;
  }
  auto store = JobStore::open(url, &error);
  if (!store) {
    out.failure = error;
    return out;
  }
  auto r = store->importCodes(pool, *codes);
  if (!r) {
    out.failure = store->error();
    return out;
  }
  out.imported = r->imported;
  out.refused = r->refused;
  return out;
}

PoolImport importConfiguredStorePool(const std::string& pool, const std::string& file, int column, const std::string* sheet) {
  return importStorePool(chooseStoreUrl("", ComConfig::standard().readPath()), pool, file, column, sheet);
}

}  // namespace mq
