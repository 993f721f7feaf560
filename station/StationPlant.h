#pragma once
// What a station program shows the plant: its row in the job store for as long as it runs (its
// state between jobs, the label selected, the fields, the messages, and each job's prints through
// the run builder), and its events on the plant's MQTT broker when one is set.
#include <functional>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "station/MqttPublisher.h"
#include "station/Station.h"
#include "store/StationBeacon.h"
#include "store/StationStatus.h"

namespace mq::station {

class StationPlant : public StationObserver {
 public:
  struct Settings {
    std::string storeUrl, name, host, version;
    std::string page;    // the station's page, for the plant's view to link to
    MqttSettings mqtt;   // an empty broker: none
  };
  using Log = std::function<void(int priority, const std::string& text)>;

  // The status and its row; the publisher when a broker is set. Null with *error when the broker's
  // settings are wrong; a store that does not take the row is logged and the station runs on.
  static std::unique_ptr<StationPlant> start(EventLoop& loop, const Clock& clock, Settings settings, Log log,
                                             std::string* error);
  // The row says "off", what is queued for the broker gets a moment; unfollow() first.
  ~StationPlant() override;

  // What the station's runs feed: StationSettings::plantStatus.
  StationStatus& status() { return status_; }
  // Shows `station` from now on (its state, label, fields, messages, faults), until unfollow(),
  // which comes before the station goes.
  void follow(Station& station);
  void unfollow();
  MqttPublisher* publisher() { return publisher_.get(); }

  void stateChanged(State state) override;
  void labelSelected(const std::string& name) override;
  void statusText(const std::string& text) override;
  void fieldChanged(const std::string& name, const std::string& value, int32_t fromPrint) override;
  void jobEnded(const std::string& how, const std::string& fault) override;

 private:
  StationPlant(const Clock& clock, const Settings& s);
  void showFields();
  Station* station_ = nullptr;
  StationStatus status_;
  std::unique_ptr<StationBeacon> beacon_;
  std::unique_ptr<MqttPublisher> publisher_;
};

}  // namespace mq::station
