#pragma once
// Publishes a station's events to the plant's MQTT broker: its state (retained, on every change),
// each print made and each alarm, at QoS 1. The line never waits for the broker: messages go into
// a bounded queue in memory that a thread of its own hands to the broker's client library, which
// has a network thread of its own and reconnects with a growing delay; what the queue cannot hold
// while the broker is away is dropped, counted and said.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "store/StationStatus.h"

struct mosquitto;

namespace mq::station {

struct MqttSettings {
  std::string broker;       // mqtt://HOST[:PORT] (1883) or mqtts://HOST[:PORT] (8883)
  std::string caFile;       // mqtts: the certificate authority the broker's certificate is checked against
  std::string user;         // optional
  std::string passwordFile; // optional: the password, read from this file (its first line)
  std::size_t queueLimit = 10000;  // messages held while the broker is away
};

// Where a broker is, from its URL; nullopt with *error for anything else.
struct BrokerAddress {
  std::string host;
  int port = 1883;
  bool tls = false;
  static std::optional<BrokerAddress> parse(const std::string& url, std::string* error);
};

// The settings of the "Mqtt" section of an INI file (Broker, CaFile, User, PasswordFile, Queue);
// an empty broker when there is none.
MqttSettings mqttSettingsFrom(const std::string& iniFile);

class MqttPublisher : public StationListener {
 public:
  using Logger = std::function<void(int priority, const std::string& text)>;  // syslog priorities

  // Connects as `station` (the client id) in the background; null with *error when the settings
  // are wrong (an address that is not a broker's, a CA file missing for mqtts).
  static std::unique_ptr<MqttPublisher> start(const MqttSettings& settings, const std::string& station, Logger log,
                                              std::string* error);
  // Waits a moment for what is queued (the owner sets the state "off" first), then disconnects.
  ~MqttPublisher() override;

  // The topics: marquill/<station>/state, /print, /alarm.
  std::string topic(const char* leaf) const;

  // StationListener: each call only puts a message in the queue.
  void rowChanged(const StationRow& row, bool shown) override;
  void printMade(const StationRow& row, const PrintMade& print) override;
  void alarm(const StationRow& row, const std::string& kind, const std::string& text) override;

  // Figures for logs, the state message and the tests.
  int64_t dropped() const { return dropped_; }
  int64_t delivered() const { return delivered_; }
  std::size_t queued() const;
  bool connected() const { return connected_; }

  // Message texts (JSON), as published.
  static std::string stateMessage(const StationRow& row, int64_t dropped);
  static std::string printMessage(const StationRow& row, const PrintMade& print);
  static std::string alarmMessage(const StationRow& row, const std::string& kind, const std::string& text,
                                  const std::string& time);

 private:
  MqttPublisher(const MqttSettings& settings, std::string station, Logger log);
  struct Message {
    std::string topic, payload;
    bool retain = false;
  };
  void enqueue(Message m, bool isState);
  void send();  // the sender thread
  static void onConnect(mosquitto*, void* self, int rc);
  static void onDisconnect(mosquitto*, void* self, int rc);
  static void onPublish(mosquitto*, void* self, int mid);

  MqttSettings settings_;
  std::string station_;
  Logger log_;
  mosquitto* client_ = nullptr;
  std::string host_;
  int port_ = 0;
  bool looping_ = false;  // the library's network thread runs (under m_ until the sender is joined)
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::deque<Message> queue_;
  std::set<int> inflight_;  // handed to the library, not yet acknowledged
  bool stateQueued_ = false;
  bool quit_ = false;
  std::atomic<bool> connected_{false};
  std::atomic<int64_t> dropped_{0}, delivered_{0};
  int64_t droppedSaid_ = 0;  // dropped messages already said (under m_)
  int64_t lastStateBeat_ = -1;
  std::thread sender_;
};

}  // namespace mq::station
