#pragma once
// What the engine tells the user: modal messages, status lines. The GUI shows them in windows,
// the command line prints them, the tests record them. Texts and captions are GBK bytes.
#include <string>
#include <string_view>
#include <vector>

namespace mq {

class Ui {
 public:
  virtual ~Ui() = default;
  virtual void messageBox(std::string_view text, std::string_view caption) = 0;
};

// Prints messages to standard error as UTF-8 ("caption: text").
class StderrUi : public Ui {
 public:
  void messageBox(std::string_view text, std::string_view caption) override;
};

// Keeps every message, for tests and for callers that decide later what to show.
class RecordingUi : public Ui {
 public:
  struct Message {
    std::string text, caption;
    bool operator==(const Message&) const = default;
  };
  void messageBox(std::string_view text, std::string_view caption) override {
    messages.push_back({std::string(text), std::string(caption)});
  }
  std::vector<Message> messages;
};

// A Ui that says nothing.
class SilentUi : public Ui {
 public:
  void messageBox(std::string_view, std::string_view) override {}
};

}  // namespace mq
