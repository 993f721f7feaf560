#pragma once
// The code pools of the job store this program is set to use (see store/StoreSettings.h), for
// the external-data dialog's pool list.
#include "editor/dialogs/ExternalDataDialog.h"

namespace mq {

// Opens the store at `url` read only for this one look (a store that is not there is not made):
// its pools with their free counts, or why it could not be opened or read.
StorePools listStorePools(const std::string& url);
// The same for the store the program's settings name (the one its print runs record in).
StorePools configuredStorePools();

// Imports the codes of a code file or a spreadsheet's column into a pool of the store at `url`
// (made when there is none yet), all or nothing.
PoolImport importStorePool(const std::string& url, const std::string& pool, const std::string& file, int column,
                           const std::string* sheet);
// Into the store the program's settings name.
PoolImport importConfiguredStorePool(const std::string& pool, const std::string& file, int column, const std::string* sheet);

}  // namespace mq
