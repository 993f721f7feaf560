#include "store/StationStatus.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "store/RecordTime.h"

namespace mq {

namespace {
constexpr int64_t kRateWindow = 600;  // seconds
}

int64_t instantNow(const Clock& clock) { return parseIsoTime(recordTimeText(clock.localNow())).value_or(0); }

StationStatus::StationStatus(const Clock& clock, Identity id) : clock_(clock) {
  row_.name = std::move(id.name);
  row_.host = std::move(id.host);
  row_.version = std::move(id.version);
  row_.state = "idle";
  row_.machines = "[]";
  row_.fields = "{}";
  row_.pools = "[]";
  const LocalDateTime now = clock.localNow();
  day_ = daysFromCivil(now.year, now.month, now.day);
}

void StationStatus::removeListener(StationListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void StationStatus::changed(bool shown) {
  const StationRow& r = row();
  for (auto* l : listeners_) l->rowChanged(r, shown);
}

void StationStatus::setState(const std::string& state) {
  if (state == row_.state) return;
  row_.state = state;
  changed(true);
}

void StationStatus::setLabel(const std::string& label) {
  if (label == row_.label) return;
  row_.label = label;
  changed(true);
}

void StationStatus::setMessage(const std::string& message) {
  if (message == row_.message) return;
  row_.message = message;
  changed(true);
}

void StationStatus::setFields(const std::string& json) {
  if (json == row_.fields) return;
  row_.fields = json;
  changed(true);
}

void StationStatus::setPools(const std::string& json) {
  if (json == row_.pools) return;
  row_.pools = json;
  changed(true);
}

void StationStatus::setPage(const std::string& address) {
  if (address == row_.page) return;
  row_.page = address;
  changed(true);
}

void StationStatus::setMachine(int k, int port, int32_t sent, int32_t confirmed, const std::string& reply) {
  if (k < 0 || k >= 64) return;
  if (static_cast<size_t>(k) >= machines_.size()) machines_.resize(k + 1);
  Machine& m = machines_[k];
  // A reply is news; the counts ride along with the next write.
  const bool shown = m.reply != reply || m.port != port;
  m = Machine{port, sent, confirmed, reply};
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (size_t i = 0; i < machines_.size(); ++i)
    a.push_back({{"machine", i + 1}, {"port", machines_[i].port}, {"sent", machines_[i].sent},
                 {"confirmed", machines_[i].confirmed}, {"reply", machines_[i].reply}});
  row_.machines = jsonText(a);
  changed(shown);
}

void StationStatus::clearMachines() {
  machines_.clear();
  if (row_.machines == "[]") return;
  row_.machines = "[]";
  changed(true);
}

void StationStatus::jobBegins() {
  row_.count = 0;
  changed(false);
}

void StationStatus::newDay() {
  const LocalDateTime now = clock_.localNow();
  const int64_t day = daysFromCivil(now.year, now.month, now.day);
  if (day == day_) return;
  day_ = day;
  row_.uncertainToday = 0;
  row_.failedToday = 0;
}

void StationStatus::printMade(PrintMade print) {
  ++row_.count;
  const int64_t now = instantNow(clock_);
  made_.push_back(now);
  if (print.time.empty()) print.time = recordTimeText(clock_.localNow());
  const StationRow& r = row();
  for (auto* l : listeners_) l->printMade(r, print);
  for (auto* l : listeners_) l->rowChanged(r, false);
}

void StationStatus::uncertain(int64_t prints, const std::string& text) {
  if (prints <= 0) return;
  newDay();
  row_.uncertainToday += prints;
  changed(true);
  alarm("uncertain", text);
}

void StationStatus::verificationFailed(const std::string& text) {
  newDay();
  ++row_.failedToday;
  changed(true);
  alarm("mismatch", text);
}

void StationStatus::alarm(const std::string& kind, const std::string& text) {
  const StationRow& r = row();
  for (auto* l : listeners_) l->alarm(r, kind, text);
}

void StationStatus::setUncertainToday(int64_t n) {
  newDay();
  row_.uncertainToday = n;
  changed(true);
}

const StationRow& StationStatus::row() {
  newDay();
  const int64_t now = instantNow(clock_);
  while (!made_.empty() && made_.front() <= now - kRateWindow) made_.pop_front();
  row_.rate = static_cast<double>(made_.size()) * 60.0 / kRateWindow;
  row_.beatAt = now;
  row_.heartbeat = recordTimeText(clock_.localNow());
  return row_;
}

}  // namespace mq
