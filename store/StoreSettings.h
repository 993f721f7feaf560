#pragma once
// The program's setting of its job store: the store it records print runs in and this station's
// name, kept in the program's configuration file (ComConfig.ini, section "Store", keys "Url" and
// "Station"), never in documents. Empty values are the defaults: MARQUILL_STORE, else the SQLite
// file under $XDG_STATE_HOME; the host name.
#include <string>

#include "model/ComConfig.h"

namespace mq {

struct StoreSettings {
  std::string url, station;  // UTF-8

  static StoreSettings load(const ComConfig& config);
  // Writes both when the URL names a store (or is empty); false with *error (UTF-8) otherwise.
  bool save(const ComConfig& config, std::string* error) const;
  // The store a print run uses when nothing else names one (this setting, else the default).
  static std::string defaultUrl();
};

}  // namespace mq
