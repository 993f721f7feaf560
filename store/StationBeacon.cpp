#include "store/StationBeacon.h"

#include "store/RecordTime.h"

namespace mq {

namespace {
// How long a count that changed waits for its write: prints come many a second, a row once.
constexpr std::chrono::milliseconds kCountDelay{1000};
}  // namespace

std::unique_ptr<StationBeacon> StationBeacon::open(EventLoop& loop, StationStatus& status, const std::string& url,
                                                   std::string* error) {
  auto store = JobStore::open(url, StoreAccess::Write, error);
  if (!store) return nullptr;
  return std::make_unique<StationBeacon>(loop, status, std::move(store));
}

StationBeacon::StationBeacon(EventLoop& loop, StationStatus& status, std::unique_ptr<JobStore> store)
    : loop_(loop), status_(status), store_(std::move(store)) {
  thread_ = std::make_unique<StoreThread>(*store_, kWriteDeadline);
  status_.addListener(this);
  // The day's uncertain prints so far, as the record has them, then the first row.
  const std::string name = status_.row().name;
  const LocalDateTime now = status_.clock().localNow();
  const std::string midnight = recordTimeText(LocalDateTime{now.year, now.month, now.day, 0, 0, 0}).substr(0, 10);
  auto count = std::make_shared<int64_t>(-1);
  thread_->post(
      [name, midnight, count](JobStore& s) {
        auto n = s.uncertainSince(name, midnight);
        if (n) *count = *n;
        return true;
      },
      [this, count](bool, const std::string&) {
        loop_.post(life_, [this, count] {
          if (*count > 0) status_.setUncertainToday(*count);
        });
      });
  beatEvery(busy(status_.row().state) ? kBusyBeat : kIdleBeat);
  write();
}

StationBeacon::~StationBeacon() {
  life_.end();
  status_.removeListener(this);
  if (beat_) loop_.killTimer(beat_);
  if (soon_) loop_.killTimer(soon_);
  // The last row, as it stands, then "off": a station that ended on purpose is not lost.
  StationRow row = status_.row();
  row.period = static_cast<int32_t>(period_.count());
  std::string why;
  thread_->call([row](JobStore& s) { return s.putStation(row) && s.leaveStation(row.name, row.heartbeat); }, why,
                kWriteDeadline);
  thread_.reset();
}

bool StationBeacon::busy(const std::string& state) { return state != "idle" && state != "off"; }

void StationBeacon::beatEvery(std::chrono::seconds period) {
  if (period == period_ && beat_) return;
  period_ = period;
  if (beat_) loop_.killTimer(beat_);
  beat_ = loop_.startTimer(life_, period, [this] { write(); });
}

void StationBeacon::rowChanged(const StationRow& row, bool shown) {
  const bool wasBusy = period_ == kBusyBeat;
  if (busy(row.state) != wasBusy) {
    beatEvery(busy(row.state) ? kBusyBeat : kIdleBeat);
    shown = true;
  }
  if (shown) {
    if (soon_) loop_.killTimer(soon_);
    soon_ = 0;
    // After the tasks posted now: a burst of changes is one write.
    if (!posted_) {
      posted_ = true;
      loop_.post(life_, [this] {
        posted_ = false;
        write();
      });
    }
    return;
  }
  if (!soon_)
    soon_ = loop_.startTimer(life_, kCountDelay, [this] {
      loop_.killTimer(soon_);
      soon_ = 0;
      write();
    });
}

void StationBeacon::write() {
  if (inFlight_) {
    // The row as it is when this write is back goes next.
    again_ = true;
    return;
  }
  inFlight_ = true;
  StationRow row = status_.row();
  row.period = static_cast<int32_t>(period_.count() ? period_.count() : kIdleBeat.count());
  thread_->post([row](JobStore& s) { return s.putStation(row); },
                [this](bool ok, const std::string& why) {
                  loop_.post(life_, [this, ok, why] { written(ok, why); });
                });
}

void StationBeacon::written(bool ok, const std::string& why) {
  inFlight_ = false;
  if (ok) ++written_;
  if (ok == failing_) {
    failing_ = !ok;
    if (trouble_) trouble_(ok ? std::string() : why);
  }
  if (again_) {
    again_ = false;
    write();
  }
}

}  // namespace mq
