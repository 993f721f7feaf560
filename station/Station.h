#pragma once
// One station's print jobs, without a window: the label folder, the variable fields, start and
// stop, the status, the record and the pools, and the events a page or a PLC follows. Every call
// is made on the station's EventLoop thread (a server thread posts its request there and waits);
// texts are UTF-8.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "store/JobStore.h"

namespace mq {

class Clock;
class PortMap;
class StationStatus;

namespace station {

// Where a station stands.
enum class State { Idle, Starting, Printing, Stopping, Fault };
const char* stateName(State s);  // "idle", "starting", "printing", "stopping", "fault"

// Why a call was refused. The HTTP API and the line protocol map these to their own codes.
enum class Refusal {
  None,
  BadInput,     // a malformed name or value, a document that does not read, a value the element cannot print
  NotFound,     // no such label, field or print
  Busy,         // a job is printing (select, upload of the selected label while it runs)
  NotReady,     // start refused: no label selected, a field it uses has no value, the record refused it
  StoreDown,    // the job store cannot be reached
  TooLarge,     // an upload over the size limit
};

struct Result {
  Refusal refusal = Refusal::None;
  std::string text;   // why, UTF-8 (empty when done)
  std::string field;  // the field (or input) the refusal is about, when there is one
  bool ok() const { return refusal == Refusal::None; }
  static Result done() { return {}; }
  static Result refused(Refusal r, std::string text, std::string field = {}) { return {r, std::move(text), std::move(field)}; }
};

struct StationSettings {
  std::string labelFolder;    // the only place labels are taken from
  std::string storeUrl;       // sqlite:/PATH or postgresql://...
  std::string stationName;    // the station's name in the record
  std::chrono::milliseconds storeDeadline{1000};
  std::chrono::milliseconds stopWait{3000};
  int64_t uploadLimit = 16 * 1024 * 1024;  // bytes of one label upload
  // The station's status as the plant sees it (StationPlant), fed by every job; null: none.
  StationStatus* plantStatus = nullptr;
};

struct MachineStatus {
  int machine = 0;      // 1-based
  int32_t port = 0;     // the port number the document's head maps to
  std::string device;   // what the port map makes of it
  bool open = false;
  int32_t sent = 0, confirmed = 0;
  std::string lastReply;
};

struct Status {
  State state = State::Idle;
  std::string label;         // the selected label's name in the folder, or empty
  int32_t count = 0;         // prints confirmed in the current (or last) job
  int32_t prepared = 0;      // prints prepared in the current (or last) job
  int32_t planned = 0;       // the prints asked for at the start, 0: until the data ends
  std::vector<MachineStatus> machines;
  std::vector<std::string> messages;  // the last status texts, oldest first (at most 20)
  std::string fault;          // the last job's fault, empty when it ended as planned (ERR)
  std::map<std::string, std::string> fields;  // every field set, by name
  std::string store;          // the store's address as shown (shownStoreUrl)
  std::string station;        // the station's name
};

struct LabelInfo {
  std::string name;  // "NAME.hd"
  int64_t size = 0;
  std::string modified;  // "YYYY-MM-DD HH:MM:SS"
};

struct FieldSet {
  // The print number the value goes into first: the next print prepared (prepared + 1 while a
  // job runs), 1 when no job runs.
  int32_t fromPrint = 1;
};

// What a station tells those who follow it. Called on the loop thread.
class StationObserver {
 public:
  virtual ~StationObserver() = default;
  virtual void stateChanged(State state) {}
  virtual void labelSelected(const std::string& name) {}
  virtual void printSent(int32_t number) {}       // its record written, its data going to the lines
  virtual void printConfirmed(int32_t number) {}  // every machine printed it
  virtual void statusText(const std::string& text) {}
  virtual void fieldChanged(const std::string& name, const std::string& value, int32_t fromPrint) {}
  virtual void jobEnded(const std::string& how, const std::string& fault) {}  // how: jobEndName
};

class Station {
 public:
  // `map` null: the process's port map (MARQUILL_PORTS or SerialPorts.ini).
  Station(EventLoop& loop, const Clock& clock, StationSettings settings, const PortMap* map = nullptr);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Opens the store (it must exist, or be the default one) and loads the fields and the label
  // selected last; false with why when the store does not open.
  bool open(std::string* error);

  void addObserver(StationObserver* o);
  void removeObserver(StationObserver* o);

  // Labels: names inside the folder only ("NAME.hd": no "/", no "..", no link out of it).
  std::vector<LabelInfo> labels() const;
  Result select(const std::string& name);
  // Writes the document whole (temp + rename) when it reads; the reader's reason otherwise.
  Result upload(const std::string& name, const std::string& bytes);

  // Variable fields ("field:NAME" external-data elements). Kept in the store.
  Result setField(const std::string& name, const std::string& value, FieldSet* where = nullptr);
  std::optional<std::string> field(const std::string& name) const;
  std::map<std::string, std::string> fields() const;

  // Starts the selected label: `prints` 0 runs until the data ends or stop. Refused while a job
  // runs (Busy), with no label or with a field it uses unset (NotReady, field named).
  Result start(int32_t prints = 0);
  Result stop();
  // The station goes away: stops a running job and calls `done` on the loop once it has ended.
  void shutdown(std::function<void()> done);

  Status status() const;
  State state() const;
  // The record, as "marquill-cli report --json" gives it: one JSON object a row, in an array.
  // prints() and pools() are the exception to the loop rule: they may be called from any thread
  // once open() succeeded, and should be, from the threads that serve a page. They read on a
  // connection of their own, so a slow store or a large record never holds up the loop, which a
  // print job's machines wait on.
  Result prints(const ReportFilter& filter, std::string& json);
  // The pools with their counts, as "marquill-cli pool status --json" gives each:
  // [{"pool":..,"free":..,"sent":..,"printed":..,"uncertain":..,"notPrinted":..,"total":..}]
  Result pools(std::string& json);
  // Print 1 of the next start as a PNG (as the print window's preview shows it).
  Result preview(std::vector<uint8_t>& png);

  const StationSettings& settings() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace station
}  // namespace mq
