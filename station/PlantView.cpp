#include "station/PlantView.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "store/RecordTime.h"
#include "store/StationStatus.h"

namespace mq::station {

namespace {
using nlohmann::ordered_json;

ordered_json parsedOr(const std::string& text, ordered_json otherwise) {
  auto j = ordered_json::parse(text, nullptr, false);
  return j.is_discarded() ? otherwise : j;
}
}  // namespace

PlantView::PlantView(PlantSettings settings, const Clock& clock) : settings_(std::move(settings)), clock_(clock) {
  asked_ = std::chrono::steady_clock::now();
  reader_ = std::thread([this] { run(); });
}

PlantView::~PlantView() {
  {
    std::lock_guard<std::mutex> l(m_);
    quit_ = true;
  }
  wake_.notify_all();
  changed_.notify_all();
  reader_.join();
}

std::string PlantView::json(const std::vector<StationRow>& rows, const std::map<std::string, PoolStatus>& pools,
                            int64_t lowPool, const std::string& time, const std::string& error) {
  ordered_json list = ordered_json::array();
  for (const auto& r : rows) {
    ordered_json low = ordered_json::array();
    for (const auto& p : parsedOr(r.pools, ordered_json::array())) {
      if (!p.is_string()) continue;
      const auto it = pools.find(p.get<std::string>());
      if (it != pools.end() && it->second.free < lowPool) low.push_back({{"pool", it->first}, {"free", it->second.free}});
    }
    list.push_back({{"name", r.name},
                    {"state", r.lost ? "lost" : r.state},
                    {"reported", r.state},
                    {"label", r.label},
                    {"count", r.count},
                    {"rate", r.rate},
                    {"uncertain_today", r.uncertainToday},
                    {"failed_today", r.failedToday},
                    {"pools_low", low},
                    {"machines", parsedOr(r.machines, ordered_json::array())},
                    {"message", r.message},
                    {"heartbeat", r.heartbeat},
                    {"host", r.host},
                    {"version", r.version},
                    {"page", r.page}});
  }
  ordered_json j{{"time", time}, {"stations", list}};
  if (!error.empty()) j["error"] = error;
  return jsonText(j);
}

void PlantView::touch() { asked_ = std::chrono::steady_clock::now(); }

PlantView::Snapshot PlantView::current(std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> l(m_);
  touch();
  wake_.notify_all();
  changed_.wait_for(l, wait, [&] { return quit_ || snapshot_.version > 0; });
  return snapshot_;
}

std::optional<PlantView::Snapshot> PlantView::next(uint64_t seen, std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> l(m_);
  touch();
  wake_.notify_all();
  if (!changed_.wait_for(l, wait, [&] { return quit_ || snapshot_.version > seen; }) || quit_) return std::nullopt;
  return snapshot_;
}

void PlantView::run() {
  std::unique_ptr<JobStore> store;
  std::map<std::string, PoolStatus> pools;
  auto poolsRead = std::chrono::steady_clock::time_point{};
  std::unique_lock<std::mutex> l(m_);
  while (!quit_) {
    // Nobody looked for a while: nothing is read until someone does.
    if (std::chrono::steady_clock::now() - asked_ > settings_.idleAfter) {
      wake_.wait(l, [&] { return quit_ || std::chrono::steady_clock::now() - asked_ <= settings_.idleAfter; });
      continue;
    }
    l.unlock();
    std::string error;
    std::vector<StationRow> rows;
    if (!store || store->connectionLost()) {
      store = JobStore::open(settings_.storeUrl, StoreAccess::Read, &error);
      if (store) store->setDeadline(std::chrono::milliseconds(3000));
    }
    if (store) {
      if (auto got = store->stations(instantNow(clock_))) {
        rows = std::move(*got);
      } else {
        error = store->error();
        store->reconnect();
      }
    }
    if (store && error.empty() && std::chrono::steady_clock::now() - poolsRead >= settings_.poolsEvery) {
      std::set<std::string> names;
      for (const auto& r : rows)
        for (const auto& p : parsedOr(r.pools, ordered_json::array()))
          if (p.is_string()) names.insert(p.get<std::string>());
      std::map<std::string, PoolStatus> fresh;
      for (const auto& n : names)
        if (auto s = store->poolStatus(n)) fresh[n] = *s;
      pools = std::move(fresh);
      poolsRead = std::chrono::steady_clock::now();
    }
    const std::string time = recordTimeText(clock_.localNow());
    const std::string body = json(rows, pools, settings_.lowPool, "", error);
    const std::string text = json(rows, pools, settings_.lowPool, time, error);
    l.lock();
    if (body != body_ || snapshot_.version == 0) {
      body_ = body;
      snapshot_.json = text;
      ++snapshot_.version;
      changed_.notify_all();
    } else {
      snapshot_.json = text;
    }
    wake_.wait_for(l, settings_.refresh, [&] { return quit_; });
  }
}

}  // namespace mq::station
