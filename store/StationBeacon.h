#pragma once
// Keeps this station's row in the job store while it runs: written soon after what it shows
// changes (the count alone at most once a second), and as a heartbeat every 5 s while a job runs,
// every 60 s while idle, so that a row whose heartbeat stopped tells of a station gone. It has a
// store connection and thread of its own: a heartbeat never waits in front of a print's record,
// and the connection holds the station's lock for as long as the program lives.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "store/JobStore.h"
#include "store/StationStatus.h"
#include "store/StoreThread.h"

namespace mq {

class StationBeacon : public StationListener {
 public:
  static constexpr std::chrono::seconds kBusyBeat{5}, kIdleBeat{60};
  // A write that waits longer is broken off; the next heartbeat tries again.
  static constexpr std::chrono::milliseconds kWriteDeadline{4000};

  // Opens a connection of its own to `url` (StoreAccess::Write, the schema brought up to date) and
  // keeps `status`'s row from now on; null with *error when the store does not open.
  static std::unique_ptr<StationBeacon> open(EventLoop& loop, StationStatus& status, const std::string& url,
                                             std::string* error);
  StationBeacon(EventLoop& loop, StationStatus& status, std::unique_ptr<JobStore> store);
  // The row says "off" (waited for at most the deadline): the station ended on purpose.
  ~StationBeacon() override;

  // Told on the loop when writing the row fails (why, UTF-8) and when it works again (empty).
  void onTrouble(std::function<void(const std::string& why)> f) { trouble_ = std::move(f); }
  // Rows written so far (tests, logs).
  int64_t written() const { return written_; }
  // A write is on its way or waits to go.
  bool busyWriting() const { return inFlight_ || again_ || posted_; }

  void rowChanged(const StationRow& row, bool shown) override;

 private:
  void beatEvery(std::chrono::seconds period);
  void write();
  void written(bool ok, const std::string& why);
  static bool busy(const std::string& state);

  EventLoop& loop_;
  StationStatus& status_;
  std::unique_ptr<JobStore> store_;
  std::unique_ptr<StoreThread> thread_;
  Lifetime life_;
  TimerId beat_ = 0, soon_ = 0;
  std::chrono::seconds period_{0};
  bool inFlight_ = false, again_ = false, posted_ = false, failing_ = false;
  int64_t written_ = 0;
  std::function<void(const std::string&)> trouble_;
};

}  // namespace mq
