#pragma once
// What a recorded print run stands on, built one way for the editor, marquill-cli print and the
// station: the job store opened to record (the runs of programs that are gone settled first), the
// recorder attached to the job, and the journal under the same rule as the store: a print whose
// journal line cannot be written is not sent, and the run stops before its frame. Given the job's
// loop, it also keeps the station's row in the store (StationBeacon) from the job's events.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/ScannerSetting.h"
#include "store/JobRecorder.h"
#include "store/JobStatusFeed.h"
#include "store/JobStore.h"
#include "store/StationBeacon.h"
#include "store/StationStatus.h"

namespace mq {

class Clock;
class CMarquillDoc;
class EventLoop;
class PrintJob;
class PrintJournal;

struct PrintRunSetup {
  std::string storeUrl;  // sqlite:PATH or postgresql://..., opened with accessToRecord
  std::string station;   // this station's name in the record
  std::chrono::milliseconds deadline{1000};  // how long a print waits for its record
  // The job's loop: the station's row is kept in the store from it (null: no row).
  EventLoop* loop = nullptr;
  std::string host, version;  // what the row says the station runs on (empty host: this machine's)
  // A status kept by a program that outlives its runs (the station program, which keeps its row
  // itself): the job feeds it, and no row of the run's own is kept.
  StationStatus* status = nullptr;
  // The scanners behind the heads for the runs (a station's own settings); without them every
  // start reads the document's configuration, section "Verify", as the job does anywhere.
  std::optional<ScannerSettings> scanners = std::nullopt;
};

class PrintRun {
 public:
  // Opens the store and attaches a recorder to `job`; null with *error (UTF-8, the store's
  // reason) when the store does not open or cannot be written.
  static std::unique_ptr<PrintRun> open(PrintJob& job, const Clock& clock, const PrintRunSetup& setup, std::string* error);
  ~PrintRun();
  PrintRun(const PrintRun&) = delete;
  PrintRun& operator=(const PrintRun&) = delete;

  // The document the next runs print, kept at `path` (empty: never saved). A file that holds no
  // identity takes the one the store knows it by, into the document and the file, so that its
  // copies and links are the same label from now on; `notStamped` hears why the file did not.
  void setDocument(CMarquillDoc& doc, const std::string& path, std::function<void(const std::string& why)> notStamped);

  // The journal the prints are written to from the next print on (null: none). Owned by the caller.
  void setJournal(PrintJournal* journal) { recorder_->setJournal(journal); }
  PrintJournal* journal() const { return recorder_->journal(); }

  JobRecorder& recorder() { return *recorder_; }
  const JobRecorder& recorder() const { return *recorder_; }
  const std::string& url() const { return url_; }

  // The station's status as the plant sees it, fed from the job (null without a loop): the
  // station program adds what only it knows (its state between jobs, fields, its page), and
  // publishers listen to it.
  StationStatus* status() { return status_ ? status_.get() : given_; }
  // Why the station's row is not kept (its store connection did not open), or empty.
  const std::string& rowFailure() const { return rowFailure_; }
  StationBeacon* beacon() { return beacon_.get(); }
  // The station ends on purpose: its row says "off" now, not when the run goes.
  void endRow() { beacon_.reset(); }

 private:
  PrintRun() = default;
  std::string url_;
  std::unique_ptr<JobStore> store_;
  std::unique_ptr<JobRecorder> recorder_;  // goes before the store it uses
  // The row's keeping: goes before the recorder whose uncertain prints the feed reads.
  std::unique_ptr<StationStatus> status_;
  StationStatus* given_ = nullptr;
  std::unique_ptr<JobStatusFeed> feed_;
  std::unique_ptr<StationBeacon> beacon_;
  std::string rowFailure_;
  CMarquillDoc* doc_ = nullptr;
  std::string path_;
  std::function<void(const std::string&)> notStamped_;
};

}  // namespace mq
