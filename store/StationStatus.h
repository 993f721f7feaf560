#pragma once
// What this station shows the plant: its state row as it changes, each print made and each alarm,
// handed to the listeners that keep it in the store or publish it (on the loop thread, in order).
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "store/JobStore.h"

namespace mq {

class Clock;

// One print every machine made, for those who follow the line.
struct PrintMade {
  int32_t number = 0;
  std::string time;                // the record time it was confirmed
  std::string texts;               // JSON array, the texts it changed (as the record keeps them)
  std::vector<std::string> codes;  // the codes it took from pools
  std::string verification;        // what a scanner found, when one reads the line ("" otherwise)
};

class StationListener {
 public:
  virtual ~StationListener() = default;
  // The row changed; `shown`: more than the count (state, label, message, machines, fields).
  virtual void rowChanged(const StationRow& row, bool shown) {}
  virtual void printMade(const StationRow& row, const PrintMade& print) {}
  // A fault or a mismatch: `kind` names it ("fault", "mismatch", "uncertain"), `text` says it.
  virtual void alarm(const StationRow& row, const std::string& kind, const std::string& text) {}
};

// Seconds since 1970 UTC of the clock's local time now.
int64_t instantNow(const Clock& clock);

class StationStatus {
 public:
  struct Identity {
    std::string name, host, version;
  };
  StationStatus(const Clock& clock, Identity id);

  void addListener(StationListener* l) { listeners_.push_back(l); }
  void removeListener(StationListener* l);

  void setState(const std::string& state);
  void setLabel(const std::string& label);
  void setMessage(const std::string& message);
  void setFields(const std::string& json);
  void setPools(const std::string& json);
  void setPage(const std::string& address);
  // Machine `k` (0-based) as the job sees it now.
  void setMachine(int k, int port, int32_t sent, int32_t confirmed, const std::string& reply);
  void clearMachines();
  // A job began: its count starts again.
  void jobBegins();
  void printMade(PrintMade print);
  void uncertain(int64_t prints, const std::string& text);
  void verificationFailed(const std::string& text);
  void alarm(const std::string& kind, const std::string& text);
  // Sets the figures kept since midnight (as read back from the store at start).
  void setUncertainToday(int64_t n);

  // The row as it stands now: the rate over the last 10 minutes, the day's figures of today.
  const StationRow& row();
  const Clock& clock() const { return clock_; }

 private:
  struct Machine {
    int port = 0;
    int32_t sent = 0, confirmed = 0;
    std::string reply;
  };
  void changed(bool shown);
  void newDay();

  const Clock& clock_;
  StationRow row_;
  std::vector<Machine> machines_;
  std::deque<int64_t> made_;  // the instants of the prints of the last 10 minutes
  int64_t day_ = 0;           // the local day the day's figures count
  std::vector<StationListener*> listeners_;
};

}  // namespace mq
