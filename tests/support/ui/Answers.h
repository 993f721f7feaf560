#pragma once
// What the font library's windows meet instead of the rest of the program in tests: an output pane
// that keeps what it was told, a save box that answers from a list, and the application's loop run
// until a condition holds.
#include <QEventLoop>
#include <QTimer>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "editor/PrintEntryPoints.h"
#include "platform/Gbk.h"
#include "ui/fontlib/SaveFileBox.h"

namespace mq::test {

struct RecordingOutput : StatusOutput {
  int changes = 0;
  std::vector<std::string> messages;  // UTF-8
  void statusChanged() override { ++changes; }
  void showMessage(const std::string& gbkText) override { messages.push_back(gbkToUtf8Lossy(gbkText)); }
};

struct ListedSaveBox : SaveFileBox {
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> filters;
  void ask(QWidget*, const QString&, const std::string& filter, const QString&, Answer done) override {
    filters.push_back(filter);
    std::optional<std::string> a;
    if (!answers.empty()) {
      a = answers.front();
      answers.pop_front();
    }
    QTimer::singleShot(0, [done, a] { done(a); });
  }
};

// Runs the application's loop, as the program runs it, until `done` holds or `timeoutMs` has passed.
template <class Done>
bool runUntil(Done done, int timeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer look, limit;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  look.start(1);
  limit.setSingleShot(true);
  limit.start(timeoutMs);
  loop.exec();
  return done();
}

inline std::vector<std::string> utf8(const std::vector<std::string>& gbkLines) {
  std::vector<std::string> out;
  for (const auto& l : gbkLines) out.push_back(gbkToUtf8Lossy(l));
  return out;
}

}  // namespace mq::test
