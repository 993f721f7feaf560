#pragma once
// Feeds a station's status from a print job: the editor's and marquill-cli's runs show on the
// plant's view as the station program's do (state, count, each machine's counts and last reply,
// the status text, each print made with its texts and codes, faults as alarms).
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "print/PrintJob.h"
#include "store/JobRecorder.h"
#include "store/StationStatus.h"

namespace mq {

class JobStatusFeed : public PrintJobObserver {
 public:
  // Observes `job` from now on (until this feed goes); `label` is what the row shows for it.
  JobStatusFeed(PrintJob& job, StationStatus& status);
  ~JobStatusFeed() override;
  JobStatusFeed(const JobStatusFeed&) = delete;
  JobStatusFeed& operator=(const JobStatusFeed&) = delete;

  void setLabel(const std::string& label) { status_.setLabel(label); }
  // The port number of each machine, as the document's heads name them.
  void setPorts(std::vector<int> ports) { ports_ = std::move(ports); }
  // The recorder of the job's runs, attached before this feed: a run's uncertain prints are
  // counted (and raised as an alarm) when it ends.
  void setRecorder(const JobRecorder* recorder) { recorder_ = recorder; }
  // The station's state and its faults are told by its owner (the station program, which knows
  // them between jobs too): the feed tells the job's prints, machines and messages only.
  void leaveStateToOwner() { ownsState_ = false; }

  void statusLineChanged(std::string_view text) override;
  void replyLogged(int machine, std::string_view reply) override;
  void jobStarted() override;
  void jobEnding(JobEnd how) override;
  void jobEnded(JobEnd how) override;
  void frameSent(int machine, FrameKind kind, std::span<const uint8_t> bytes) override;
  void printPrepared(int32_t number, const ElementList& elements) override;
  void printConfirmed(int32_t number) override;
  void scanned(const ScanResult& result) override;

 private:
  void machine(int k, const std::string& reply = {});

  PrintJob& job_;
  StationStatus& status_;
  void release(int32_t upTo);
  bool scanning() const;

  std::map<int32_t, PrintMade> prepared_;  // prepared, not yet confirmed
  // Made, held for what the scanners read of them (a job with scanners); and what they read.
  std::map<int32_t, PrintMade> made_;
  std::map<int32_t, nlohmann::ordered_json> reads_;
  std::map<int, std::string> replies_;
  std::vector<int> ports_;
  const JobRecorder* recorder_ = nullptr;
  bool ownsState_ = true;
};

// Whether a job that ended so was a fault (it did not stop on purpose nor end as planned).
bool faultEnd(JobEnd how);

}  // namespace mq
