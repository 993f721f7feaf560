#include "station/StationPlant.h"

#include <syslog.h>

#include <nlohmann/json.hpp>

namespace mq::station {

std::unique_ptr<StationPlant> StationPlant::start(EventLoop& loop, const Clock& clock, Settings s, Log log,
                                                  std::string* error) {
  std::unique_ptr<StationPlant> p(new StationPlant(clock, s));
  if (!s.mqtt.broker.empty()) {
    p->publisher_ = MqttPublisher::start(s.mqtt, s.name, log, error);
    if (!p->publisher_) return nullptr;
    p->status_.addListener(p->publisher_.get());
  }
  std::string why;
  p->beacon_ = StationBeacon::open(loop, p->status_, s.storeUrl, &why);
  if (!p->beacon_) {
    if (log) log(LOG_WARNING, "the station is not shown among the store's stations: " + why);
  } else {
    p->beacon_->onTrouble([log](const std::string& w) {
      if (log) log(w.empty() ? LOG_INFO : LOG_WARNING, w.empty() ? "the station's row is written again" : "the station's row is not written: " + w);
    });
  }
  return p;
}

StationPlant::StationPlant(const Clock& clock, const Settings& s)
    : status_(clock, StationStatus::Identity{s.name, s.host, s.version}) {
  status_.setPage(s.page);
}

void StationPlant::follow(Station& station) {
  unfollow();
  station_ = &station;
  station.addObserver(this);
  const Status now = station.status();
  status_.setLabel(now.label);
  status_.setState(stateName(now.state));
  showFields();
}

void StationPlant::unfollow() {
  if (station_) station_->removeObserver(this);
  station_ = nullptr;
}

void StationPlant::showFields() {
  if (!station_) return;
  nlohmann::json fields = nlohmann::json::object();
  for (const auto& [k, v] : station_->fields()) fields[k] = v;
  status_.setFields(fields.dump());
}

StationPlant::~StationPlant() {
  unfollow();
  status_.setState("off");
  if (publisher_) status_.removeListener(publisher_.get());
  publisher_.reset();  // waits a moment for what is queued
  beacon_.reset();     // the row says "off"
}

void StationPlant::stateChanged(State state) { status_.setState(stateName(state)); }

void StationPlant::labelSelected(const std::string& name) { status_.setLabel(name); }

void StationPlant::statusText(const std::string& text) { status_.setMessage(text); }

void StationPlant::fieldChanged(const std::string&, const std::string&, int32_t) { showFields(); }

void StationPlant::jobEnded(const std::string&, const std::string& fault) {
  if (!fault.empty()) status_.alarm("fault", fault);
}

}  // namespace mq::station
