#pragma once
// What a font task told its observer, kept for the tests (status texts as UTF-8).
#include <string>
#include <vector>

#include "fontlib/FontTask.h"
#include "platform/Gbk.h"

namespace mq::test {

struct TaskLog : FontTaskObserver {
  std::vector<std::string> lines;
  std::vector<FontProgress> steps;
  std::vector<FontTaskResult> results;
  void status(std::string_view t) override { lines.push_back(gbkToUtf8Lossy(t)); }
  void progress(const FontProgress& p) override { steps.push_back(p); }
  void finished(const FontTaskResult& r) override { results.push_back(r); }
  bool done() const { return !results.empty(); }
};

}  // namespace mq::test
