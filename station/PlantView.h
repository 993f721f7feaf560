#pragma once
// The plant as its page shows it: every station of the store with whether it is lost, and the pools
// each one takes codes from that run low. Read by a thread with a store connection of its own,
// once a second while anyone watches, so that a page never waits on the store and the station's
// loop never reads it; the stations never talk to each other, only to the store.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "store/JobStore.h"

namespace mq {
class Clock;
}

namespace mq::station {

struct PlantSettings {
  std::string storeUrl;
  int64_t lowPool = 1000;                      // a pool with fewer free codes runs low
  std::chrono::milliseconds refresh{1000};     // how often the stations are read while watched
  std::chrono::milliseconds poolsEvery{5000};  // how often the pools' counts are
  std::chrono::seconds idleAfter{30};          // no reads once nobody asked for this long
};

class PlantView {
 public:
  PlantView(PlantSettings settings, const Clock& clock);
  ~PlantView();
  PlantView(const PlantView&) = delete;
  PlantView& operator=(const PlantView&) = delete;

  struct Snapshot {
    std::string json;
    uint64_t version = 0;
  };
  // The plant now (read within `wait` when nothing was read yet). Any thread.
  Snapshot current(std::chrono::milliseconds wait = std::chrono::seconds(5));
  // Waits for a plant newer than `seen` for at most `wait`; nullopt when none came. Any thread;
  // a follower keeps the reading going.
  std::optional<Snapshot> next(uint64_t seen, std::chrono::milliseconds wait);

  // The page's JSON for `rows` (lost already judged) and the pools' counts.
  static std::string json(const std::vector<StationRow>& rows, const std::map<std::string, PoolStatus>& pools,
                          int64_t lowPool, const std::string& time, const std::string& error = {});

 private:
  void run();
  void touch();

  PlantSettings settings_;
  const Clock& clock_;
  std::mutex m_;
  std::condition_variable changed_, wake_;
  Snapshot snapshot_;
  std::string body_;  // the last JSON without its time, to tell a change
  std::chrono::steady_clock::time_point asked_;
  bool quit_ = false;
  std::thread reader_;
};

}  // namespace mq::station
