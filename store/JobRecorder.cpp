#include "store/JobRecorder.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Message.h"
#include "print/PrintJournal.h"
#include "store/JobState.h"
#include "store/RecordTime.h"

namespace mq {

std::string recordTime(const Clock& clock) { return recordTimeText(clock.localNow()); }

std::string documentKey(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : p.string();
}

std::vector<std::string> labelNames(const std::string& path) {
  std::vector<std::string> names{"path:" + documentKey(path)};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    names.push_back("file:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino));
  return names;
}

std::string JobRecorder::listRepeats(const std::vector<RepeatedValue>& values, bool chinese) {
  std::string out;
  for (const auto& v : values) {
    if (!out.empty()) out += chinese ? "、" : ", ";
    out += v.row ? (chinese ? "第" + v.value + "行" : "row " + v.value) : v.value;
  }
  return out;
}

JobRecorder::JobRecorder(JobStore& store, const Clock& clock, std::string station)
    : store_(store),
      clock_(clock),
      station_(std::move(station)),
      thread_(std::make_unique<StoreThread>(store_, std::chrono::milliseconds(1000))) {}

JobRecorder::~JobRecorder() {
  if (!job_) return;
  job_->removeObserver(this);
  job_->setRecord(nullptr);
  job_->preparer().setCodeSource(nullptr);
}

void JobRecorder::setDeadline(std::chrono::milliseconds deadline) {
  thread_->setDeadline(std::max(deadline, std::chrono::milliseconds(1)));
}

std::chrono::milliseconds JobRecorder::deadline() const { return thread_->deadline(); }

void JobRecorder::attach(PrintJob& job, PrintJournal* journal) {
  job_ = &job;
  journal_ = journal;
  job.addObserver(this);
  job.setRecord(this);
}

void JobRecorder::setDocument(const std::string& path, const std::string& labelId) {
  document_ = path.empty() ? std::string() : documentKey(path);
  path_ = path;
  fileLabel_ = labelId;
}

void JobRecorder::setStartFrom(StartFrom from, bool once) {
  if (once) fromOnce_ = from;
  else from_ = from;
}

bool JobRecorder::ask(StoreThread::Task task) {
  // The calls before this one may still be running: a print's record, a mark of printed.
  std::string why;
  if (thread_->call(std::move(task), why, 2 * deadline())) return true;
  error_ = why;
  return false;
}

bool JobRecorder::refill(JobStore& s, Ahead& a, int64_t run, const std::string& time) {
  std::map<std::string, int> wanted;
  {
    std::lock_guard<std::mutex> lock(a.m);
    wanted = a.wanted;
  }
  bool ok = true;
  for (const auto& [pool, want] : wanted) {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(a.m);
        if (static_cast<int>(a.codes[pool].size()) >= want) break;
      }
      auto code = s.takeCode(gbkToUtf8Lossy(pool), run, time);
      std::lock_guard<std::mutex> lock(a.m);
      if (!code) {
        // Empty: the pool ran dry, and the print that asks for it ends the run.
        a.failed[pool] = s.error();
        ok = ok && s.error().empty();
        break;
      }
      a.failed.erase(pool);
      a.codes[pool].push_back(*code);
    }
  }
  return ok;
}

void JobRecorder::withdrawOwed(JobStore& s, Ahead& a) {
  std::vector<Ahead::Withdrawal> owed;
  {
    std::lock_guard<std::mutex> lock(a.m);
    owed.swap(a.withdrawals);
  }
  std::vector<Ahead::Withdrawal> left;
  for (auto& w : owed)
    if (!s.withdrawSent(w.run, w.number, w.after, w.before, w.codes)) left.push_back(std::move(w));
  std::lock_guard<std::mutex> lock(a.m);
  a.withdrawals.insert(a.withdrawals.begin(), left.begin(), left.end());
}

std::vector<int64_t> JobRecorder::unsentCodes() {
  std::vector<int64_t> ids;
  for (const auto& [pool, c] : taken_) ids.push_back(c.id);
  taken_.clear();
  std::lock_guard<std::mutex> lock(ahead_->m);
  for (auto& [pool, q] : ahead_->codes)
    for (const auto& c : q) ids.push_back(c.id);
  ahead_->codes.clear();
  return ids;
}

bool JobRecorder::begin(const std::string& key, const std::string& state) {
  return begin(RunRequest{station_, key, key, state, recordTime(clock_)});
}

bool JobRecorder::begin(const RunRequest& request) {
  auto box = std::make_shared<std::optional<RunStart>>();
  const std::vector<int64_t> left = unsentCodes();  // a run before whose end the store did not take
  auto ahead = ahead_;
  if (!ask([=](JobStore& s) {
        withdrawOwed(s, *ahead);
        for (int64_t id : left) s.releaseCode(id);
        *box = s.beginRun(request);
        return box->has_value();
      }))
    return false;
  if (!(*box)->heldBy.empty()) {
    run_ = **box;
    refusal_ = Refusal::Held;
    error_ = "station " + run_.heldBy + " prints this label now (since " + run_.heldSince + ")";
    return false;
  }
  run_ = **box;
  runDocument_ = request.label;
  begun_ = true;
  ended_ = false;
  confirmed_ = 0;
  going_.reset();
  uncertain_.clear();
  stateAfter_.clear();
  withdrawn_ = 0;
  return true;
}

bool JobRecorder::runStarting(ElementList& elements, std::string& why) {
  failure_.clear();
  journalFailed_ = false;
  refusal_ = Refusal::None;
  repeats_.clear();
  const StartFrom from = fromOnce_.value_or(from_);
  fromOnce_.reset();
  if (!refused_.empty() && advancingState(elements) == refused_) applyAdvancingState(committed_, elements);
  refused_.clear();
  {
    std::lock_guard<std::mutex> lock(ahead_->m);
    ahead_->printedFailure.clear();
  }
  // A document never saved has nothing to continue: its runs are recorded under a name of their own.
  const std::string key = document_.empty() ? "untitled " + station_ + " " + recordTime(clock_) : document_;
  label_ = key;
  if (!document_.empty()) {
    // The label as the store knows it, whatever path it is printed from.
    auto box = std::make_shared<std::optional<std::string>>();
    const std::string id = fileLabel_, fresh = newLabelId();
    const std::vector<std::string> names = labelNames(path_);
    if (!ask([=](JobStore& s) {
          *box = s.labelFor(id, names, fresh);
          return box->has_value();
        })) {
      why = utf8ToGbkLossy(say(Msg::RecordCannotRecordRun, reasonIn(error_)));
      return false;
    }
    label_ = **box;
    if (fileLabel_.empty()) {
      fileLabel_ = label_;
      if (identityGiven_) identityGiven_(label_);
    }
  }
  const RunRequest request{station_, label_, key, advancingState(elements), recordTime(clock_), from};
  if (!begin(request)) {
    if (refusal_ == Refusal::Held)
      why = utf8ToGbkLossy(say(Msg::RecordLabelHeld, run_.heldBy, run_.heldSince));
    else
      why = utf8ToGbkLossy(say(Msg::RecordCannotRecordRun, reasonIn(error_)));
    return false;
  }
  if (!run_.resume.empty() && !applyAdvancingState(run_.resume, elements)) {
    error_ = "the values the store holds for this document do not fit it";
    end("refused");
    why = utf8ToGbkLossy(say(Msg::RecordValuesDoNotFit));
    return false;
  }
  restarted_ = from == StartFrom::Document;
  openBefore_ = run_.uncertainBefore;
  spent_ = {};
  for (const auto& [start, last] : run_.history) spent_.addRun(elements, start, last);
  if (!restarted_) {
    repeats_ = spent_.nextRepeats(elements, advancingState(elements));
    if (!repeats_.empty()) {
      refusal_ = Refusal::Repeats;
      error_ = "the first print would print again what this label printed before: " + listRepeats(repeats_, false);
      end("refused: values printed before");
      // The values are named by whoever asks the operator (the print window asks whether to go on
      // from the record; the command line refuses, naming them).
      why.clear();
      return false;
    }
  }
  if (run_.newStart || restarted_) {
    // Let go on: the document's values set on purpose are the label's own from here.
    const std::string label = label_, origin = request.state, start = run_.start, time = recordTime(clock_);
    if (!ask([=](JobStore& s) { return s.startTaken(label, origin, start, time); })) {
      const std::string reason = error_;
      end("refused");
      why = utf8ToGbkLossy(say(Msg::RecordCannotRecordRun, reasonIn(reason)));
      return false;
    }
  }
  committed_ = advancingState(elements);
  // The first print's codes are taken now; every later print's with the record of the one before.
  std::map<std::string, int> wanted;
  for (const auto& e : elements)
    if (e->is(ElementKind::External))
      if (const std::string pool = poolOf(*e); !pool.empty()) ++wanted[pool];
  {
    std::lock_guard<std::mutex> lock(ahead_->m);
    ahead_->wanted = wanted;
    ahead_->codes.clear();
    ahead_->failed.clear();
  }
  if (!wanted.empty()) {
    const int64_t run = run_.run;
    const std::string time = recordTime(clock_);
    auto ahead = ahead_;
    if (!ask([=](JobStore& s) { return refill(s, *ahead, run, time); })) {
      std::string reason = error_;
      end("refused");
      why = utf8ToGbkLossy(say(Msg::RecordCannotRecordRun, reasonIn(reason)));
      return false;
    }
  }
  stateAfter_[0] = committed_;
  // Codes of a pool go to the prints of a run only: outside one (a print to file) pool elements
  // are left out.
  if (job_) job_->preparer().setCodeSource(this);
  return true;
}

void JobRecorder::printGoing(int32_t number, const ElementList& elements, Answer answer) {
  std::string why;
  {
    std::lock_guard<std::mutex> lock(ahead_->m);
    why = ahead_->printedFailure;
  }
  if (why.empty() && !restarted_ && !spent_.empty()) {
    // The counters have come to values the label printed before (a run set back on purpose once,
    // and now caught up with its past): the print is not made.
    const auto again = spent_.repeatsNow(elements);
    if (!again.empty())
      why = "print " + std::to_string(number) + " would print again what this label printed before: " +
            listRepeats(again, false);
  }
  if (why.empty() && journal_ && !journal_->append(number, elements)) {
    why = "the journal cannot be written: " + journal_->error();
    journalFailed_ = true;
  }
  Going g{number, advancingState(elements), committed_, {}};
  for (const auto& [pool, c] : taken_) g.codes.push_back(c.id);
  taken_.clear();
  going_ = g;
  if (!why.empty()) {
    answer(false, why);
    return;
  }
  const int64_t run = run_.run;
  const std::string time = recordTime(clock_), texts = changedTexts(elements), after = g.after;
  const std::vector<int64_t> codes = g.codes;
  auto ahead = ahead_;
  thread_->post(
      [=](JobStore& s) {
        if (!s.commitSent(run, number, time, texts, after, codes)) return false;
        // The next print's codes, so that preparing it does not wait; a take that fails is that
        // print's failure, not this one's.
        refill(s, *ahead, run, time);
        return true;
      },
      [answer, number](bool ok, const std::string& w) {
        answer(ok, ok ? std::string() : "the job store cannot record print " + std::to_string(number) + ": " + w);
      });
}

void JobRecorder::previewStart(ElementList& elements) {
  if (document_.empty()) return;
  auto box = std::make_shared<std::optional<RunStart>>();
  const std::string id = fileLabel_, state = advancingState(elements);
  const std::vector<std::string> names = labelNames(path_);
  const StartFrom from = fromOnce_.value_or(from_);
  if (!ask([=](JobStore& s) {
        auto label = s.knownLabel(id, names);
        if (!label) return false;
        if (!label->empty()) *box = s.nextStart(*label, state, from);
        return true;
      }))
    return;
  openBefore_ = *box ? (*box)->uncertainBefore : 0;
  if (*box && !(*box)->resume.empty()) applyAdvancingState((*box)->resume, elements);
}

std::vector<std::pair<int64_t, std::string>> JobRecorder::openPrints() {
  std::vector<std::pair<int64_t, std::string>> out;
  if (running() || document_.empty()) return out;
  auto rows = std::make_shared<std::optional<std::vector<ReportRow>>>();
  const std::string id = fileLabel_;
  const std::vector<std::string> names = labelNames(path_);
  if (!ask([=](JobStore& s) {
        auto label = s.knownLabel(id, names);
        if (!label) return false;
        if (label->empty()) return true;
        ReportFilter f;
        f.label = *label;
        f.state = kUncertain;
        *rows = s.report(f);
        return rows->has_value();
      }) ||
      !*rows)
    return out;
  for (const auto& r : **rows) {
    std::string line = r.time + "  " + r.station + "  #" + std::to_string(r.number);
    const auto texts = nlohmann::json::parse(r.texts, nullptr, false);
    if (texts.is_array())
      for (const auto& t : texts)
        if (t.is_object() && t.contains("text") && t["text"].is_string()) line += "  " + t["text"].get<std::string>();
    out.emplace_back(r.id, line);
  }
  openBefore_ = static_cast<int64_t>(out.size());
  return out;
}

bool JobRecorder::checked(int64_t print, bool printed) {
  if (running()) return false;
  const std::string time = recordTime(clock_);
  return ask([=](JobStore& s) { return s.resolvePrint(print, printed, time); });
}

CodeSource* JobRecorder::previewCodes() {
  peek_ = std::make_unique<PeekedCodes>([this](const std::string& pool, int count) {
    auto box = std::make_shared<std::optional<std::vector<std::string>>>();
    if (!ask([=](JobStore& s) {
          *box = s.nextCodes(pool, count);
          return box->has_value();
        }))
      return std::optional<std::vector<std::string>>();
    return *box;
  });
  return peek_.get();
}

void JobRecorder::printSettled(int32_t number, bool sent, const std::string& why) {
  if (!going_ || going_->number != number) return;
  const Going g = *going_;
  going_.reset();
  if (sent) {
    committed_ = g.after;
    stateAfter_[number] = g.after;
    return;
  }
  // Not made: what the store may have written of it goes again. This follows its record on the
  // store thread, so it finds it when the record came too late.
  refused_ = g.after;
  // Withdrawn because the run ends for a reason of its own: no failure of the record.
  if (!why.empty()) {
    failure_ = why;
    // The mark of an earlier print, queued before this record, may have said why it waited.
    std::lock_guard<std::mutex> lock(ahead_->m);
    if (!ahead_->printedFailure.empty() && why.find(ahead_->printedFailure) == std::string::npos)
      failure_ += "; " + ahead_->printedFailure;
  }
  const int64_t run = run_.run;
  auto ahead = ahead_;
  thread_->post([=](JobStore& s) {
    {
      std::lock_guard<std::mutex> lock(ahead->m);
      ahead->withdrawals.push_back({run, number, g.after, g.before, g.codes});
    }
    withdrawOwed(s, *ahead);
    return true;
  });
}

void JobRecorder::printConfirmed(int32_t number) {
  if (!running() || !failure_.empty()) return;
  confirmed_ = number;
  const int64_t run = run_.run;
  const int32_t machines = job_ ? job_->machinesInJob() : 1;
  auto ahead = ahead_;
  // Each mark covers every print before it: one the store missed is taken by the next, and a run
  // whose marks fail makes no further print.
  thread_->post([=](JobStore& s) { return s.commitPrinted(run, number, machines); },
                [ahead, number](bool ok, const std::string& w) {
                  std::lock_guard<std::mutex> lock(ahead->m);
                  ahead->printedFailure =
                      ok ? std::string()
                         : "the job store cannot record print " + std::to_string(number) + " as printed: " + w;
                });
  // A confirmed print is never withdrawn: only the values after it may still be wanted.
  stateAfter_.erase(stateAfter_.begin(), stateAfter_.lower_bound(number));
}

void JobRecorder::printRepeated(int machine, int32_t repeated, int32_t due) {
  if (!running()) return;
  const int64_t run = run_.run;
  const std::string time = recordTime(clock_);
  auto ahead = ahead_;
  // A product with old values passed: if the record cannot say so, the line makes no more.
  thread_->post([=](JobStore& s) { return s.commitRepeat(run, machine + 1, repeated, due, time); },
                [ahead, repeated](bool ok, const std::string& w) {
                  if (ok) return;
                  std::lock_guard<std::mutex> lock(ahead->m);
                  ahead->printedFailure = "the job store cannot record a repeat of print " + std::to_string(repeated) + ": " + w;
                });
}

void JobRecorder::scanned(const ScanResult& r) {
  if (!running()) return;
  const int64_t run = run_.run;
  const std::string time = recordTime(clock_), state = scanOutcomeName(r.outcome);
  const std::string expected = gbkToUtf8Lossy(r.expected), read = gbkToUtf8Lossy(r.read);
  const int32_t number = r.print, machine = r.machine + 1;
  auto ahead = ahead_;
  // The read is written off the loop; a record that cannot take it stops the line as a print
  // it cannot mark printed does.
  thread_->post([=](JobStore& s) { return s.commitVerification(run, number, machine, state, expected, read, time); },
                [ahead, number](bool ok, const std::string& w) {
                  if (ok) return;
                  std::lock_guard<std::mutex> lock(ahead->m);
                  ahead->printedFailure = "the job store cannot record what the scanner read of print " +
                                          std::to_string(number) + ": " + w;
                });
}

void JobRecorder::printsWithdrawn(int32_t first, int32_t last) {
  if (!running()) return;
  auto before = stateAfter_.find(first - 1);
  if (before == stateAfter_.end()) return;  // not recorded here: it stays as it is
  const int64_t run = run_.run;
  const std::string state = before->second, time = recordTime(clock_);
  if (!ask([=](JobStore& s) { return s.withdrawPrints(run, first, state, time); })) {
    if (failure_.empty()) failure_ = "the job store cannot withdraw the prints the machines did not make: " + error_;
    return;
  }
  withdrawn_ = last - first + 1;
  // The job's copies stand after the last print prepared: the next run of the same copies starts
  // from the values of the first print withdrawn.
  if (job_) refused_ = advancingState(job_->elements());
  committed_ = before->second;
}

void JobRecorder::jobEnded(JobEnd how) {
  // A refused start began no run (or, refused while a run goes on, is not its end).
  if (how == JobEnd::Refused || !running()) return;
  if (job_) job_->preparer().setCodeSource(nullptr);
  if (failure_.empty()) {
    std::lock_guard<std::mutex> lock(ahead_->m);
    failure_ = ahead_->printedFailure;
  }
  if (!end(failure_.empty() ? jobEndName(how) : failure_) && failure_.empty())
    failure_ = "the job store cannot end the run: " + error_;
}

bool JobRecorder::sent(int32_t number, const ElementList& elements) {
  std::vector<int64_t> codes;
  for (const auto& [pool, c] : taken_) codes.push_back(c.id);
  const int64_t run = run_.run;
  const std::string time = recordTime(clock_), texts = changedTexts(elements), after = advancingState(elements);
  if (!ask([=](JobStore& s) { return s.commitSent(run, number, time, texts, after, codes); })) return false;
  taken_.clear();
  return true;
}

bool JobRecorder::printed(int32_t number, int32_t machines) {
  const int64_t run = run_.run;
  return ask([=](JobStore& s) { return s.commitPrinted(run, number, machines); });
}

bool JobRecorder::end(const std::string& how) {
  if (!begun_ || ended_) return true;
  const std::vector<int64_t> unsent = unsentCodes();
  const int64_t run = run_.run;
  const int32_t confirmed = confirmed_, machines = job_ ? job_->machinesInJob() : 1;
  const std::string time = recordTime(clock_);
  auto ahead = ahead_;
  if (!ask([=](JobStore& s) {
        withdrawOwed(s, *ahead);
        for (int64_t id : unsent) s.releaseCode(id);
        // What every machine made is printed, also when a mark of it came to nothing.
        if (confirmed > 0) s.commitPrinted(run, confirmed, machines);
        return s.endRun(run, how, time);
      }))
    return false;
  ended_ = true;
  readUncertain();
  return true;
}

bool JobRecorder::keepPosition(const ElementList& copies, CMarquillDoc& doc, std::string& why) {
  auto held = std::make_shared<std::optional<std::string>>();
  const std::string key = runDocument_;
  if (!ask([=](JobStore& s) {
        *held = s.documentState(key);
        return held->has_value();
      }))
    why = "the job store cannot be read: " + error_;
  else if ((*held)->empty()) why = "the job store holds no values for the document";
  else if (**held == advancingState(copies)) carryJobState(copies, doc);
  else if (!applyAdvancingState(**held, doc)) why = "the values the job store holds do not fit the document";
  return why.empty();
}

bool JobRecorder::positionSaved(const CMarquillDoc& doc) {
  const std::string key = runDocument_, state = advancingState(doc.printList);
  return ask([=](JobStore& s) { return s.documentSaved(key, state); });
}

void JobRecorder::readUncertain() {
  uncertain_.clear();
  ReportFilter f;
  f.run = run_.run;
  f.state = kUncertain;
  auto rows = std::make_shared<std::optional<std::vector<ReportRow>>>();
  if (!ask([=](JobStore& s) {
        *rows = s.report(f);
        return rows->has_value();
      }))
    return;
  for (const auto& r : **rows) {
    Message line = r.due > 0 ? msg(Msg::RecordUncertainRepeat, r.number, r.machine, r.due) : msg(Msg::RecordUncertainPrint, r.number);
    std::string values, due;
    const auto texts = nlohmann::json::parse(r.texts, nullptr, false);
    if (texts.is_array())
      for (const auto& t : texts)
        if (t.is_object() && t.contains("text") && t["text"].is_string()) {
          std::string& to = t.value("kind", "") == "due" ? due : values;
          to += (to.empty() ? "" : " ") + t["text"].get<std::string>();
        }
    // A label that changes nothing between prints has no values to name: the number alone.
    if (!values.empty()) line = msg(Msg::RecordUncertainValues, line, values);
    if (!due.empty()) line = msg(Msg::RecordUncertainDue, line, due);
    uncertain_.push_back(line.text());
  }
}

JobRecorder::Code JobRecorder::take(const std::string& pool) {
  Code c;
  std::lock_guard<std::mutex> lock(ahead_->m);
  auto& q = ahead_->codes[pool];
  if (q.empty()) {
    const auto f = ahead_->failed.find(pool);
    if (f != ahead_->failed.end() && f->second.empty()) {
      c.ok = c.none = true;
    } else {
      c.text = "pool " + gbkToUtf8Lossy(pool) + ": " +
               (f != ahead_->failed.end() ? f->second : std::string("no code was taken for the print in time"));
    }
    return c;
  }
  const TakenCode code = q.front();
  q.pop_front();
  taken_.emplace_back(pool, code);
  c.ok = true;
  // Codes are kept as UTF-8; the label holds GBK. A code GBK cannot hold prints as its bytes.
  auto g = utf8ToGbk(code.code);
  c.text = g ? *g : code.code;
  return c;
}

void JobRecorder::giveBack() {
  // Taken for a print that was not made: the next print takes them.
  std::lock_guard<std::mutex> lock(ahead_->m);
  for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) ahead_->codes[it->first].push_front(it->second);
  taken_.clear();
}

}  // namespace mq
