#include "print/PrintJob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/NoReplyWatch.h"
#include "print/PrintOptionRanges.h"
#include "render/LabelBounds.h"
#include "render/Renderer.h"
#include "render/ZintSymbol.h"

namespace mq {

namespace {

constexpr std::chrono::milliseconds kTick{100};
constexpr int32_t kStartTicks = 40;     // Start moves on to the next machine after this many ticks
constexpr int32_t kRetryTicks = 40;     // a timer resends while the ticks were at most this
constexpr int32_t kShutdownChecks = 200;
constexpr std::size_t kScanLogLines = 2000;  // the scanners' failures a job keeps

const std::string& reminder() {
  static const std::string s = gbk("提醒");
  return s;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

FrameKind frameKindOf(std::span<const uint8_t> b) {
  if (b.size() < 3 || b[0] != '$') return FrameKind::Other;
  switch (b[1]) {
    case 'H': return FrameKind::Hello;
    case 'U': return FrameKind::Params;
    case 'N': return FrameKind::Data;
    case 'S': return b.size() == 4 && b[2] == '0' ? FrameKind::Stop : FrameKind::Start;
    default: return FrameKind::Other;
  }
}

Message jobEndMessage(JobEnd end) {
  switch (end) {
    case JobEnd::Refused: return msg(Msg::JobEndRefused);
    case JobEnd::PortNotOpened: return msg(Msg::JobEndPortNotOpened);
    case JobEnd::CommunicationLost: return msg(Msg::JobEndCommunicationLost);
    case JobEnd::PortRemoved: return msg(Msg::JobEndPortRemoved);
    case JobEnd::WorkbookUnreadable: return msg(Msg::JobEndWorkbookUnreadable);
    case JobEnd::BarcodeRefused: return msg(Msg::JobEndBarcodeRefused);
    case JobEnd::CodeRefused: return msg(Msg::JobEndCodeRefused);
    case JobEnd::RecordFailed: return msg(Msg::JobEndRecordFailed);
    case JobEnd::LineTooFast: return msg(Msg::JobEndLineTooFast);
    case JobEnd::VerifyFailed: return msg(Msg::JobEndVerifyFailed);
    case JobEnd::Finished: return msg(Msg::JobEndFinished);
    case JobEnd::PoolExhausted: return msg(Msg::JobEndPoolExhausted);
    case JobEnd::Stopped: return msg(Msg::JobEndStopped);
    case JobEnd::Completed: return msg(Msg::JobEndCompleted);
  }
  return msg(Msg::JobEndStopped);
}

const char* jobEndName(JobEnd end) {
  switch (end) {
    case JobEnd::Refused: return "refused";
    case JobEnd::PortNotOpened: return "port not opened";
    case JobEnd::CommunicationLost: return "communication lost";
    case JobEnd::PortRemoved: return "port removed";
    case JobEnd::WorkbookUnreadable: return "workbook unreadable";
    case JobEnd::BarcodeRefused: return "barcode refused";
    case JobEnd::CodeRefused: return "code refused";
    case JobEnd::RecordFailed: return "record failed";
    case JobEnd::LineTooFast: return "line faster than data";
    case JobEnd::VerifyFailed: return "verification failed";
    case JobEnd::Finished: return "finished";
    case JobEnd::PoolExhausted: return "pool exhausted";
    case JobEnd::Stopped: return "stopped";
    case JobEnd::Completed: return "completed";
  }
  return "";
}

void carryElementState(const CText& from, CText& to) {
  if (from.kind != to.kind) return;
  switch (from.elementKind()) {
    case ElementKind::Counter:
      to.counterValue = from.counterValue;
      to.counterRepeatCount = from.counterRepeatCount;
      to.text = from.text;
      break;
    case ElementKind::Caption:
      to.partValue = from.partValue;
      to.partRepeatCount = from.partRepeatCount;
      to.partText = from.partText;
      to.text = from.text;
      break;
    case ElementKind::Barcode: to.text = from.text; break;
    case ElementKind::External: to.nextRow() = from.nextRow(); break;
    default: break;
  }
}

void carryJobState(const ElementList& copies, CMarquillDoc& doc) {
  for (ElementList* list : {&doc.printList, &doc.displayList})
    for (std::size_t i = 0; i < copies.size() && i < list->size(); ++i) carryElementState(*copies[i], *(*list)[i]);
  doc.changed = 1;
}

PrintJob::PrintJob(EventLoop& loop, CMarquillDoc& doc, Renderer& renderer, DotBuffer& dots, const Clock& clock, Ui& ui,
                   LabelGeometry geometry, const PortMap& map)
    : loop_(loop),
      doc_(doc),
      renderer_(renderer),
      dots_(dots),
      clock_(clock),
      ui_(ui),
      geometry_(geometry),
      map_(map),
      preparer_(renderer, clock, ui) {
  owner_ = std::make_unique<ComOwner>(loop_, [this](const ComMessage& m) { onComMessage(m); });
  noReply_ = std::make_unique<NoReplyWatch>(loop_, [this](const Message& text) { status(text); });
  addObserver(noReply_.get());
  baud_ = doc_.config().lineSpeed();
}

PrintJob::~PrintJob() {
  life_.end();
  killAllTimers();
  if (endTimer_) loop_.killTimer(endTimer_);
  if (shutdownTimer_) loop_.killTimer(shutdownTimer_);
  if (recordTimer_) loop_.killTimer(recordTimer_);
  owner_.reset();  // no notification reaches a job that is going
  for (auto& m : machines_) m.port.Close();
  for (auto& m : machines_) m.scanner.reset();
  instruments_.clear();
}

void PrintJob::setNoReplyWarning(std::chrono::seconds after) { noReply_->setLimit(after); }

void PrintJob::addObserver(PrintJobObserver* o) {
  if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void PrintJob::removeObserver(PrintJobObserver* o) { std::erase(observers_, o); }

// --- texts ---

void PrintJob::status(const Message& text, const std::optional<Message>& line) {
  // The document's texts are GBK, as the windows read them.
  doc_.statusLines.push_back(utf8ToGbkLossy(text.text()));
  const Message& shown = line ? *line : text;
  statusLine_ = line ? utf8ToGbkLossy(line->text()) : doc_.statusLines.back();
  each([&](auto& o) { o.statusLineChanged(statusLine_); });
  each([&](auto& o) { o.statusSaid(shown); });
  each([](auto& o) { o.statusListChanged(); });
}

void PrintJob::clearStatusList() {
  // The scanners' failures stay listed while the run goes on and after it: the operator reads
  // them when the line has stopped.
  constexpr std::size_t kShown = 200;
  const std::size_t keep = std::min(scanLog_.size(), kShown);
  doc_.statusLines.assign(scanLog_.end() - static_cast<std::ptrdiff_t>(keep), scanLog_.end());
  each([](auto& o) { o.statusListChanged(); });
}

void PrintJob::setCount(std::string text) {
  countText_ = std::move(text);
  doc_.statusText = countText_;
  each([&](auto& o) { o.countTextChanged(countText_); });
}

void PrintJob::setIdle(bool idle) {
  idle_ = idle;
  each([&](auto& o) { o.startEnabledChanged(idle); });
}

// --- ports, timers, frames ---

// Why a port cannot be set to the line speed, or "" when it was.
std::optional<Message> PrintJob::lineMessage(cnComm& c, int32_t port, int32_t speed) const {
  if (speed <= 0) speed = baud_;
  c.SetupPort();
  if (c.SetState(speed, 8, NOPARITY, ONESTOPBIT)) return std::nullopt;
  c.Close();
  return msg(cnComm::IsStandardSpeed(speed) ? Msg::PortSpeedRefusedByLine : Msg::PortSpeedUnknown, port, speed);
}

std::string PrintJob::setLine(cnComm& c, int32_t port, int32_t speed) const {
  const auto why = lineMessage(c, port, speed);
  return why ? utf8ToGbkLossy(why->text()) : std::string();
}

// --- scanners ---

bool PrintJob::setUpScanners() {
  closeScanners();
  for (auto& m : machines_) m.scanner.reset();
  for (auto& m : machines_) m.scanFailure.clear();
  scanLog_.clear();
  std::vector<std::string> ignored;
  const ScannerSettings settings = scanOverride_ ? *scanOverride_ : doc_.config().scanners(&ignored);
  // A scanner setting that cannot be read would leave its head unchecked without a word: the
  // line does not start unverified by mistake.
  if (!ignored.empty()) {
    std::string keys;
    for (const auto& k : ignored) keys += (keys.empty() ? "" : say(Msg::ListSeparator)) + gbkToUtf8Lossy(k);
    ui_.show(msg(Msg::JobScannerSettingsUnusable, keys));
    return false;
  }
  const DotRowGrid grid = dotRowGrid(doc_.options, geometry_);
  const int heads = doc_.options.heads();
  for (int k = 0; k < heads; ++k) {
    const ScannerSetting& set = settings[static_cast<std::size_t>(k)];
    if (!set.enabled()) continue;
    const int code = findScannedCode(elements_, grid, k, set.code);
    if (code < 0) {
      ui_.show(msg(Msg::JobScannerNoCode, k + 1));
      for (auto& m : machines_) m.scanner.reset();
      return false;
    }
    auto sc = std::make_unique<Scanner>();
    sc->code = code;
    sc->gs1 = isGs1Symbology(elements_[static_cast<std::size_t>(code)]->barcodeSymbology);
    sc->lines = ScanLines(set.terminator);
    sc->matcher = std::make_unique<ScanMatcher>(k, set);
    sc->owner = std::make_unique<ComOwner>(loop_, [this, k](const ComMessage& m) { dispatch([&] { onScanner(k, m); }); });
    machineAt(k).scanner = std::move(sc);
  }
  return true;
}

bool PrintJob::openScanner(int k, std::string& why) {
  Scanner& sc = *machineAt(k).scanner;
  const ScannerSetting& set = sc.matcher->setting();
  sc.line.Close();
  int32_t n = 1;
  const PortMap* map = &map_;
  if (set.port.rfind("tcp:", 0) == 0) {
    // The scanner's own server: a line of its own, outside the port map.
    sc.map = PortMap();
    sc.map.setPattern("");
    sc.map.set(1, set.port);
    map = &sc.map;
  } else {
    n = std::stoi(set.port);
  }
  std::string note;
  if (openNumberedPort(sc.line, n, *map, why, note)) {
    // A TCP line has no speed to set.
    why = sc.line.IsTcpLine() ? std::string() : setLine(sc.line, n, set.speed);
    if (why.empty() && !note.empty()) status(msg(Msg::JobScannerSays, k + 1, gbkToUtf8Lossy(note)));
  }
  sc.line.SetOwner(sc.owner.get());
  each([&](auto& o) { o.scannerStateChanged(k, sc.line.IsOpen()); });
  return sc.line.IsOpen();
}

void PrintJob::closeScanners() {
  for (int k = 0; k < kMachines; ++k) {
    auto& sc = machineAt(k).scanner;
    if (!sc || !sc->line.IsOpen()) continue;
    sc->line.Close();
    each([&](auto& o) { o.scannerStateChanged(k, false); });
  }
}

void PrintJob::onScanner(int k, const ComMessage& m) {
  auto& sc = machineAt(k).scanner;
  if (!sc || !sc->line.IsOpen()) return;
  if (m.message == MSG_COM_RECEIVE) {
    char buf[4096];
    const uint32_t n = sc->line.Read(buf, sizeof buf, 20);
    std::vector<ScanResult> results;
    for (const std::string& line : sc->lines.append({buf, n})) sc->matcher->lineRead(line, results);
    onScans(results);
  } else if (m.message == MSG_COM_REMOVED) {
    sc->line.Close();
    each([&](auto& o) { o.scannerStateChanged(k, false); });
    if (idle_) return;
    status(msg(Msg::JobScannerSays, k + 1, msg(Msg::JobPortRemoved)));
    // Without its scanner the line would print codes nobody checks.
    if (!ending_ || plannedEnding_) ui_.show(msg(Msg::JobScannerDisconnected));
    beginEnding(JobEnd::PortRemoved, false);
  }
}

void PrintJob::onScans(std::vector<ScanResult>& results) {
  for (const ScanResult& r : results) {
    each([&](auto& o) { o.scanned(r); });
    if (r.outcome != ScanOutcome::Verified) {
      // A line that lets failures pass (no stop after failures in a row) keeps the latest ones.
      if (scanLog_.size() >= kScanLogLines) scanLog_.erase(scanLog_.begin(), scanLog_.begin() + kScanLogLines / 2);
      const Message failure = scanFailureMessage(r);
      scanLog_.push_back(utf8ToGbkLossy(failure.text()));
      status(failure);
    }
    // Failures of products printed before the stop change nothing more once the machines are stopped.
    if (!r.stops || idle_ || (ending_ && !plannedEnding_)) continue;
    const Message text = scanStopMessage(r);
    status(text);
    ui_.show(text, Msg::CaptionReminder, Severity::error);
    beginEnding(JobEnd::VerifyFailed, false);
  }
}

int32_t PrintJob::scansVerified() const {
  int32_t n = 0;
  for (const auto& m : machines_) n += m.scanner ? m.scanner->matcher->verified() : 0;
  return n;
}

int32_t PrintJob::scansMismatched() const {
  int32_t n = 0;
  for (const auto& m : machines_) n += m.scanner ? m.scanner->matcher->mismatched() : 0;
  return n;
}

int32_t PrintJob::scansNotRead() const {
  int32_t n = 0;
  for (const auto& m : machines_) n += m.scanner ? m.scanner->matcher->noReads() : 0;
  return n;
}

bool PrintJob::openMachine(int k, std::optional<Message>* why) {
  cnComm& c = machineAt(k).port;
  c.Close();
  const int32_t n = doc_.heads[static_cast<std::size_t>(k)].port;
  std::optional<Message> reason, note;
  if (openNumberedPort(c, n, map_, reason, note)) {
    reason = lineMessage(c, n);
    if (!reason && note) status(msg(Msg::JobMachineSays, k + 1, *note));
  }
  if (why) *why = reason;
  c.SetOwner(owner_.get());
  each([&](auto& o) { o.portStateChanged(k, c.IsOpen()); });
  return c.IsOpen();
}

void PrintJob::closeMachine(int k) {
  cnComm& c = machineAt(k).port;
  if (!c.IsOpen()) return;
  c.Close();
  each([&](auto& o) { o.portStateChanged(k, false); });
}

void PrintJob::closeAllMachines() {
  for (int k = 0; k < kMachines; ++k) closeMachine(k);
}

void PrintJob::closeInstruments() {
  for (auto& [port, c] : instruments_) c->Close();
  instruments_.clear();
}

bool PrintJob::instrumentOpen(int32_t port) const {
  auto it = instruments_.find(port);
  return it != instruments_.end() && it->second->IsOpen();
}

void PrintJob::startTimer(int k) {
  killTimer(k);
  machineAt(k).timer = loop_.startTimer(life_, kTick, [this, k] {
    dispatch([this, k] { onTick(k); });
  });
}

void PrintJob::killTimer(int k) {
  TimerId& t = machineAt(k).timer;
  if (t) loop_.killTimer(t);
  t = 0;
}

void PrintJob::killAllTimers() {
  for (int k = 0; k < kMachines; ++k) killTimer(k);
}

void PrintJob::abandon() {
  killAllTimers();
  waits_.clear();
}

void PrintJob::sendCommand(int k) {
  const CommandBuffer& b = machineAt(k).command;
  machineAt(k).port.Write(b.bytes.data(), b.length);
  each([&](auto& o) { o.frameSent(k, frameKindOf({b.bytes.data(), b.length}), {b.bytes.data(), b.length}); });
}

void PrintJob::sendStop(int k) {
  StopFrame(machineAt(k).command);
  sendCommand(k);
}

void PrintJob::stopMachine(int k) {
  const auto i = static_cast<std::size_t>(k);
  killTimer(k);
  machines_[i].asking = Ask::None;
  machines_[i].stopRequest = false;
  machines_[i].state = MachineState::Stopping;
  machines_[i].stopSent = true;
  sendStop(k);
}

void PrintJob::sendBand(int k, const std::shared_ptr<const QueuedPrint>& print, bool withStart) {
  const auto i = static_cast<std::size_t>(k);
  const std::vector<uint8_t>& frame = print->frames[i];
  // Until this band has left, the machine holds the one before it.
  machines_[i].heldBefore = machines_[i].sent;
  machines_[i].port.Write(frame.data(), static_cast<uint32_t>(frame.size()));
  machines_[i].bandEnd = machines_[i].port.Written();
  if (!withStart) {
    // How long the data of a print takes from the machine's request to its last byte on the wire.
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(lineClock_->now() - machines_[i].requestedAt);
    if (!machines_[i].port.IsTcpLine()) took += std::chrono::milliseconds(int64_t{10'000} * static_cast<int64_t>(frame.size()) / std::max(baud_, 300));
    dataTime_ = std::max(dataTime_, took);
  }
  machines_[i].stopRequest = false;
  machines_[i].asking = Ask::None;
  machines_[i].sent = print->number;
  machines_[i].last = print;
  each([&](auto& o) { o.frameSent(k, FrameKind::Data, frame); });
  if (withStart) {
    StartFrame(machines_[i].command, doc_.options);
    sendCommand(k);
    status(msg(Msg::JobWaitingForTriggerFirst));
  } else {
    status(msg(Msg::JobWaitingForTrigger));
  }
  // A print every machine has been sent leaves the queue; "Z" resends from the machine's own copy.
  while (!queue_.empty()) {
    const int32_t n = queue_.front()->number;
    bool everyone = true;
    for (int m = 0; m < machinesInJob_; ++m) everyone = everyone && machineAt(m).sent >= n;
    if (!everyone) break;
    queue_.pop_front();
  }
}

void PrintJob::post(Step step, int machine) {
  loop_.post(life_, [this, step, machine, generation = generation_] {
    if (generation == generation_) dispatch([this, step, machine] { runStep(step, machine); });
  });
}

void PrintJob::dispatch(const std::function<void()>& handler) {
  handler();
  resumeWaits();
}

void PrintJob::resumeWaits() {
  while (!waits_.empty()) {
    const Wait w = waits_.back();
    const auto k = static_cast<std::size_t>(w.machine);
    if (w.kind == Wait::StartHello) {
      if (machines_[k].state == MachineState::Hello && machines_[k].ticks < kStartTicks) return;
      waits_.pop_back();
      startMachine(w.machine + 1);
    } else {
      if (machines_[k].state == MachineState::Params) {
        if (machines_[k].ticks <= kStartTicks - 1) return;
        waits_.pop_back();  // given up: no closing status
        continue;
      }
      waits_.pop_back();
      status(msg(Msg::JobParamsDone));
    }
  }
}

// --- the print command and the copies ---

bool PrintJob::printCommand() {
  if (!limitPrintWidth(doc_.options, ui_)) return false;
  if (idle_) loadElements(doc_.printList);
  if (!openInstruments()) return false;
  each([](auto& o) { o.visibilityRequested(true); });
  return true;
}

void PrintJob::loadElements(const ElementList& list) {
  if (!idle_) return;
  elements_.clear();
  elements_.reserve(list.size());
  for (const auto& e : list) elements_.push_back(CText::clone(*e, renderer_));
  // New copies start from the document's rows: a position left by an earlier print is forgotten.
  preparer_.closeSource();
  each([](auto& o) { o.previewChanged(); });
}

bool PrintJob::openInstruments() {
  for (const auto& e : elements_) {
    if (!e->is(ElementKind::Measure)) continue;
    const int32_t n = e->measurePort;
    if (instrumentOpen(n)) continue;
    auto c = std::make_unique<cnComm>();
    std::optional<Message> why, note;
    if (openNumberedPort(*c, n, map_, why, note)) {
      why = lineMessage(*c, n);
      if (!why && note) status(msg(Msg::JobInstrumentSays, *note));
    }
    if (n >= PortMap::kFirstPort && n <= PortMap::kLastPort) c->SetOwner(owner_.get());
    if (!c->IsOpen()) {
      // Why, as for a machine's port: the operator must learn that another program holds it.
      status(msg(Msg::JobInstrumentSays, why ? *why : msg(Msg::PortNotOpenForThis)));
      const auto denied = noPermissionAdvice(c->LastOpenError());
      c->Close();
      ui_.show(denied ? *denied : msg(Msg::PortNotOpenForThis), Msg::CaptionReminder, Severity::error);
      each([](auto& o) { o.visibilityRequested(false); });
      return false;
    }
    instruments_[n] = std::move(c);
  }
  return true;
}

ColorBitmap PrintJob::previewImage() const {
  if (!idle_) return mq::previewImage(elements_, doc_.options, geometry_);
  // No job runs: the print the next start makes first. A next print that cannot be made shows the
  // copies as they stand.
  auto next = nextStartOf(elements_);
  return mq::previewImage(next ? next->first : elements_, doc_.options, geometry_);
}

std::optional<NextStart> PrintJob::nextStartOf(const ElementList& elements) const {
  if (!idle_) return std::nullopt;
  // Prepared on copies, so that nothing the job or the document counts on moves (dates from the
  // clock, counters as that print takes them, its row). Its messages wait for the print itself.
  NextStart next;
  next.start.reserve(elements.size());
  for (const auto& e : elements) next.start.push_back(CText::clone(*e, renderer_));
  SilentUi quiet;
  PrintPreparer preparer(renderer_, clock_, quiet);
  preparer.setWorkbooksAllowed(preparer_.workbooksAllowed());
  preparer.setFieldSource(preparer_.fieldSource());
  // Where the record goes on from (the store's values after the last print sent) and the codes
  // the pools would hand out next: what the next start sends, not what the document says.
  if (record_) {
    record_->previewStart(next.start);
    preparer.setCodeSource(record_->previewCodes());
  }
  next.first.reserve(next.start.size());
  for (const auto& e : next.start) next.first.push_back(CText::clone(*e, renderer_));
  if (!preparer.prepare(next.first).made()) return std::nullopt;
  return next;
}

// --- Start, Stop, ending ---

void PrintJob::start() {
  if (!idle_ || ending_) {
    each([](auto& o) { o.jobEnded(JobEnd::Refused); });
    return;
  }
  scanLog_.clear();  // the last run's failures go with its start
  clearStatusList();
  each([](auto& o) { o.visibilityRequested(false); });
  printCount_ = 0;
  setCount("");
  if (elements_.empty()) {
    ui_.show(msg(Msg::JobNothingToPrint), Msg::CaptionReminder, Severity::warning);
    each([](auto& o) { o.jobEnded(JobEnd::Refused); });
    return;
  }
  // Options that cannot give a correct frame are refused before any machine hears of them.
  std::string why;
  if (!printGeometry(doc_.options, geometry_, &why)) {
    ui_.error(why, reminder());
    each([](auto& o) { o.jobEnded(JobEnd::Refused); });
    return;
  }
  // A number its place in the parameter frame cannot carry would reach the machine wrapped.
  if (auto bad = checkMachineOptions(doc_.options, doc_.heads)) {
    ui_.error(*bad, reminder());
    each([](auto& o) { o.jobEnded(JobEnd::Refused); });
    return;
  }
  // A barcode the library refuses would print no bars, or old ones: the label does not start.
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    if (!elements_[i]->is(ElementKind::Barcode)) continue;
    if (const auto refused = renderer_.barcodeRefusal(*elements_[i])) {
      ui_.show(barcodeRefusal(i, *refused), Msg::CaptionReminder, Severity::error);
      each([](auto& o) { o.jobEnded(JobEnd::Refused); });
      return;
    }
  }
  // A scanner on a head whose band holds no code could never verify anything.
  if (!setUpScanners()) {
    each([](auto& o) { o.jobEnded(JobEnd::Refused); });
    return;
  }
  // The record may take the copies on to where the document's last run left them.
  if (record_ && !record_->runStarting(elements_, why)) {
    // (A record that asks the operator itself gives no text.)
    if (!why.empty()) ui_.error(why, reminder());
    each([](auto& o) { o.jobEnded(JobEnd::Refused); });
    return;
  }
  each([](auto& o) { o.previewChanged(); });
  setIdle(false);
  machinesInJob_ = std::clamp(doc_.options.headCount, 1, kMachines);
  for (auto& m : machines_) {
    m.state = MachineState::Idle;
    m.ticks = 0;
    m.stopRequest = false;
    m.counted = 0;
    m.made = 0;
    m.repeatsInRow = 0;
    m.repeated = 0;
    m.bandEnd = 0;
    m.heldBefore = 0;
    m.asking = Ask::None;
    m.sent = 0;
    m.last = nullptr;
    m.stopAnswered = false;
    m.stopSent = false;
    m.openFailure.clear();
    m.openFailureMessage.reset();
  }
  dataTime_ = {};
  queue_.clear();
  prepared_ = 0;
  confirmed_ = 0;
  withdrawn_ = 0;
  lastPrint_ = INT32_MAX;
  printed_.reset();
  abandon();
  ++generation_;  // steps posted by an earlier run are dropped
  each([](auto& o) { o.jobStarted(); });
  // Every port first: a line that cannot be had is named before any machine hears of the run, and
  // so is every other one that cannot.
  bool allOpen = true;
  for (int k = 0; k < machinesInJob_; ++k) {
    const auto i = static_cast<std::size_t>(k);
    allOpen = openMachine(k, &machines_[i].openFailureMessage) && allOpen;
    machines_[i].openFailure = machines_[i].openFailureMessage ? utf8ToGbkLossy(machines_[i].openFailureMessage->text()) : std::string();
  }
  for (int k = 0; k < machinesInJob_; ++k)
    if (machineAt(k).scanner) allOpen = openScanner(k, machineAt(k).scanFailure) && allOpen;
  if (!allOpen) {
    portsNotOpened();
    return;
  }
  startMachine(0);
}

void PrintJob::portsNotOpened() {
  // Which machine and why, before the texts the operator knows: a line on a device server can
  // fail for reasons a local port never has (refused, no answer, held by another program), and
  // a line speed the terminal cannot be set to is named before any frame goes out. A user
  // outside the serial devices' group is told what to change, not only that it failed.
  std::optional<Message> denied;
  for (int k = 0; k < machinesInJob_; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (portOpen(k) || !machines_[i].openFailureMessage) continue;
    const int32_t n = doc_.heads[i].port;
    if (!denied && n >= PortMap::kFirstPort && n <= PortMap::kLastPort)
      denied = noPermissionAdvice(machines_[i].port.LastOpenError());
    status(msg(Msg::JobMachineSays, k + 1, *machines_[i].openFailureMessage));
  }
  for (int k = 0; k < machinesInJob_; ++k)
    if (!machineAt(k).scanFailure.empty())
      status(msg(Msg::JobScannerSays, k + 1, gbkToUtf8Lossy(machineAt(k).scanFailure)));
  closeScanners();
  // A machine never greeted is not told to stop; those greeted before do not go on printing alone.
  for (int k = 0; k < kMachines; ++k)
    if (machineAt(k).state == MachineState::Idle) closeMachine(k);
  status(msg(Msg::JobPortsNotOpened));
  ui_.show(denied ? *denied : msg(Msg::PortNotOpenForThis), Msg::CaptionReminder, Severity::error);
  each([](auto& o) { o.visibilityRequested(false); });
  beginEnding(JobEnd::PortNotOpened, false);
}

void PrintJob::startMachine(int k) {
  if (k >= machinesInJob_ || ending_) return;
  std::optional<Message> why;
  if (!portOpen(k) && !openMachine(k, &why)) {
    machineAt(k).openFailureMessage = why;
    machineAt(k).openFailure = why ? utf8ToGbkLossy(why->text()) : std::string();
    portsNotOpened();
    return;
  }
  const auto i = static_cast<std::size_t>(k);
  machines_[i].stopRequest = false;
  HelloFrame(machines_[i].command);
  sendCommand(k);
  machines_[i].state = MachineState::Hello;
  machines_[i].ticks = 0;
  startTimer(k);
  status(msg(Msg::JobInitialising));
  waits_.push_back({Wait::StartHello, k});
}

void PrintJob::stop() {
  for (int k = 0; k < kMachines; ++k)
    if (portOpen(k)) machineAt(k).stopRequest = true;
  if (!idle_ && !ending_) {
    clearStatusList();
    status(msg(Msg::JobStopped));
    beginEnding(JobEnd::Stopped, false);
  } else if (ending_ && plannedEnding_) {
    // Stop while a planned ending waits for machines still printing: they stop now.
    beginEnding(endingHow_, false);
  } else if (ending_) {
    // Stop again while the machines were told to stop: the job does not wait for them any longer.
    completeEnding();
  } else if (idle_) {
    preparer_.closeSource();
    closeInstruments();
    closeAllMachines();
    closeScanners();
  }
  each([](auto& o) { o.visibilityRequested(false); });
}

void PrintJob::finish(std::chrono::milliseconds timeout) {
  setStopWait(timeout);
  if (!idle_) beginEnding(JobEnd::Completed, true);
}

void PrintJob::beginEnding(JobEnd how, bool planned) {
  if (ending_) {
    // A fault while a planned ending runs stops the machines still printing at once; the reason
    // first given stays the job's.
    if (!planned && plannedEnding_) {
      plannedEnding_ = false;
      for (int k = 0; k < machinesInJob_; ++k)
        if (portOpen(k) && machineAt(k).state != MachineState::Stopping) stopMachine(k);
    }
    checkEnding();
    return;
  }
  ending_ = true;
  plannedEnding_ = planned;
  endingHow_ = how;
  abandon();  // no retry opens a line again, no further machine is greeted
  // A print whose record has not answered yet is not made: no machine is sent it.
  if (recording_) settleRecording(false, {});
  lastPrint_ = prepared_;
  each([&](auto& o) { o.jobEnding(how); });
  for (int k = 0; k < machinesInJob_; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!portOpen(k)) continue;
    if (machines_[i].state == MachineState::Idle) {  // never greeted: nothing to stop
      closeMachine(k);
      continue;
    }
    // In a planned ending a machine that prints, or waits for its first band, is sent the bands it
    // still lacks and "$S0!" when it asks past the last print.
    const bool finishesItsPrints =
        planned && (machines_[i].state == MachineState::Printing || machines_[i].state == MachineState::Starting);
    if (!finishesItsPrints) stopMachine(k);
  }
  serveWaiting();
  endTimer_ = loop_.startTimer(life_, stopWait_, [this] { dispatch([this] { completeEnding(); }); });
  checkEnding();
}

void PrintJob::checkEnding() {
  if (!ending_) return;
  for (int k = 0; k < machinesInJob_; ++k) {
    const MachineState s = machineAt(k).state;
    if (portOpen(k) && (s == MachineState::Stopping || s == MachineState::Printing || s == MachineState::Starting))
      return;
  }
  completeEnding();
}

void PrintJob::completeEnding() {
  if (!ending_) return;
  ending_ = false;
  plannedEnding_ = false;
  if (endTimer_) loop_.killTimer(endTimer_);
  endTimer_ = 0;
  abandon();
  // What the machines confirmed before they stopped is settled before the job says it ended.
  countConfirmed();
  withdrawUnprinted();
  for (auto& m : machines_) m.asking = Ask::None;
  queue_.clear();
  for (auto& m : machines_) m.last = nullptr;
  preparer_.closeSource();
  closeInstruments();
  closeAllMachines();
  closeScanners();
  setIdle(true);
  const JobEnd how = endingHow_;
  each([how](auto& o) { o.jobEnded(how); });
}

void PrintJob::shutdown(std::function<void()> done) {
  auto finishUp = [this, done] {
    if (shutdownTimer_) loop_.killTimer(shutdownTimer_);
    shutdownTimer_ = 0;
    for (int k = 0; k < kMachines; ++k)
      if (portOpen(k)) sendStop(k);
    closeAllMachines();
    closeInstruments();
    closeScanners();
    abandon();
    if (done) done();
  };
  auto waiting = [this] {
    if (!doc_.options.autoUpdate) return false;
    for (int k = 0; k < kMachines; ++k)
      if (portOpen(k) && !machineAt(k).stopRequest) return true;
    return false;
  };
  if (!waiting()) {
    finishUp();
    return;
  }
  // One bounded wait for all machines together: 200 checks, 100 ms apart.
  auto checks = std::make_shared<int>(0);
  shutdownTimer_ = loop_.startTimer(life_, kTick, [checks, waiting, finishUp] {
    if (++*checks >= kShutdownChecks || !waiting()) finishUp();
  });
}

// --- what arrives ---

void PrintJob::onComMessage(const ComMessage& m) {
  dispatch([&] {
    if (m.message == MSG_COM_RECEIVE) {
      for (int k = 0; k < kMachines; ++k)
        if (portOpen(k) && machineAt(k).port.GetPort() == m.wParam) {
          onReply(k);
          return;
        }
      if (instrumentOpen(m.wParam)) onInstrument(m.wParam);
    } else if (m.message == MSG_COM_REMOVED) {
      onRemoved(m.wParam);
    }
  });
}

void PrintJob::onReply(int k) {
  const auto i = static_cast<std::size_t>(k);
  char buf[1024];
  const uint32_t n = machines_[i].port.Read(buf, 1023, 20);
  const std::string_view reply(buf, n);
  each([&](auto& o) { o.replyLogged(k, reply); });
  if (machines_[i].state == MachineState::Stopping) {
    // A machine told to stop may still report products it printed before it read "$S0!": they
    // were made, and count.
    for (std::size_t at = 0; at < reply.size(); ++at)
      if (reply[at] == 'X') {
        printMade(k, machines_[i].port.SentWhenArrived(static_cast<uint32_t>(at)));
        runStep(Step::Count, k);
      }
  }
  switch (scanReply(machines_[i].state, reply)) {
    case ReplyMeaning::Hello:
      killTimer(k);
      machines_[i].state = MachineState::Params;
      post(Step::Params, k);
      break;
    case ReplyMeaning::ParamsAccepted:
      killTimer(k);
      machines_[i].state = MachineState::Starting;
      post(Step::First, k);
      break;
    case ReplyMeaning::StartAcknowledged: machines_[i].state = MachineState::Printing; break;
    case ReplyMeaning::PrintMade:
      // Which print the "X" confirms is decided now, by when it arrived against when the frames
      // left: a posted step would see the next frame gone already.
      printMade(k, machines_[i].port.SentWhenArrived(static_cast<uint32_t>(reply.find('X'))));
      post(Step::Count, k);
      // A machine that prints and asks for data again at once may send both letters in one read;
      // its request must not be lost, or it would stand waiting for data that never comes.
      switch (scanAfterPrint(reply)) {
        case ReplyMeaning::NextData: nextRequested(k); break;
        case ReplyMeaning::Resend: resendAsked(k); break;
        default: break;
      }
      break;
    case ReplyMeaning::NextData: nextRequested(k); break;
    case ReplyMeaning::Resend: resendAsked(k); break;
    case ReplyMeaning::Stopped:
      killTimer(k);
      machines_[i].state = MachineState::Hello;
      machines_[i].stopAnswered = true;
      checkEnding();
      break;
    case ReplyMeaning::Nothing: break;  // only logged
  }
}

void PrintJob::nextRequested(int k) {
  const auto i = static_cast<std::size_t>(k);
  if (machines_[i].stopRequest) {
    stopMachine(k);
    checkEnding();
    return;
  }
  // Noted at once: an ending that comes before the posted step still knows the machine asks.
  machines_[i].asking = Ask::Next;
  machines_[i].requestedAt = lineClock_->now();
  post(Step::Next, k);
}

void PrintJob::resendAsked(int k) {
  // The machine threw the band away: until it is sent again the machine holds the one before.
  machineAt(k).bandEnd = UINT64_MAX;
  post(Step::Resend, k);
}

bool PrintJob::serve(int k) {
  const auto i = static_cast<std::size_t>(k);
  const Ask ask = machines_[i].asking;
  if (ask == Ask::None || idle_ || !portOpen(k)) return false;
  const int32_t want = machines_[i].sent + 1;
  if (want > lastPrint_) {
    // Past the last print of the run: this machine is done.
    stopMachine(k);
    checkEnding();
    return true;
  }
  std::shared_ptr<const QueuedPrint> print;
  for (const auto& q : queue_)
    if (q->number == want) print = q;
  if (!print) {
    // Only the first machine's request makes a new print, and not while a machine lags a queue behind.
    // While the record writes the next print, it is not prepared again: it goes out on the answer.
    if (k != 0 || ending_ || recording_ || static_cast<int32_t>(queue_.size()) >= machinesInJob_) return false;
    if (prepared_ >= printLimit_) {
      beginEnding(JobEnd::Completed, true);
      return true;
    }
    print = preparePrint();
    if (!print) return true;
  }
  sendBand(k, print, ask == Ask::First);
  return true;
}

void PrintJob::serveWaiting() {
  for (bool progress = true; progress;) {
    progress = false;
    for (int m = 0; m < machinesInJob_; ++m)
      if (machineAt(m).asking != Ask::None && serve(m)) progress = true;
  }
}

void PrintJob::onInstrument(int32_t port) {
  char buf[125];
  const uint32_t n = instruments_[port]->Read(buf, 124, 20);
  std::string reading(buf, n);
  bool changed = false;
  for (auto& e : elements_) {
    if (!e->is(ElementKind::Measure) || e->measurePort != port) continue;
    // The instrument's value fills the element's digit places; a shorter reading is not taken.
    const auto places = static_cast<std::size_t>(std::max(e->frameWidth, 0));
    std::string v = reading.substr(0, places);
    while (!v.empty() && isBlank(v.back())) v.pop_back();
    if (v.size() < places) continue;
    e->measureText = v;
    // Laid out at once as the next print lays it out, so the preview shows the value as it comes.
    e->fillMeasureText();
    renderer_.renderText(*e, e->rect.left, e->rect.top);
    e->applyStoredStretch();
    changed = true;
    each([&](auto& o) { o.measured(port, v); });
  }
  if (changed) each([](auto& o) { o.previewChanged(); });
}

void PrintJob::onRemoved(int32_t port) {
  for (int k = 0; k < kMachines; ++k) {
    if (doc_.heads[static_cast<std::size_t>(k)].port != port) continue;
    closeMachine(k);
    killTimer(k);
    status(msg(Msg::JobPortRemoved));
    ui_.show(msg(Msg::JobDisconnected), Msg::CaptionReminder, Severity::error);
    // The other machines stop as well: without this line the run cannot go on as planned.
    if (!idle_) beginEnding(JobEnd::PortRemoved, false);
    return;
  }
}

void PrintJob::onTick(int k) {
  const auto i = static_cast<std::size_t>(k);
  if (machines_[i].ticks <= kRetryTicks) {
    ++machines_[i].ticks;
    if (openMachine(k)) sendCommand(k);
    return;
  }
  killTimer(k);
  status(msg(Msg::JobCommunicationLost), msg(Msg::JobCommunicationLostLine));
  // Every line is given up: no timer may open one again, no further machine is greeted; the
  // machines that still listen are stopped.
  beginEnding(JobEnd::CommunicationLost, false);
}

// --- the posted steps ---

void PrintJob::runStep(Step step, int k) {
  if (idle_ && step != Step::Count) return;
  switch (step) {
    case Step::Params:
      if (!ending_) onParams(k);
      break;
    case Step::First: onFirst(k); break;
    case Step::Next: onNext(k); break;
    case Step::Count:
      ++machineAt(k).counted;
      countConfirmed();
      // Every machine prints its band of the same product: the count is the products printed, so
      // machine 0's "X" counts them and the others' are only noted.
      if (k == 0) {
        // A product reported while the job stops (or after) is counted, but the texts of the
        // ending ("喷印停止", why it stopped) stay where the operator reads them.
        if (!ending_ && !idle_) clearStatusList();
        setCount(utf8ToGbkLossy(say(Msg::JobPrintCount, printCount_)));
        each([&](auto& o) { o.printCounted(k, printCount_); });
        ++printCount_;
      } else {
        each([&](auto& o) { o.printCounted(k, machineAt(k).counted); });
      }
      break;
    case Step::Resend:
      // The band this machine was last sent, never a newer one.
      if (machineAt(k).last && machineAt(k).state == MachineState::Printing) {
        const auto& frame = machineAt(k).last->frames[static_cast<std::size_t>(k)];
        machineAt(k).port.Write(frame.data(), static_cast<uint32_t>(frame.size()));
        machineAt(k).bandEnd = machineAt(k).port.Written();
        each([&](auto& o) { o.frameSent(k, FrameKind::Data, frame); });
        status(msg(Msg::JobWaitingForTrigger));
      }
      break;
  }
}

void PrintJob::onParams(int k) {
  const auto i = static_cast<std::size_t>(k);
  status(msg(Msg::JobParamsStart));
  each([&](auto& o) { o.titleChanged(utf8ToGbkLossy(say(doc_.options.encoder ? Msg::JobTitleSynchronised : Msg::JobTitle))); });
  ParamFrame(machines_[i].command, doc_.options, doc_.heads, k, ColumnCount(doc_.options, geometry_));
  sendCommand(k);
  machines_[i].stopRequest = false;
  machines_[i].ticks = 0;
  startTimer(k);
  waits_.push_back({Wait::Params, k});
}


PrepareResult PrintJob::prepareOne() {
  std::string why;
  // A label printed at another scale than it was made at lands elsewhere on the dots: captions
  // run into codes, elements leave the band. It is refused with the scale it needs.
  if (const double made = doc_.madeAtPpi(); made > 0 && std::lround(made) != std::lround(geometry_.dpiY)) {
    ui_.error(resolutionRefusal(made, geometry_.dpiY), reminder());
    PrepareResult r;
    r.end = PrintEnd::Unprintable;
    r.reason = gbkToUtf8Lossy(resolutionRefusal(made, geometry_.dpiY));
    return r;
  }
  auto geometry = printGeometry(doc_.options, geometry_, &why);
  if (!geometry) {
    ui_.error(why, reminder());
    PrepareResult r;
    r.end = PrintEnd::Unprintable;
    return r;
  }
  // Symbols whose modules are whole dots are drawn for the rows this print has.
  renderer_.setDotRows(dotRowGrid(doc_.options, geometry_));
  preparer_.setLabelArea(labelArea(doc_.options, geometry_));
  const PrepareResult r = preparer_.prepare(elements_);
  if (r.hideWindow) each([](auto& o) { o.visibilityRequested(false); });
  if (!r.made()) return r;
  if (record_ && !idle_) {
    // The record is written off this loop; the print is composed and sent when it answers, or the
    // line is stopped when the answer does not come in time.
    const int32_t number = prepared_ + 1;
    const uint64_t ticket = ++recordTicket_;
    recording_ = Recording{number, ticket, *geometry};
    const auto deadline = record_->deadline();
    recordTimer_ = loop_.startTimer(life_, deadline, [this, ticket, number, deadline] {
      dispatch([&] {
        // The store's record keeps this reason as it always read.
        recordAnswered(ticket, false,
                       "the job store did not record print " + std::to_string(number) + " within " +
                           std::to_string(deadline.count()) + " ms");
      });
    });
    EventLoop& loop = loop_;
    // The answer may come from any thread: the guard is taken here, on the loop.
    auto answered = life_.guard([this, ticket](bool recorded, const std::string& why) {
      dispatch([&] { recordAnswered(ticket, recorded, why); });
    });
    record_->printGoing(number, elements_, [&loop, answered](bool recorded, const std::string& why) {
      loop.post([answered, recorded, why]() mutable { answered(recorded, why); });
    });
    return r;
  }
  composePrint(*geometry);
  return r;
}

void PrintJob::composePrint(const PrintGeometry& geometry) {
  composer_.compose(elements_, doc_.options, geometry_, geometry, dots_, &preparer_.leftOut());
  printed_ = geometry;
  ++prepared_;
  for (auto& m : machines_)
    if (const auto& sc = m.scanner) {
      std::string data = elements_[static_cast<std::size_t>(sc->code)]->text.str();
      while (!data.empty() && isBlank(data.back())) data.pop_back();
      sc->matcher->expect(prepared_, std::move(data), sc->gs1);
    }
  each([&](auto& o) { o.printPrepared(prepared_, elements_); });
  each([](auto& o) { o.previewChanged(); });
}

void PrintJob::settleRecording(bool sent, const std::string& why) {
  if (recordTimer_) loop_.killTimer(recordTimer_);
  recordTimer_ = 0;
  const int32_t number = recording_->number;
  recording_.reset();
  if (record_) record_->printSettled(number, sent, why);
}

void PrintJob::recordAnswered(uint64_t ticket, bool recorded, const std::string& why) {
  // An answer for a print already settled (too late, or the run ended first) changes nothing.
  if (!recording_ || recording_->ticket != ticket) return;
  if (!recorded || idle_ || ending_) {
    settleRecording(false, recorded ? std::string() : why);
    // No print, and every machine stops now, before a product passes without new data.
    if (!idle_ && !ending_) beginEnding(JobEnd::RecordFailed, false);
    return;
  }
  const PrintGeometry geometry = recording_->geometry;
  settleRecording(true, {});
  composePrint(geometry);
  queuePrint();
  serveWaiting();
}

void PrintJob::printMade(int k, uint64_t leftBefore) {
  const auto i = static_cast<std::size_t>(k);
  // The machine prints the data it holds: the last band it was sent once that had left, the one
  // before while it had not.
  const int32_t held = leftBefore >= machines_[i].bandEnd ? machines_[i].sent : machines_[i].heldBefore;
  // The product goes on to the head's scanner, which checks it against the print it was meant to
  // carry: a print it held again is old data where the next was due.
  auto scanned = [&](int32_t meant) {
    if (!machines_[i].scanner) return;
    std::vector<ScanResult> results;
    machines_[i].scanner->matcher->productMade(meant, results);
    onScans(results);
  };
  if (held > machines_[i].made) {
    machines_[i].made = held;
    machines_[i].repeatsInRow = 0;
    scanned(held);
    return;
  }
  if (held <= 0) return;
  // It printed that data again: no new data since its last "X", or the new data came too late.
  const int32_t due = machines_[i].sent > held ? machines_[i].sent : held + 1;
  scanned(due);
  ++machines_[i].repeatsInRow;
  ++machines_[i].repeated;
  each([&](auto& o) { o.printRepeated(k, held, due); });
  status(msg(Msg::JobRepeated, k + 1, held, due));
  if (machines_[i].repeatsInRow < 2 || ending_) return;
  // Twice in a row: the products come faster than their data, and every one would carry old values.
  Message advice = msg(Msg::JobLineTooFastSlow);
  if (dataTime_.count() > 0) {
    const int64_t perMinute = 60'000 * 4 / (dataTime_.count() * 5);  // a fifth to spare
    advice = msg(Msg::JobLineTooFastSpeed, dataTime_.count(), std::max<int64_t>(perMinute, 1));
  }
  const Message text = msg(Msg::JobLineTooFast, k + 1, advice);
  status(text);
  ui_.show(text, Msg::CaptionReminder, Severity::error);
  beginEnding(JobEnd::LineTooFast, false);
}

void PrintJob::withdrawUnprinted() {
  // A print is withdrawn when no machine made it and every machine that was sent it answered its
  // stop: the data a machine held when it answered "S" was not printed. The prints so found are
  // the last ones of the run.
  auto withdrawn = [this](int32_t n) {
    for (int m = 0; m < machinesInJob_; ++m) {
      const auto i = static_cast<std::size_t>(m);
      if (machines_[i].made >= n || (machines_[i].sent >= n && !machines_[i].stopAnswered)) return false;
    }
    return true;
  };
  int32_t first = prepared_ + 1;
  while (first - 1 > confirmed_ && withdrawn(first - 1)) --first;
  withdrawn_ = prepared_ + 1 - first;
  if (withdrawn_ > 0) {
    const int32_t last = prepared_;
    each([&](auto& o) { o.printsWithdrawn(first, last); });
  }
}

void PrintJob::countConfirmed() {
  int32_t made = INT32_MAX;
  for (int m = 0; m < machinesInJob_; ++m) made = std::min(made, machineAt(m).made);
  made = std::min(made, prepared_);
  while (confirmed_ < made) {
    ++confirmed_;
    const int32_t n = confirmed_;
    each([n](auto& o) { o.printConfirmed(n); });
  }
}

std::shared_ptr<const PrintJob::QueuedPrint> PrintJob::preparePrint() {
  const PrepareResult r = prepareOne();
  if (!r.made()) {
    const CText* e = r.element >= 0 && static_cast<std::size_t>(r.element) < elements_.size()
                         ? elements_[static_cast<std::size_t>(r.element)].get()
                         : nullptr;
    if (r.end == PrintEnd::PoolExhausted) {
      // A pool that runs dry is no finished job: the line lacks codes.
      status(msg(Msg::JobPoolEmpty, gbkToUtf8Lossy(e ? poolOf(*e) : std::string())));
      beginEnding(JobEnd::PoolExhausted, true);
    } else if (r.end == PrintEnd::DataExhausted && prepared_ == 0 && e && e->is(ElementKind::External)) {
      // A start at the end of the workbook's data says where the data ended.
      const Message why = msg(Msg::JobSheetEnded, std::max(0, e->nextRow() - 1));
      status(why);
      ui_.show(why, Msg::CaptionReminder, Severity::warning);
      beginEnding(JobEnd::Finished, true);
    } else if (r.finishes()) {
      status(msg(Msg::JobFinished));
      beginEnding(JobEnd::Finished, true);
    } else if (r.end == PrintEnd::BarcodeRefused) {
      // The barcode cannot hold the next print's data: no print, and every machine stops now.
      beginEnding(JobEnd::BarcodeRefused, false);
    } else if (r.end == PrintEnd::CodeDoesNotFit) {
      beginEnding(JobEnd::CodeRefused, false);
    } else {
      // The workbook cannot be read, or the print cannot be recorded: no print, and every machine
      // stops now. What the store said (a code it could not hand out) reaches the operator.
      if (r.end == PrintEnd::RecordFailed && !r.reason.empty())
        status(msg(Msg::JobStoreFailed, reasonIn(r.reason)));
      beginEnding(r.end == PrintEnd::RecordFailed ? JobEnd::RecordFailed : JobEnd::WorkbookUnreadable, false);
    }
    return nullptr;
  }
  if (recording_) return nullptr;
  return queuePrint();
}

std::shared_ptr<const PrintJob::QueuedPrint> PrintJob::queuePrint() {
  auto print = std::make_shared<QueuedPrint>();
  print->number = prepared_;
  print->frames.reserve(static_cast<std::size_t>(machinesInJob_));
  for (int m = 0; m < machinesInJob_; ++m)
    print->frames.push_back(DataFrame(dots_, doc_.options, doc_.heads, *printed_, m));
  if (print->number == 1) printCount_ = 1;
  if (doc_.options.autoUpdate) {
    clearStatusList();
    setCount(utf8ToGbkLossy(say(Msg::JobPrintCount, printCount_)));
  }
  queue_.push_back(print);
  return print;
}

void PrintJob::onFirst(int k) {
  status(msg(Msg::JobParsing));
  machineAt(k).asking = Ask::First;
  serveWaiting();
}

void PrintJob::onNext(int k) {
  status(msg(Msg::JobParsing));
  serveWaiting();
}

}  // namespace mq
