#include "store/PrintRun.h"

#include <unistd.h>

#include <filesystem>

#include "model/CMarquillDoc.h"
#include "platform/Clock.h"
#include "print/PrintJob.h"

namespace mq {

std::unique_ptr<PrintRun> PrintRun::open(PrintJob& job, const Clock& clock, const PrintRunSetup& setup, std::string* error) {
  std::string why;
  auto store = JobStore::open(setup.storeUrl, accessToRecord(setup.storeUrl), &why);
  if (!store) {
    if (error) *error = why;
    return nullptr;
  }
  // What a program that died had sent is read as uncertain from now on. Done before the recorder
  // is made: from then on the connection is its store thread's alone.
  if (!store->settleLostRuns(recordTime(clock))) {
    if (error) *error = store->error();
    return nullptr;
  }
  std::unique_ptr<PrintRun> run(new PrintRun);
  run->url_ = setup.storeUrl;
  run->store_ = std::move(store);
  run->recorder_ = std::make_unique<JobRecorder>(*run->store_, clock, setup.station);
  run->recorder_->setDeadline(setup.deadline);
  PrintRun* self = run.get();
  run->recorder_->onIdentityGiven([self](const std::string& id) {
    if (!self->doc_) return;
    self->doc_->setLabelId(id);
    std::string why;
    if (!self->path_.empty() && !stampLabelId(self->path_, id, &why) && self->notStamped_) self->notStamped_(why);
  });
  run->recorder_->attach(job);
  // Each product's read goes to the record through the recorder; the scanners are the job's.
  if (setup.scanners) job.setScanners(*setup.scanners);
  if (setup.status) {
    run->given_ = setup.status;
    run->feed_ = std::make_unique<JobStatusFeed>(job, *setup.status);
    run->feed_->setRecorder(run->recorder_.get());
    run->feed_->leaveStateToOwner();
  } else if (setup.loop) {
    std::string host = setup.host;
    if (host.empty()) {
      char name[256] = {};
      host = ::gethostname(name, sizeof name - 1) == 0 && name[0] ? name : "localhost";
    }
    run->status_ = std::make_unique<StationStatus>(clock, StationStatus::Identity{setup.station, host, setup.version});
    // After the recorder: at a job's end its uncertain prints are counted when the feed hears it.
    run->feed_ = std::make_unique<JobStatusFeed>(job, *run->status_);
    run->feed_->setRecorder(run->recorder_.get());
    run->beacon_ = StationBeacon::open(*setup.loop, *run->status_, setup.storeUrl, &run->rowFailure_);
  }
  return run;
}

PrintRun::~PrintRun() {
  beacon_.reset();
  feed_.reset();
  status_.reset();
  recorder_.reset();
}

void PrintRun::setDocument(CMarquillDoc& doc, const std::string& path, std::function<void(const std::string& why)> notStamped) {
  doc_ = &doc;
  path_ = path;
  notStamped_ = std::move(notStamped);
  recorder_->setDocument(path, doc.labelId());
  if (feed_) {
    feed_->setLabel(path.empty() ? std::string() : std::filesystem::path(path).filename().string());
    std::vector<int> ports;
    for (int k = 0; k < doc.options.headCount && k < static_cast<int>(doc.heads.size()); ++k) ports.push_back(doc.heads[k].port);
    feed_->setPorts(ports);
  }
}

}  // namespace mq
