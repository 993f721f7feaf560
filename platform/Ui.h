#pragma once
// What the engine tells the user: modal messages, status lines. The GUI shows them in windows,
// the command line prints them, the tests record them. A message from the catalogue goes as it is
// (show: worded in UTF-8 in the program's language at the edge); message's texts and captions are
// GBK bytes, for what is not in the catalogue yet.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Message.h"

namespace mq {

// How grave a message is; a window shows the matching icon. A plain message is information.
enum class Severity { information, warning, error };

class Ui {
 public:
  virtual ~Ui() = default;
  virtual void message(std::string_view text, std::string_view caption, Severity severity) = 0;

  void messageBox(std::string_view text, std::string_view caption) { message(text, caption, Severity::information); }
  // Something the user should heed or mend before going on (a refused entry, a missing file).
  void warning(std::string_view text, std::string_view caption) { message(text, caption, Severity::warning); }
  // Something failed: what was asked for did not happen.
  void error(std::string_view text, std::string_view caption) { message(text, caption, Severity::error); }
  // A message of the catalogue. Unless a Ui says it itself, it goes to message() in GBK.
  virtual void show(const Message& text, Msg caption = Msg::CaptionReminder, Severity severity = Severity::information);
};

// Prints messages to standard error as UTF-8 ("caption: text").
class StderrUi : public Ui {
 public:
  void message(std::string_view text, std::string_view caption, Severity severity) override;
  void show(const Message& text, Msg caption = Msg::CaptionReminder, Severity severity = Severity::information) override;
};

// Keeps every message, for tests and for callers that decide later what to show.
class RecordingUi : public Ui {
 public:
  struct Message {
    std::string text, caption;
    Severity severity = Severity::information;
    // Tests compare what was said; the severity is read where it is what they check.
    bool operator==(const Message& o) const { return text == o.text && caption == o.caption; }
  };
  void message(std::string_view text, std::string_view caption, Severity severity) override {
    messages.push_back({std::string(text), std::string(caption), severity});
  }
  // Recorded as message() records it (GBK), and the message itself in `shown`.
  void show(const mq::Message& text, Msg caption = Msg::CaptionReminder, Severity severity = Severity::information) override {
    shown.push_back(text);
    Ui::show(text, caption, severity);
  }
  std::vector<Message> messages;
  std::vector<mq::Message> shown;
};

// A Ui that says nothing.
class SilentUi : public Ui {
 public:
  void message(std::string_view, std::string_view, Severity) override {}
  void show(const Message&, Msg, Severity) override {}
};

}  // namespace mq
