#include "tools/sim/Machine.h"

#include "platform/Files.h"
#include "platform/Png.h"
#include "tools/sim/Reader.h"

namespace mq::sim {
namespace {

const char* linkName(int link) { return link == Machine::Tcp ? "tcp" : "pty"; }

// Noise around a garbled answer: bytes a line picks up, none of them a letter or frame byte
// the program looks for, and no NUL (the program reads answers as text).
constexpr const char* kNoiseBefore = "\xff\x13#";
constexpr const char* kNoiseAfter = "~\xfe";

std::string libraryName(char tag) { return tag == 'C' ? "Chinese" : "English"; }
int libraryRecords(char tag) { return tag == 'C' ? 100 : 95; }
std::size_t recordLength(char tag) { return tag == 'C' ? kChineseRecord : kEnglishRecord; }

}  // namespace

Machine::Machine(MachineSetup setup, Log& log, Wiring wiring)
    : setup_(std::move(setup)),
      log_(log),
      wiring_(std::move(wiring)),
      readers_{FrameReader(setup_.frameTimeout, setup_.resyncQuiet), FrameReader(setup_.frameTimeout, setup_.resyncQuiet)} {}

void Machine::log(const char* event, const nlohmann::ordered_json& fields, const std::string& text) {
  log_.write("machine", setup_.number, event, fields, text);
}

void Machine::logError(const char* event, const nlohmann::ordered_json& fields, const std::string& text) {
  log_.countError();
  log_.write("machine", setup_.number, event, fields, text);
}

// ---- the line ------------------------------------------------------------------------------

void Machine::lineOpened(int link, const std::string& who, Clock::time_point now) {
  if (vanished_) return;
  log("line", {{"link", linkName(link)}, {"state", "open"}},
      std::string("line opened (") + linkName(link) + (who.empty() ? "" : ", " + who) + ")");
  if (link == activeLink_ && triggersPaused_) {
    triggersPaused_ = false;
    nextTrigger_ = now + setup_.trigger;
  }
}

void Machine::lineClosed(int link, Clock::time_point now) {
  if (vanished_) return;
  log("line", {{"link", linkName(link)}, {"state", "closed"}}, std::string("line closed (") + linkName(link) + ")");
  if (auto e = readers_[link].lineClosed()) frame(link, *e, now);
  // A download that was cut off is over: the next record begins a new library.
  librarySessionOpen_ = false;
  // The program closes a printing machine's port only when its job is over (stopped, failed,
  // or the port gone): prints made now would reach nobody.
  if (state_ == State::Printing && link == activeLink_) {
    log("warning", {{"warning", "closed-while-printing"}, {"runPrints", runPrints_}},
        "the line closed while printing: the run ends after " + std::to_string(runPrints_) + " print(s)");
    endRun(true);
  }
}

void Machine::received(int link, std::string_view bytes, Clock::time_point now) {
  if (vanished_) return;
  readers_[link].append(bytes, now);
  while (!vanished_) {
    auto e = readers_[link].next(now);
    if (!e) break;
    frame(link, *e, now);
  }
}

void Machine::run(Clock::time_point now) {
  if (vanished_) return;
  for (int link : {Pty, Tcp})
    while (!vanished_) {
      auto e = readers_[link].next(now);
      if (!e) break;
      frame(link, *e, now);
    }
  while (!vanished_ && !pending_.empty() && pending_.front().due <= now) {
    Pending p = std::move(pending_.front());
    pending_.pop_front();
    if (p.hangUp) {
      hangUp(work_ == prints_ ? "after " + std::to_string(prints_) + " print(s)"
                              : "after " + std::to_string(work_) + " print(s) and font record(s)");
      return;
    }
    log("reply", p.fields, p.text);
    wiring_.write(p.link, p.bytes);
  }
  if (state_ != State::Printing || vanished_) return;
  if (!wiring_.peerPresent(activeLink_)) {
    if (!triggersPaused_) {
      triggersPaused_ = true;
      log("warning", {{"warning", "triggers-paused"}}, "the line is closed: no prints until it opens again");
    }
    return;
  }
  if (triggersPaused_) {
    triggersPaused_ = false;
    nextTrigger_ = now + setup_.trigger;
  }
  // The product waits at the photo-eye for the data asked for; it is printed once that is in.
  if (holdingForData()) return;
  if (now >= nextTrigger_) {
    nextTrigger_ += setup_.trigger;
    if (nextTrigger_ <= now) nextTrigger_ = now + setup_.trigger;  // fell behind: no burst of prints
    print(now);
  }
}

std::optional<Clock::time_point> Machine::deadline() const {
  if (vanished_) return std::nullopt;
  std::optional<Clock::time_point> d;
  auto take = [&](Clock::time_point t) {
    if (!d || t < *d) d = t;
  };
  for (const auto& r : readers_)
    if (auto t = r.deadline()) take(*t);
  if (!pending_.empty()) take(pending_.front().due);
  if (state_ == State::Printing && !triggersPaused_ && !holdingForData()) take(nextTrigger_);
  return d;
}

// ---- answers -------------------------------------------------------------------------------

void Machine::reply(int link, const std::string& text, Clock::time_point now, std::chrono::milliseconds after,
                    bool fromTrigger) {
  const Faults& f = setup_.faults;
  if (f.silent) {
    log("fault", {{"fault", "silent"}, {"withheld", printable(text)}}, "fault silent: \"" + printable(text) + "\" withheld");
    return;
  }
  ++replies_;
  std::string bytes = text;
  bool garbled = f.garbleEvery > 0 && replies_ % f.garbleEvery == 0;
  if (garbled) bytes = kNoiseBefore + text + kNoiseAfter;
  Clock::time_point due = now + std::chrono::milliseconds(f.slowMs) + after;
  if (due < lastDue_) due = lastDue_;  // answers leave in the order they were given
  lastDue_ = due;
  nlohmann::ordered_json fields{{"reply", printable(text)}, {"bytes", printable(bytes)}, {"link", linkName(link)}};
  std::string note;
  if (garbled) {
    fields["garbled"] = true;
    note += " (fault garble: noise around it)";
  }
  if (f.slowMs > 0) {
    fields["delayMs"] = f.slowMs;
    note += " (fault slow: " + std::to_string(f.slowMs) + " ms late)";
  }
  pending_.push_back({due, link, bytes, fromTrigger, false, std::move(fields), "-> \"" + printable(bytes) + "\"" + note});
}

void Machine::scheduleHangUp(int link, Clock::time_point now, std::chrono::milliseconds after) {
  Clock::time_point due = now + std::chrono::milliseconds(setup_.faults.slowMs) + after;
  if (due < lastDue_) due = lastDue_;
  lastDue_ = due;
  pending_.push_back({due, link, {}, false, true, {}, {}});
  hangUpScheduled_ = true;
}

void Machine::hangUp(const std::string& why) {
  if (library_.unsaved) saveLibrary();
  log("fault", {{"fault", "vanish"}, {"prints", prints_}, {"fontRecords", fontRecords_}},
      "fault vanish: hanging up " + why + ", as an unplugged adapter");
  vanished_ = true;
  pending_.clear();
  wiring_.hangUp();
}

void Machine::endRun(bool lineGone) {
  state_ = State::Off;
  params_.reset();
  band_.clear();
  dataAsked_ = 0;
  askedResend_ = false;
  runData_ = 0;
  runPrints_ = 0;
  for (auto& r : readers_) r.setDataLength(0);
  std::erase_if(pending_, [lineGone](const Pending& p) { return p.fromTrigger || (lineGone && !p.hangUp); });
}

// ---- frames --------------------------------------------------------------------------------

void Machine::frame(int link, const FrameReader::Event& e, Clock::time_point now) {
  if (e.type == FrameReader::Event::Resynced) {
    log("resync", {{"dropped", e.dropped}},
        "listening again after a quiet line; " + std::to_string(e.dropped) + " byte(s) ignored meanwhile");
    return;
  }
  if (e.type == FrameReader::Event::Reject) {
    std::string reason = e.reason;
    if (e.kindKnown && e.kind == FrameKind::Data && params_)
      reason += "; a data frame of " + std::to_string(params_->columns) + " columns and " +
                std::to_string(setup_.heads) + " head(s) is " +
                std::to_string(dataFrameLength(params_->columns, setup_.heads)) + " bytes (--heads sets the head count)";
    nlohmann::ordered_json fields{{"frame", e.kindKnown ? frameKindName(e.kind) : "unknown"},
                                  {"reason", reason},
                                  {"head", hexBytes(e.bytes, 16)},
                                  {"resync", e.resync}};
    logError("reject", fields,
             std::string("REJECTED ") + (e.kindKnown ? frameKindName(e.kind) : "bytes") + ": " + reason + " [" +
                 hexBytes(e.bytes, 16) + "]");
    return;
  }
  if (setup_.faults.vanishAfter == 0) {  // told to vanish before doing anything
    hangUp("at its first frame");
    return;
  }
  if (hangUpScheduled_) {  // about to go: what still arrives is not taken
    log("fault", {{"fault", "vanish"}, {"ignored", frameKindName(e.kind)}},
        std::string("fault vanish: ") + frameKindName(e.kind) + " frame ignored, hanging up");
    return;
  }
  if (e.kind != FrameKind::Font) librarySessionOpen_ = false;
  switch (e.kind) {
    case FrameKind::Hello: onHello(link, now); break;
    case FrameKind::Params: onParams(link, e.bytes, now); break;
    case FrameKind::Data: onData(link, e.bytes, now); break;
    case FrameKind::Start: onStart(link, e.bytes, now); break;
    case FrameKind::Stop: onStop(link, now); break;
    case FrameKind::Font: onFont(link, e.bytes, now); break;
  }
}

void Machine::onHello(int link, Clock::time_point now) {
  ++hellos_;
  log("frame", {{"frame", "hello"}, {"length", 3}}, "<- hello $H!");
  if (hellos_ <= setup_.faults.ignoreHello) {
    log("fault", {{"fault", "ignore-hello"}, {"hello", hellos_}, {"of", setup_.faults.ignoreHello}},
        "fault ignore-hello: hello " + std::to_string(hellos_) + " of " + std::to_string(setup_.faults.ignoreHello) +
            " ignored");
    return;
  }
  if (state_ == State::Printing) log("warning", {{"warning", "hello-while-printing"}}, "hello while printing: the run starts anew");
  endRun();
  state_ = State::Hello;
  reply(link, "H", now);
}

void Machine::onParams(int link, const std::string& bytes, Clock::time_point now) {
  std::string why;
  auto p = decodeParams(bytes, &why);
  if (!p) {
    logError("reject", {{"frame", "params"}, {"reason", why}, {"head", hexBytes(bytes, 15)}},
             "REJECTED params: " + why + " [" + hexBytes(bytes, 15) + "]");
    return;
  }
  nlohmann::ordered_json fields{{"frame", "params"}, {"length", bytes.size()}, {"period", p->period},
                                {"continuous", p->continuous}, {"idleClean", p->idleClean}, {"spits", p->spits},
                                {"delay", p->delay}, {"columns", p->columns}, {"mode", p->mode},
                                {"hex", hexBytes(bytes, 15)}};
  char text[256];
  std::snprintf(text, sizeof text,
                "<- params period=%d continuous=%d idle-clean=%d spits=%d delay=%d columns=%d mode=%d [%s]", p->period,
                p->continuous, p->idleClean, p->spits, p->delay, p->columns, p->mode, hexBytes(bytes, 15).c_str());
  if (state_ == State::Off) {
    logError("reject", {{"frame", "params"}, {"reason", "parameters before any hello"}, {"head", hexBytes(bytes, 15)}},
             std::string("REJECTED params: parameters before any hello (") + (text + 3) + ")");
    return;
  }
  if (state_ == State::Ready || state_ == State::Printing) {
    logError("reject", {{"frame", "params"}, {"reason", "parameters in the middle of a run"}, {"head", hexBytes(bytes, 15)}},
             std::string("REJECTED params: parameters in the middle of a run, without a hello (") + (text + 3) + ")");
    return;
  }
  log("frame", fields, text);
  params_ = *p;
  state_ = State::Params;
  const std::size_t length = dataFrameLength(p->columns, setup_.heads);
  for (auto& r : readers_) r.setDataLength(length);
  reply(link, "U", now);
}

void Machine::onData(int link, const std::string& bytes, Clock::time_point now) {
  const int32_t columns = params_ ? params_->columns : 0;
  const std::size_t bandLength = 16 * static_cast<std::size_t>(columns);
  std::string_view payload(bytes.data() + 2, bytes.size() - 3);
  std::string_view band = payload.substr(0, bandLength);
  const int64_t dots = countDots(band);
  const std::string fp = fingerprint(band);
  nlohmann::ordered_json fields{{"frame", "data"}, {"length", bytes.size()}, {"columns", columns},
                                {"heads", setup_.heads}, {"dots", dots}, {"band", fp}};
  char text[256];
  std::snprintf(text, sizeof text, "<- data %zu bytes: %d columns x %d head(s), %lld dots, band %s", bytes.size(),
                columns, setup_.heads, static_cast<long long>(dots), fp.c_str());
  auto rejectData = [&](const std::string& why) {
    nlohmann::ordered_json f = fields;
    f["frame"] = "data";
    f["reason"] = why;
    logError("reject", f, "REJECTED data: " + why + " (" + (text + 3) + ")");
  };
  // The other heads' share of the payload is blank: each machine gets its own band first.
  auto rest = payload.substr(bandLength);
  if (auto nz = rest.find_first_not_of('\0'); nz != std::string_view::npos) {
    rejectData("byte " + std::to_string(2 + bandLength + nz) + " lies beyond this machine's band of " +
               std::to_string(bandLength) + " bytes and is not zero");
    return;
  }
  if (state_ == State::Printing && dataAsked_ == 0) {
    rejectData("data that was not asked for (no \"N\" or \"Z\" since the last data)");
    return;
  }
  log("frame", fields, text);
  const Faults& f = setup_.faults;
  if (state_ == State::Printing && !askedResend_ && f.resendEvery > 0 && (runData_ + 1) % f.resendEvery == 0) {
    askedResend_ = true;
    discarded_ = std::string(band);
    log("fault", {{"fault", "resend"}, {"print", runData_ + 1}},
        "fault resend-every: the data of print " + std::to_string(runData_ + 1) +
            " of this run is taken as damaged; asking for it again");
    reply(link, "Z", now);
    return;
  }
  if (askedResend_) {
    askedResend_ = false;
    if (band != discarded_)
      logError("error", {{"error", "resend-differs"}, {"band", fp}, {"expected", fingerprint(discarded_)}},
               "ERROR: the data sent again after \"Z\" differs from the data it replaces (band " + fp + ", was " +
                   fingerprint(discarded_) + ")");
    else
      log("resent", {{"band", fp}}, "the data sent again after \"Z\" is the same as before");
  }
  band_ = std::string(band);
  ++runData_;
  if (dataAsked_ > 0) --dataAsked_;
  if (state_ == State::Params) state_ = State::Ready;
}

void Machine::onStart(int link, const std::string& bytes, Clock::time_point now) {
  const int mode = bytes[2] - '0';
  std::string why;
  if (state_ == State::Printing) why = "a start frame while printing";
  else if (state_ != State::Ready) why = "a start frame before any data";
  else if (params_ && params_->mode != mode)
    why = "start frame " + bytes + " does not match mode " + std::to_string(params_->mode) + " of the parameters";
  if (!why.empty()) {
    logError("reject", {{"frame", "start"}, {"reason", why}}, "REJECTED start " + bytes + ": " + why);
    return;
  }
  log("frame", {{"frame", "start"}, {"length", 4}, {"mode", mode}}, "<- start " + bytes);
  state_ = State::Printing;
  activeLink_ = link;
  triggersPaused_ = false;
  nextTrigger_ = now + std::chrono::milliseconds(setup_.faults.slowMs) + setup_.trigger;
  // The program takes the next answer, whatever it is, for the start's acknowledgement.
  reply(link, "S", now);
}

void Machine::onStop(int link, Clock::time_point now) {
  log("frame", {{"frame", "stop"}, {"length", 4}, {"runPrints", runPrints_}},
      "<- stop $S0!" + (state_ == State::Printing ? " after " + std::to_string(runPrints_) + " print(s) in this run"
                                                   : std::string()));
  endRun();
  if (setup_.faults.muteStop) {
    log("fault", {{"fault", "mute-stop"}}, "fault mute-stop: stopped, but the \"S\" is withheld");
    return;
  }
  reply(link, "S", now);
}

void Machine::print(Clock::time_point now) {
  ++prints_;
  ++runPrints_;
  ++work_;
  const bool stale = dataAsked_ > 0;
  const int64_t dots = countDots(band_);
  nlohmann::ordered_json fields{{"print", prints_}, {"runPrint", runPrints_}, {"dots", dots}, {"band", fingerprint(band_)}};
  std::string text = "print " + std::to_string(prints_) + ": " + std::to_string(dots) + " dots, band " + fingerprint(band_);
  if (stale) {
    fields["stale"] = true;
    text += " (WARNING: no new data since \"N\": the previous data printed again)";
  }
  const bool smudged = setup_.faults.smudgeEvery > 0 && prints_ % setup_.faults.smudgeEvery == 0;
  MonoBitmap image;
  if (!setup_.saveDir.empty() || wiring_.printed || smudged)
    image = unpackBand(band_, params_ ? params_->columns : 0, setup_.mirror, setup_.upsideDown);
  if (smudged) {
    const bool onCode = smudgePrint(image);
    fields["smudged"] = true;
    text += onCode ? " (fault smudge: a band of columns across its code blank)" : " (fault smudge: no code found, its middle blank)";
  }
  if (wiring_.printed) wiring_.printed(prints_, image);
  if (!setup_.saveDir.empty()) {
    const std::string path =
        setup_.saveDir + "/machine" + std::to_string(setup_.number) + "-print" + std::to_string(prints_) + ".png";
    std::string error;
    if (writePng(path, image, &error)) {
      fields["file"] = path;
      text += " -> " + path;
    } else {
      fields["saveError"] = error;
      text += " (not saved: " + path + ": " + error + ")";
    }
  }
  log("print", fields, text);
  // Answers count from the end of the print (saving a picture takes a while).
  now = std::max(now, Clock::now());
  reply(activeLink_, "X", now);
  if (workDone()) {
    scheduleHangUp(activeLink_, now, setup_.replyGap);
    return;
  }
  ++dataAsked_;
  reply(activeLink_, "N", now, setup_.replyGap, true);
}

// ---- font download -------------------------------------------------------------------------

void Machine::onFont(int link, const std::string& bytes, Clock::time_point now) {
  const char tag = bytes[2];
  const std::size_t length = recordLength(tag);
  if (!librarySessionOpen_ || library_.tag != tag || library_.records >= libraryRecords(tag)) {
    if (library_.unsaved) saveLibrary();
    library_ = Library{tag, std::string(length * 100, '\0'), 0, false};
    librarySessionOpen_ = true;
  }
  const int index = library_.records++;
  library_.buffer.replace(length * static_cast<std::size_t>(index), length, bytes, kFontHead, length);
  library_.unsaved = true;
  ++fontRecords_;
  ++work_;
  const int64_t dots = countDots(std::string_view(bytes).substr(kFontHead, length));
  log("frame",
      {{"frame", "font"}, {"length", bytes.size()}, {"library", std::string(1, tag)}, {"record", index + 1},
       {"of", libraryRecords(tag)}, {"dots", dots}},
      std::string("<- font $T") + tag + " record " + std::to_string(index + 1) + " of " +
          std::to_string(libraryRecords(tag)) + " (" + libraryName(tag) + ", " + std::to_string(bytes.size()) +
          " bytes, " + std::to_string(dots) + " dots)");
  if (library_.records == libraryRecords(tag)) saveLibrary();
  reply(link, std::string("$T") + tag + " !", now);
  if (workDone()) scheduleHangUp(link, now, setup_.replyGap);
}

void Machine::saveLibrary() {
  library_.unsaved = false;
  if (setup_.saveDir.empty()) return;
  const std::string path = setup_.saveDir + "/machine" + std::to_string(setup_.number) + ".hzk";
  std::string data;
  data.reserve(2 + library_.buffer.size());
  data += library_.tag;
  data += ':';
  data += library_.buffer;
  std::string error;
  const std::string what = libraryName(library_.tag) + ", " + std::to_string(library_.records) + " of " +
                           std::to_string(libraryRecords(library_.tag)) + " records";
  if (writeFileAtomic(path, data, &error))
    log("saved", {{"file", path}, {"library", std::string(1, library_.tag)}, {"records", library_.records}},
        "saved " + path + " (" + what + ")");
  else
    logError("error", {{"error", "save"}, {"file", path}, {"reason", error}},
             "ERROR: cannot save " + path + " (" + what + "): " + error);
}

void Machine::finish() {
  if (library_.unsaved) saveLibrary();
  log("summary", {{"prints", prints_}, {"fontRecords", fontRecords_}, {"vanished", vanished_}},
      std::to_string(prints_) + " print(s), " + std::to_string(fontRecords_) + " font record(s)" +
          (vanished_ ? ", vanished" : ""));
}

}  // namespace mq::sim
