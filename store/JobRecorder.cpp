#include "store/JobRecorder.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/Gbk.h"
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

bool JobRecorder::fail() {
  error_ = store_.error();
  return false;
}

bool JobRecorder::begin(const std::string& documentPath, CMarquillDoc& doc) {
  auto r = store_.beginRun(station_, documentKey(documentPath), advancingState(doc.printList), recordTime(clock_));
  if (!r) return fail();
  run_ = *r;
  begun_ = true;
  if (!run_.resume.empty() && !applyAdvancingState(run_.resume, doc)) {
    error_ = "the values the store holds for this document do not fit it";
    return false;
  }
  return true;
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
  return true;
}

std::vector<std::string> JobRecorder::uncertain() {
  std::vector<std::string> out;
  ReportFilter f;
  f.run = run_.run;
  f.state = kUncertain;
  auto rows = store_.report(f);
  if (!rows) return out;
  for (const auto& r : *rows) {
    std::string line = "print " + std::to_string(r.number) + ":";
    const auto texts = nlohmann::json::parse(r.texts, nullptr, false);
    if (texts.is_array())
      for (const auto& t : texts)
        if (t.is_object() && t.contains("text")) line += " " + t["text"].get<std::string>();
    out.push_back(line);
  }
  return out;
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
