#include "station/MqttPublisher.h"

#include <mosquitto.h>
#include <sys/stat.h>
#include <syslog.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Ini.h"
#include "platform/Json.h"

namespace mq::station {

namespace {

using nlohmann::ordered_json;

// Messages handed to the library and not yet acknowledged, at most: the rest wait in our queue,
// whose bound is what a broker away can cost.
constexpr std::size_t kWindow = 100;
constexpr int kKeepAliveS = 30;
// How long a station that ends waits for the broker to take what is queued (its "off" state last):
// a busy host may take seconds to hand over a burst; a broker that is away is not waited for.
constexpr std::chrono::seconds kGoodbyeWait{5};

ordered_json parsedOr(const std::string& text, ordered_json otherwise) {
  auto j = ordered_json::parse(text, nullptr, false);
  return j.is_discarded() ? otherwise : j;
}

void initLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

std::optional<BrokerAddress> BrokerAddress::parse(const std::string& url, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<BrokerAddress> {
    if (error) *error = "\"" + url + "\": " + why;
    return std::nullopt;
  };
  BrokerAddress a;
  std::string rest;
  if (url.rfind("mqtt://", 0) == 0) {
    rest = url.substr(7);
  } else if (url.rfind("mqtts://", 0) == 0) {
    rest = url.substr(8);
    a.tls = true;
    a.port = 8883;
  } else {
    return fail("not a broker's address: use mqtt://HOST:PORT or mqtts://HOST:PORT");
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find('@') != std::string::npos)
    return fail("a user or a password does not belong in the address: give Mqtt/User and Mqtt/PasswordFile");
  if (rest.find_first_of("/?#") != std::string::npos) return fail("the address names a host and a port, nothing more");
  std::string host = rest, port;
  bool hasPort = false;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string::npos) return fail("an IPv6 address without its ']'");
    host = rest.substr(1, close - 1);
    if (close + 1 < rest.size()) {
      if (rest[close + 1] != ':') return fail("unexpected text after the host");
      port = rest.substr(close + 2);
      hasPort = true;
    }
  } else if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    hasPort = true;
  }
  if (host.empty()) return fail("no host");
  if (hasPort) {
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
      return fail("the port is not a number");
    const int p = std::stoi(port);
    if (p < 1 || p > 65535) return fail("the port is not between 1 and 65535");
    a.port = p;
  }
  a.host = host;
  return a;
}

MqttSettings mqttSettingsFrom(const std::string& iniFile) {
  MqttSettings s;
  if (iniFile.empty()) return s;
  const IniFile ini = IniFile::load(iniFile);
  s.broker = ini.get("Mqtt", "Broker").value_or("");
  s.caFile = ini.get("Mqtt", "CaFile").value_or("");
  s.user = ini.get("Mqtt", "User").value_or("");
  s.passwordFile = ini.get("Mqtt", "PasswordFile").value_or("");
  if (auto q = ini.get("Mqtt", "Queue")) {
    char* end = nullptr;
    const long n = std::strtol(q->c_str(), &end, 10);
    if (end && *end == '\0' && n >= 10 && n <= 10000000) s.queueLimit = static_cast<std::size_t>(n);
  }
  return s;
}

std::unique_ptr<MqttPublisher> MqttPublisher::start(const MqttSettings& settings, const std::string& station,
                                                     Logger log, std::string* error) {
  auto address = BrokerAddress::parse(settings.broker, error);
  if (!address) return nullptr;
  auto failed = [&](const std::string& why) -> std::unique_ptr<MqttPublisher> {
    if (error) *error = why;
    return nullptr;
  };
  if (address->tls && settings.caFile.empty())
    return failed("mqtts:// needs the certificate authority the broker's certificate is checked against (Mqtt/CaFile)");
  if (!settings.caFile.empty() && ::access(settings.caFile.c_str(), R_OK) != 0)
    return failed("the certificate authority " + settings.caFile + " cannot be read");
  std::string password;
  if (!settings.passwordFile.empty()) {
    std::ifstream in(settings.passwordFile);
    if (!in || !std::getline(in, password)) return failed("the broker's password file " + settings.passwordFile + " cannot be read");
  }
  initLibrary();
  std::unique_ptr<MqttPublisher> p(new MqttPublisher(settings, station, std::move(log)));
  p->client_ = mosquitto_new(station.c_str(), true, p.get());
  if (!p->client_) return failed("the broker's client cannot be made");
  mosquitto_int_option(p->client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_connect_callback_set(p->client_, &MqttPublisher::onConnect);
  mosquitto_disconnect_callback_set(p->client_, &MqttPublisher::onDisconnect);
  mosquitto_publish_callback_set(p->client_, &MqttPublisher::onPublish);
  mosquitto_reconnect_delay_set(p->client_, 1, 30, true);
  // The broker says "lost" for a station whose connection breaks without a word.
  const std::string will = jsonText(ordered_json{{"station", station}, {"state", "lost"}});
  mosquitto_will_set(p->client_, p->topic("state").c_str(), static_cast<int>(will.size()), will.data(), 1, true);
  if (!settings.user.empty())
    mosquitto_username_pw_set(p->client_, settings.user.c_str(), password.empty() ? nullptr : password.c_str());
  if (address->tls) {
    if (int rc = mosquitto_tls_set(p->client_, settings.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
        rc != MOSQ_ERR_SUCCESS)
      return failed(std::string("TLS for the broker: ") + mosquitto_strerror(rc));
  }
  p->host_ = address->host;
  p->port_ = address->port;
  p->sender_ = std::thread([raw = p.get()] { raw->send(); });
  return p;
}

MqttPublisher::MqttPublisher(const MqttSettings& settings, std::string station, Logger log)
    : settings_(settings), station_(std::move(station)), log_(std::move(log)) {}

MqttPublisher::~MqttPublisher() {
  if (!client_) return;
  {
    // What is queued goes out when the broker is there, within a moment.
    std::unique_lock<std::mutex> l(m_);
    cv_.wait_for(l, kGoodbyeWait, [&] { return !connected_ || (queue_.empty() && inflight_.empty()); });
    quit_ = true;
  }
  cv_.notify_all();
  if (sender_.joinable()) sender_.join();
  if (looping_) {
    // The broker must see the DISCONNECT, or it publishes the last will ("lost") after the
    // station's "off": the library's thread sends it and then calls onDisconnect. Stopping that
    // thread before then could cut the packet off.
    if (mosquitto_disconnect(client_) == MOSQ_ERR_SUCCESS) {
      std::unique_lock<std::mutex> l(m_);
      cv_.wait_for(l, kGoodbyeWait, [&] { return !connected_; });
    }
    mosquitto_loop_stop(client_, false);
  }
  mosquitto_destroy(client_);
}

std::string MqttPublisher::topic(const char* leaf) const { return "marquill/" + station_ + "/" + leaf; }

std::size_t MqttPublisher::queued() const {
  std::lock_guard<std::mutex> l(m_);
  return queue_.size();
}

std::string MqttPublisher::stateMessage(const StationRow& r, int64_t dropped) {
  ordered_json j{{"station", r.name},
                 {"state", r.state},
                 {"label", r.label},
                 {"count", r.count},
                 {"rate", r.rate},
                 {"machines", parsedOr(r.machines, ordered_json::array())},
                 {"fields", parsedOr(r.fields, ordered_json::object())},
                 {"message", r.message},
                 {"uncertain_today", r.uncertainToday},
                 {"failed_today", r.failedToday},
                 {"pools", parsedOr(r.pools, ordered_json::array())},
                 {"host", r.host},
                 {"version", r.version},
                 {"time", r.heartbeat},
                 {"dropped", dropped}};
  return jsonText(j);
}

std::string MqttPublisher::printMessage(const StationRow& r, const PrintMade& p) {
  ordered_json j{{"station", r.name},
                 {"label", r.label},
                 {"number", p.number},
                 {"time", p.time},
                 {"texts", parsedOr(p.texts, ordered_json::array())},
                 {"codes", p.codes}};
  j["verification"] = p.verification.empty() ? ordered_json() : parsedOr(p.verification, ordered_json(p.verification));
  return jsonText(j);
}

std::string MqttPublisher::alarmMessage(const StationRow& r, const std::string& kind, const std::string& text,
                                        const std::string& time) {
  return jsonText(ordered_json{{"station", r.name}, {"kind", kind}, {"text", text}, {"label", r.label}, {"time", time}});
}

void MqttPublisher::rowChanged(const StationRow& row, bool shown) {
  // The count alone is news once a second.
  if (!shown && row.beatAt == lastStateBeat_) return;
  lastStateBeat_ = row.beatAt;
  enqueue(Message{topic("state"), stateMessage(row, dropped_), true}, true);
}

void MqttPublisher::printMade(const StationRow& row, const PrintMade& print) {
  enqueue(Message{topic("print"), printMessage(row, print), false}, false);
}

void MqttPublisher::alarm(const StationRow& row, const std::string& kind, const std::string& text) {
  enqueue(Message{topic("alarm"), alarmMessage(row, kind, text, row.heartbeat), false}, false);
}

void MqttPublisher::enqueue(Message m, bool isState) {
  bool say = false;
  {
    std::lock_guard<std::mutex> l(m_);
    if (isState && stateQueued_) {
      // The retained state is the latest one: the one still waiting is replaced.
      for (auto& q : queue_)
        if (q.retain) {
          q = std::move(m);
          cv_.notify_one();
          return;
        }
    }
    if (queue_.size() >= settings_.queueLimit) {
      if (queue_.front().retain) stateQueued_ = false;
      queue_.pop_front();
      say = ++dropped_ == droppedSaid_ + 1;
    }
    if (isState) stateQueued_ = true;
    queue_.push_back(std::move(m));
  }
  cv_.notify_one();
  if (say && log_)
    log_(LOG_WARNING, "the broker " + settings_.broker + " is away and " + std::to_string(settings_.queueLimit) +
                          " messages wait for it: the oldest are dropped from now on");
}

void MqttPublisher::send() {
  std::unique_lock<std::mutex> l(m_);
  // The first connection is tried here until it is made, with a growing delay: the client
  // library's network thread, started then, keeps it (and makes it again) from there on.
  std::chrono::seconds delay{1};
  bool said = false;
  while (!quit_) {
    l.unlock();
    int rc = mosquitto_connect_async(client_, host_.c_str(), port_, kKeepAliveS);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_start(client_);
    l.lock();
    if (rc == MOSQ_ERR_SUCCESS) {
      looping_ = true;
      break;
    }
    if (!said && log_) {
      log_(LOG_WARNING, "the broker " + settings_.broker + " does not answer yet (" + mosquitto_strerror(rc) +
                            "): the station's events wait for it");
      said = true;
    }
    cv_.wait_for(l, delay, [&] { return quit_; });
    delay = std::min(delay * 2, std::chrono::seconds(30));
  }
  while (true) {
    cv_.wait(l, [&] { return quit_ || (connected_ && !queue_.empty() && inflight_.size() < kWindow); });
    if (quit_) return;
    Message msg = std::move(queue_.front());
    queue_.pop_front();
    if (msg.retain) stateQueued_ = false;
    l.unlock();
    int mid = 0;
    const int rc = mosquitto_publish(client_, &mid, msg.topic.c_str(), static_cast<int>(msg.payload.size()),
                                     msg.payload.data(), 1, msg.retain);
    l.lock();
    if (rc == MOSQ_ERR_SUCCESS) {
      // Its acknowledgement may have come already.
      if (auto it = inflight_.find(-mid); it != inflight_.end()) {
        inflight_.erase(it);
        ++delivered_;
      } else {
        inflight_.insert(mid);
      }
      continue;
    }
    // The connection went in between: the message waits for the next one, first in line.
    if (msg.retain) stateQueued_ = true;
    queue_.push_front(std::move(msg));
    cv_.wait_for(l, std::chrono::milliseconds(500), [&] { return quit_; });
  }
}

void MqttPublisher::onConnect(mosquitto*, void* self, int rc) {
  auto* p = static_cast<MqttPublisher*>(self);
  if (rc != 0) {
    if (p->log_) p->log_(LOG_WARNING, "the broker " + p->settings_.broker + " refused the station: " + mosquitto_connack_string(rc));
    return;
  }
  int64_t lost = 0;
  {
    std::lock_guard<std::mutex> l(p->m_);
    p->connected_ = true;
    lost = p->dropped_ - p->droppedSaid_;
    p->droppedSaid_ = p->dropped_;
  }
  p->cv_.notify_all();
  if (p->log_) p->log_(LOG_INFO, "connected to the broker " + p->settings_.broker);
  if (lost > 0) {
    const std::string text = std::to_string(lost) + " message(s) for the broker were dropped while it was away";
    if (p->log_) p->log_(LOG_WARNING, text);
    p->enqueue(Message{p->topic("alarm"),
                       jsonText(ordered_json{{"station", p->station_}, {"kind", "dropped"}, {"text", text}, {"count", lost}}),
                       false},
               false);
  }
}

void MqttPublisher::onDisconnect(mosquitto*, void* self, int rc) {
  auto* p = static_cast<MqttPublisher*>(self);
  {
    std::lock_guard<std::mutex> l(p->m_);
    p->connected_ = false;
  }
  p->cv_.notify_all();
  if (rc != 0 && p->log_) p->log_(LOG_WARNING, "the broker " + p->settings_.broker + " went away; trying again");
}

void MqttPublisher::onPublish(mosquitto*, void* self, int mid) {
  auto* p = static_cast<MqttPublisher*>(self);
  {
    std::lock_guard<std::mutex> l(p->m_);
    if (p->inflight_.erase(mid)) ++p->delivered_;
    else p->inflight_.insert(-mid);  // acknowledged before the sender took note of it
  }
  p->cv_.notify_all();
}

}  // namespace mq::station
