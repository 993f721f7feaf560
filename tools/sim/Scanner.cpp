#include "tools/sim/Scanner.h"

#include "tools/sim/Reader.h"

namespace mq::sim {

Scanner::Scanner(ScannerSetup setup, Log& log, Lines& lines) : setup_(std::move(setup)), log_(log), lines_(lines) {
  belt_.resize(static_cast<std::size_t>(setup_.distance));
}

void Scanner::lineOpened(int link, const std::string& who) {
  log_.write("scanner", setup_.number, "line", {{"link", link == Lines::Tcp ? "tcp" : "pty"}, {"state", "open"}},
             std::string("line opened (") + (link == Lines::Tcp ? "tcp" : "pty") + (who.empty() ? "" : ", " + who) + ")");
}

void Scanner::lineClosed(int link) {
  log_.write("scanner", setup_.number, "line", {{"link", link == Lines::Tcp ? "tcp" : "pty"}, {"state", "closed"}},
             std::string("line closed (") + (link == Lines::Tcp ? "tcp" : "pty") + ")");
}

void Scanner::received(int, std::string_view bytes) {
  log_.write("scanner", setup_.number, "ignored", {{"bytes", bytes.size()}},
             "<- " + std::to_string(bytes.size()) + " byte(s) ignored: " + hexBytes(bytes, 16));
}

void Scanner::printed(int print, const MonoBitmap& image) {
  if (vanished_) return;
  belt_.push_back({print, image});
  Product p = std::move(belt_.front());
  belt_.pop_front();
  scan(p);
}

void Scanner::scan(const Product& p) {
  if (setup_.vanishAfter >= 0 && scans_ >= setup_.vanishAfter) {
    // The product after the last scan finds the scanner gone.
    log_.write("scanner", setup_.number, "fault", {{"fault", "vanish"}, {"scans", scans_}},
               "fault vanish: hanging up after " + std::to_string(scans_) + " scan(s)");
    vanished_ = true;
    lines_.hangUp();
    return;
  }
  ++scans_;
  Reading r;
  if (p.print > 0) r = readPrint(p.image);
  std::string sent = r.found ? (setup_.aim ? r.identifier : std::string()) + r.text : setup_.noRead;
  nlohmann::ordered_json fields{{"scan", scans_}, {"print", p.print}, {"decoded", r.found ? r.text : std::string()},
                                {"found", r.found}};
  std::string note;
  if (r.found && setup_.noReadEvery > 0 && scans_ % setup_.noReadEvery == 0) {
    sent = setup_.noRead;
    fields["fault"] = "noread";
    note = " (fault noread)";
  } else if (r.found && setup_.misreadEvery > 0 && scans_ % setup_.misreadEvery == 0 && !r.text.empty()) {
    // One character wrong: the last, a digit to the next digit, anything else to 'X' (or 'Y').
    std::string wrong = r.text;
    char& c = wrong.back();
    c = c >= '0' && c <= '9' ? static_cast<char>('0' + (c - '0' + 1) % 10) : (c == 'X' ? 'Y' : 'X');
    sent = (setup_.aim ? r.identifier : std::string()) + wrong;
    fields["fault"] = "misread";
    note = " (fault misread)";
  }
  fields["sent"] = printable(sent);
  const bool heard = lines_.peerPresent(Lines::Pty) || lines_.peerPresent(Lines::Tcp);
  fields["heard"] = heard;
  for (int link : {Lines::Pty, Lines::Tcp})
    if (lines_.peerPresent(link)) lines_.write(link, sent + setup_.terminator);
  log_.write("scanner", setup_.number, "scan", fields,
             (p.print > 0 ? "print " + std::to_string(p.print) : std::string("blank product")) + " -> \"" +
                 printable(sent) + "\"" + note + (heard ? "" : " (nobody on the line)"));
}

}  // namespace mq::sim
