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
  status_.setState("printing");
  for (int k = 0; k < job_.machinesInJob(); ++k) machine(k);
}

void JobStatusFeed::jobEnding(JobEnd) { status_.setState("stopping"); }

void JobStatusFeed::jobEnded(JobEnd how) {
  prepared_.clear();
  for (int k = 0; k < job_.machinesInJob(); ++k) machine(k);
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

void JobStatusFeed::printConfirmed(int32_t number) {
  // Every print up to `number` is made, in order.
  while (!prepared_.empty() && prepared_.begin()->first <= number) {
    PrintMade p = std::move(prepared_.begin()->second);
    prepared_.erase(prepared_.begin());
    status_.printMade(std::move(p));
  }
  for (int k = 0; k < job_.machinesInJob(); ++k) machine(k);
}

}  // namespace mq
