#pragma once
// The code pools of the job store this program is set to use (see store/StoreSettings.h), for
// the external-data dialog's pool list.
#include "exceldata/ExternalDataDialog.h"

namespace mq {

// Opens the store at `url` read only for this one look (a store that is not there is not made):
// its pools with their free counts, or why it could not be opened or read.
StorePools listStorePools(const std::string& url);
// The same for the store the program's settings name (the one its print runs record in).
StorePools configuredStorePools();

}  // namespace mq
