#include "store/PrintRun.h"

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
  return run;
}

PrintRun::~PrintRun() { recorder_.reset(); }

void PrintRun::setDocument(CMarquillDoc& doc, const std::string& path, std::function<void(const std::string& why)> notStamped) {
  doc_ = &doc;
  path_ = path;
  notStamped_ = std::move(notStamped);
  recorder_->setDocument(path, doc.labelId());
}

}  // namespace mq
