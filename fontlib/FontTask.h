#pragma once
// What a long font-library task (generation, download) tells the window or command that runs it.
// Every call comes on the thread of the task's event loop, in order.
#include <string>
#include <string_view>

namespace mq {

// How far a task is. For a generation: characters done of the text's characters (machine -1).
// For a download: records acknowledged by the machine shown as `machine` + 1, of `total`.
struct FontProgress {
  int machine = -1;   // 0-based machine index, -1 when the task has no machines
  int machines = 0;   // machines the download goes to
  int done = 0;
  int total = 0;
  bool operator==(const FontProgress&) const = default;
};

struct FontTaskResult {
  enum class Outcome {
    Done,       // every step made
    Cancelled,  // stopped on request after the step in flight
    Failed,     // stopped by an error; `message` says what (it was also shown through the Ui)
    Refused,    // nothing was done (busy printer, a port that does not open, a short text)
  };
  Outcome outcome = Outcome::Done;
  std::string message;  // GBK; empty when done
  int machine = -1;     // the machine where it stopped (0-based), -1 when none
  int record = -1;      // the record or character where it stopped (0-based), -1 when none
};

class FontTaskObserver {
 public:
  virtual ~FontTaskObserver() = default;
  // A text for the document's status list (GBK), in the order the task makes them.
  virtual void status(std::string_view gbkText) {}
  // After every step, for a progress bar.
  virtual void progress(const FontProgress& p) {}
  // Last call of a task, whatever its outcome.
  virtual void finished(const FontTaskResult& result) {}
};

}  // namespace mq
