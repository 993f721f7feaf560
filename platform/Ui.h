#pragma once
// What the engine tells the user: modal messages, status lines. The GUI shows them in windows,
// the command line prints them, the tests record them. Texts and captions are GBK bytes.
#include <string>
#include <string_view>
#include <vector>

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
};

// Prints messages to standard error as UTF-8 ("caption: text").
class StderrUi : public Ui {
 public:
  void message(std::string_view text, std::string_view caption, Severity severity) override;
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
  std::vector<Message> messages;
};

// A Ui that says nothing.
class SilentUi : public Ui {
 public:
  void message(std::string_view, std::string_view, Severity) override {}
};

}  // namespace mq
