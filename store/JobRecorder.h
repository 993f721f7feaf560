#pragma once
// Ties one run of a print job to the job store: the document continues where its last run left
// it, every print is committed as sent before its data goes out and as printed once every machine
// has made it, "pool:" elements take their codes from the store, and the run's end turns what was
// never confirmed into uncertain prints.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/CMarquillDoc.h"
#include "print/PreparePrint.h"
#include "store/JobStore.h"

namespace mq {

class Clock;

// "YYYY-MM-DD HH:MM:SS", the record's time.
std::string recordTime(const Clock& clock);
// The key a document is recorded under: its absolute path, links resolved.
std::string documentKey(const std::string& path);

class JobRecorder : public CodeSource {
 public:
  JobRecorder(JobStore& store, const Clock& clock, std::string station) : store_(store), clock_(clock), station_(std::move(station)) {}

  // The run begins: the document takes the values its last run left (unless they were edited
  // since, which the store records as a new start). False with error() when the store fails.
  bool begin(const std::string& documentPath, CMarquillDoc& doc);
  const RunStart& run() const { return run_; }

  // Before print `number` goes to the line. False: it must not go out.
  bool sent(int32_t number, const ElementList& elements);
  // Every machine has made the prints up to `number`.
  bool printed(int32_t number, int32_t machines);
  // The run is over, however it ended.
  bool end(const std::string& how);
  bool ended() const { return ended_; }

  // This run's uncertain prints, each as the texts it took (UTF-8, one line per print).
  std::vector<std::string> uncertain();

  Code take(const std::string& pool) override;
  void giveBack() override;

  const std::string& error() const { return error_; }
  JobStore& store() { return store_; }

 private:
  bool fail();

  JobStore& store_;
  const Clock& clock_;
  std::string station_;
  RunStart run_;
  bool begun_ = false, ended_ = false;
  std::vector<int64_t> taken_;  // codes taken for the print being prepared
  std::string error_;
};

}  // namespace mq
