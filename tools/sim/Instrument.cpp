#include "tools/sim/Instrument.h"

namespace mq::sim {

Instrument::Instrument(InstrumentSetup setup, Log& log, Lines& lines)
    : setup_(std::move(setup)), log_(log), lines_(lines) {}

void Instrument::lineOpened(int link, const std::string& who, Clock::time_point now) {
  log_.write("instrument", setup_.number, "line", {{"link", link == Lines::Tcp ? "tcp" : "pty"}, {"state", "open"}},
             std::string("line opened (") + (link == Lines::Tcp ? "tcp" : "pty") + (who.empty() ? "" : ", " + who) + ")");
  if (!running_) {
    running_ = true;
    next_ = now + setup_.period;
  }
}

void Instrument::lineClosed(int link) {
  log_.write("instrument", setup_.number, "line", {{"link", link == Lines::Tcp ? "tcp" : "pty"}, {"state", "closed"}},
             std::string("line closed (") + (link == Lines::Tcp ? "tcp" : "pty") + ")");
  running_ = lines_.peerPresent(Lines::Pty) || lines_.peerPresent(Lines::Tcp);
}

void Instrument::received(int link, std::string_view bytes) {
  log_.write("instrument", setup_.number, "ignored", {{"bytes", bytes.size()}},
             "<- " + std::to_string(bytes.size()) + " byte(s) ignored: " + hexBytes(bytes, 16));
}

std::string Instrument::reading(int index) const {
  if (!setup_.readings.empty()) return setup_.readings[static_cast<std::size_t>(index) % setup_.readings.size()];
  std::string digits = std::to_string(index + 1);
  if (digits.size() > static_cast<std::size_t>(setup_.digits))
    digits = digits.substr(digits.size() - static_cast<std::size_t>(setup_.digits));
  return std::string(static_cast<std::size_t>(setup_.digits) - digits.size(), '0') + digits;
}

void Instrument::run(Clock::time_point now) {
  if (!running_ || now < next_) return;
  next_ += setup_.period;
  if (next_ <= now) next_ = now + setup_.period;
  const std::string text = reading(sent_++);
  for (int link : {Lines::Pty, Lines::Tcp})
    if (lines_.peerPresent(link)) lines_.write(link, text);
  log_.write("instrument", setup_.number, "reading", {{"reading", text}, {"index", sent_}}, "-> \"" + printable(text) + "\"");
}

std::optional<Clock::time_point> Instrument::deadline() const {
  if (!running_) return std::nullopt;
  return next_;
}

}  // namespace mq::sim
