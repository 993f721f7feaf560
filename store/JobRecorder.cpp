#include "store/JobRecorder.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "print/PrintJournal.h"
#include "store/JobState.h"

namespace mq {

std::string recordTime(const Clock& clock) {
  const LocalDateTime t = clock.localNow();
  char s[64];
  std::snprintf(s, sizeof s, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(t.year), t.month, t.day, t.hour,
                t.minute, t.second);
  return s;
}

std::string documentKey(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : p.string();
}

JobRecorder::JobRecorder(JobStore& store, const Clock& clock, std::string station)
    : store_(store), clock_(clock), station_(std::move(station)) {}

JobRecorder::~JobRecorder() {
  if (!job_) return;
  job_->removeObserver(this);
  job_->setRecord(nullptr);
  job_->preparer().setCodeSource(nullptr);
}

void JobRecorder::attach(PrintJob& job, PrintJournal* journal) {
  job_ = &job;
  journal_ = journal;
  job.addObserver(this);
  job.setRecord(this);
}

void JobRecorder::setDocument(const std::string& path) { document_ = path.empty() ? std::string() : documentKey(path); }

bool JobRecorder::fail() {
  error_ = store_.error();
  return false;
}

bool JobRecorder::begin(const std::string& key, const std::string& state) {
  auto r = store_.beginRun(station_, key, state, recordTime(clock_));
  if (!r) return fail();
  run_ = *r;
  runDocument_ = key;
  begun_ = true;
  ended_ = false;
  uncertain_.clear();
  return true;
}

bool JobRecorder::runStarting(ElementList& elements, std::string& why) {
  failure_.clear();
  if (!refused_.empty() && advancingState(elements) == refused_) applyAdvancingState(committed_, elements);
  refused_.clear();
  // A document never saved has nothing to continue: its runs are recorded under a name of their own.
  const std::string key = document_.empty() ? "untitled " + station_ + " " + recordTime(clock_) : document_;
  if (!begin(key, advancingState(elements))) {
    why = utf8ToGbkLossy("作业存储无法记录本次喷印: " + error_);
    return false;
  }
  if (!run_.resume.empty() && !applyAdvancingState(run_.resume, elements)) {
    error_ = "the values the store holds for this document do not fit it";
    end("refused");
    why = utf8ToGbkLossy("作业存储中本文档的计数值与文档不符");
    return false;
  }
  committed_ = advancingState(elements);
  // Codes of a pool go to the prints of a run only: outside one (a print to file) pool elements
  // are left out.
  if (job_) job_->preparer().setCodeSource(this);
  return true;
}

bool JobRecorder::printGoing(int32_t number, const ElementList& elements, std::string& why) {
  if (journal_ && !journal_->append(number, elements)) {
    why = "the journal cannot be written: " + journal_->error();
  } else if (!sent(number, elements)) {
    why = "the job store cannot record print " + std::to_string(number) + ": " + error_;
  } else {
    committed_ = advancingState(elements);
    return true;
  }
  refused_ = advancingState(elements);
  failure_ = why;
  return false;
}

void JobRecorder::printConfirmed(int32_t number) {
  if (!running() || !failure_.empty()) return;
  if (!printed(number, job_ ? job_->machinesInJob() : 1)) {
    failure_ = "the job store cannot record print " + std::to_string(number) + " as printed: " + error_;
    if (job_) job_->stop();
  }
}

void JobRecorder::jobEnded(JobEnd how) {
  // A refused start began no run (or, refused while a run goes on, is not its end).
  if (how == JobEnd::Refused || !running()) return;
  if (job_) job_->preparer().setCodeSource(nullptr);
  if (!end(failure_.empty() ? jobEndName(how) : failure_) && failure_.empty())
    failure_ = "the job store cannot end the run: " + error_;
}

bool JobRecorder::sent(int32_t number, const ElementList& elements) {
  if (!store_.commitSent(run_.run, number, recordTime(clock_), changedTexts(elements), advancingState(elements), taken_))
    return fail();
  taken_.clear();
  return true;
}

bool JobRecorder::printed(int32_t number, int32_t machines) {
  return store_.commitPrinted(run_.run, number, machines) || fail();
}

bool JobRecorder::end(const std::string& how) {
  if (!begun_ || ended_) return true;
  giveBack();
  if (!store_.endRun(run_.run, how, recordTime(clock_))) return fail();
  ended_ = true;
  readUncertain();
  return true;
}

bool JobRecorder::keepPosition(const ElementList& copies, CMarquillDoc& doc, std::string& why) {
  auto held = store_.documentState(runDocument_);
  if (!held) why = "the job store cannot be read: " + store_.error();
  else if (held->empty()) why = "the job store holds no values for the document";
  else if (*held == advancingState(copies)) carryJobState(copies, doc);
  else if (!applyAdvancingState(*held, doc)) why = "the values the job store holds do not fit the document";
  return why.empty();
}

bool JobRecorder::positionSaved(const CMarquillDoc& doc) {
  return store_.documentSaved(runDocument_, advancingState(doc.printList)) || fail();
}

void JobRecorder::readUncertain() {
  uncertain_.clear();
  ReportFilter f;
  f.run = run_.run;
  f.state = kUncertain;
  auto rows = store_.report(f);
  if (!rows) return;
  for (const auto& r : *rows) {
    std::string line = "print " + std::to_string(r.number) + ":";
    const auto texts = nlohmann::json::parse(r.texts, nullptr, false);
    if (texts.is_array())
      for (const auto& t : texts)
        if (t.is_object() && t.contains("text") && t["text"].is_string()) line += " " + t["text"].get<std::string>();
    uncertain_.push_back(line);
  }
}

JobRecorder::Code JobRecorder::take(const std::string& pool) {
  Code c;
  auto code = store_.takeCode(gbkToUtf8Lossy(pool), run_.run, recordTime(clock_));
  if (!code) {
    if (!store_.error().empty()) {
      c.text = "pool " + gbkToUtf8Lossy(pool) + ": " + store_.error();
      return c;
    }
    c.ok = c.none = true;
    return c;
  }
  taken_.push_back(code->id);
  c.ok = true;
  // Codes are kept as UTF-8; the label holds GBK. A code GBK cannot hold prints as its bytes.
  auto g = utf8ToGbk(code->code);
  c.text = g ? *g : code->code;
  return c;
}

void JobRecorder::giveBack() {
  for (int64_t id : taken_) store_.releaseCode(id);
  taken_.clear();
}

}  // namespace mq
