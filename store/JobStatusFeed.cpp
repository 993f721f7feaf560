#include "store/JobStatusFeed.h"

#include <nlohmann/json.hpp>

#include "platform/Gbk.h"
#include "print/PreparePrint.h"
#include "store/JobState.h"

namespace mq {

bool faultEnd(JobEnd how) {
  return how != JobEnd::Finished && how != JobEnd::Completed && how != JobEnd::Stopped && how != JobEnd::PoolExhausted;
}

JobStatusFeed::JobStatusFeed(PrintJob& job, StationStatus& status) : job_(job), status_(status) {
  job_.addObserver(this);
}

JobStatusFeed::~JobStatusFeed() { job_.removeObserver(this); }

void JobStatusFeed::statusLineChanged(std::string_view text) {
  if (!text.empty()) status_.setMessage(gbkToUtf8Lossy(text));
}

void JobStatusFeed::replyLogged(int machine, std::string_view reply) { this->machine(machine, gbkToUtf8Lossy(reply)); }

void JobStatusFeed::machine(int k, const std::string& reply) {
  if (k < 0 || k >= job_.machinesInJob()) return;
  if (!reply.empty()) replies_[k] = reply;
  const int port = static_cast<size_t>(k) < ports_.size() ? ports_[k] : 0;
  status_.setMachine(k, port, job_.sentTo(k), job_.madeBy(k), replies_[k]);
}

void JobStatusFeed::jobStarted() {
  prepared_.clear();
  replies_.clear();
  status_.clearMachines();
  status_.jobBegins();
  nlohmann::json pools = nlohmann::json::array();
  for (const auto& e : job_.elements())
    if (e->is(ElementKind::External) && !poolOf(*e).empty()) pools.push_back(gbkToUtf8Lossy(poolOf(*e)));
  status_.setPools(pools.dump());
  if (ownsState_) status_.setState("printing");
  for (int k = 0; k < job_.machinesInJob(); ++k) machine(k);
}

void JobStatusFeed::jobEnding(JobEnd) {
  if (ownsState_) status_.setState("stopping");
}

void JobStatusFeed::jobEnded(JobEnd how) {
  prepared_.clear();
  release(INT32_MAX);
  for (int k = 0; k < job_.machinesInJob(); ++k) machine(k);
  if (recorder_ && !recorder_->uncertain().empty()) {
    const auto n = static_cast<int64_t>(recorder_->uncertain().size());
    std::string text = std::to_string(n) + " print(s) sent and never confirmed:";
    for (const auto& u : recorder_->uncertain()) text += " " + u + ";";
    text.pop_back();
    status_.uncertain(n, text);
  }
  if (!ownsState_) return;
  if (faultEnd(how) && how != JobEnd::Refused) {
    status_.setState("fault");
    status_.alarm("fault", gbkToUtf8Lossy(job_.statusLine()).empty() ? jobEndName(how) : gbkToUtf8Lossy(job_.statusLine()));
  } else {
    status_.setState("idle");
  }
}

void JobStatusFeed::frameSent(int machine, FrameKind kind, std::span<const uint8_t>) {
  if (kind == FrameKind::Data) this->machine(machine);
}

void JobStatusFeed::printPrepared(int32_t number, const ElementList& elements) {
  PrintMade p;
  p.number = number;
  p.texts = changedTexts(elements);
  for (const auto& e : elements)
    if (e->is(ElementKind::External) && !poolOf(*e).empty()) {
      std::string code = e->text.str();
      while (!code.empty() && code.back() == ' ') code.pop_back();
      p.codes.push_back(gbkToUtf8Lossy(code));
    }
  prepared_[number] = std::move(p);
}

bool JobStatusFeed::scanning() const {
  for (int k = 0; k < job_.machinesInJob(); ++k)
    if (job_.scanner(k)) return true;
  return false;
}

void JobStatusFeed::printConfirmed(int32_t number) {
  // Every print up to `number` is made, in order.
  while (!prepared_.empty() && prepared_.begin()->first <= number) {
    PrintMade p = std::move(prepared_.begin()->second);
    prepared_.erase(prepared_.begin());
    made_[p.number] = std::move(p);
  }
  // Behind a scanner a print waits for its read, which comes a product or two later: held up to
  // a few prints, then told without it.
  release(scanning() ? number - 3 : number);
  for (int k = 0; k < job_.machinesInJob(); ++k) machine(k);
}

void JobStatusFeed::release(int32_t upTo) {
  while (!made_.empty() && made_.begin()->first <= upTo) {
    PrintMade p = std::move(made_.begin()->second);
    made_.erase(made_.begin());
    if (auto r = reads_.find(p.number); r != reads_.end()) {
      p.verification = r->second.dump();
      reads_.erase(r);
    }
    status_.printMade(std::move(p));
  }
  while (!reads_.empty() && reads_.begin()->first <= upTo) reads_.erase(reads_.begin());
}

void JobStatusFeed::scanned(const ScanResult& r) {
  nlohmann::ordered_json read{{"machine", r.machine + 1}, {"outcome", scanOutcomeName(r.outcome)},
                              {"expected", gbkToUtf8Lossy(r.expected)}, {"read", gbkToUtf8Lossy(r.read)}};
  auto& all = reads_[r.print];
  if (!all.is_array()) all = nlohmann::ordered_json::array();
  all.push_back(read);
  if (r.outcome != ScanOutcome::Verified) status_.verificationFailed(gbkToUtf8Lossy(scanFailureText(r)));
  // Every head's read of the print is in: it goes out with them.
  int heads = 0;
  for (int k = 0; k < job_.machinesInJob(); ++k) heads += job_.scanner(k) != nullptr;
  if (static_cast<int>(all.size()) >= heads && made_.count(r.print)) release(r.print);
}

}  // namespace mq
