#pragma once
// A simulated measuring instrument: while somebody holds its line it sends a reading every
// period, the digits a measure element shows, and ignores what it is sent.
#include <optional>
#include <string>
#include <vector>

#include "tools/sim/Frames.h"
#include "tools/sim/Lines.h"
#include "tools/sim/Log.h"

namespace mq::sim {

struct InstrumentSetup {
  int number = 1;
  std::chrono::milliseconds period{1000};
  int digits = 5;                     // readings 1, 2, 3, ... zero-padded to this many digits
  std::vector<std::string> readings;  // when given: these texts in turn instead
};

class Instrument {
 public:
  Instrument(InstrumentSetup setup, Log& log, Lines& lines);
  void lineOpened(int link, const std::string& who, Clock::time_point now);
  void lineClosed(int link);
  void received(int link, std::string_view bytes);
  void run(Clock::time_point now);
  std::optional<Clock::time_point> deadline() const;
  int sent() const { return sent_; }

 private:
  std::string reading(int index) const;

  InstrumentSetup setup_;
  Log& log_;
  Lines& lines_;
  Clock::time_point next_{};
  bool running_ = false;
  int sent_ = 0;
};

}  // namespace mq::sim
