#include "fontlib/FontDownload.h"

#include <algorithm>
#include <cerrno>

#include "platform/Gbk.h"
#include "platform/Message.h"
#include "platform/Ui.h"

namespace mq {
namespace {

constexpr int kMachines = 8;
constexpr uint32_t kReadChunk = 1023;

std::string caption() { return sayGbk(Msg::CaptionReminder); }

}  // namespace

std::chrono::milliseconds FontDownload::defaultPause(LibraryKind kind) {
  return std::chrono::milliseconds(kind == LibraryKind::Chinese ? 1500 : 1000);
}

std::string FontDownload::frameHead(LibraryKind kind) { return kind == LibraryKind::Chinese ? "$TC " : "$TE "; }

std::string FontDownload::acknowledgement(LibraryKind kind) {
  return kind == LibraryKind::Chinese ? "$TC !" : "$TE !";
}

std::string FontDownload::frame(const GlyphLibrary& lib, int record) {
  auto bytes = lib.record(record);
  std::string f = frameHead(lib.layout().kind);
  f.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  f += '!';
  return f;
}

std::chrono::milliseconds FontDownload::ackWait(LibraryKind kind, const DownloadSettings& settings) {
  const int64_t frameBytes = static_cast<int64_t>(layoutOf(kind).recordBytes) + 5;
  const int64_t baud = std::max<int32_t>(settings.baudRate, 1);
  return std::chrono::milliseconds((frameBytes * 10 * 1000 + baud - 1) / baud) + settings.ackTimeout;
}

FontDownload::FontDownload(EventLoop& loop, Ui& ui, FontTaskObserver& observer, const PortMap& map)
    : loop_(loop), ui_(ui), observer_(observer), map_(map), owner_(loop, [this](const ComMessage& m) { onCom(m); }) {
  for (int k = 0; k < kMachines; ++k) ports_.push_back(std::make_unique<cnComm>());
}

FontDownload::~FontDownload() {
  life_.end();
  killTimers();
  closePorts();
}

bool FontDownload::start(const FontLibraries& libs, CharType type, const std::vector<int32_t>& machinePorts,
                         bool printJobIdle, const DownloadSettings& settings) {
  if (running()) return false;
  FontTaskResult refused;
  refused.outcome = FontTaskResult::Outcome::Refused;
  if (!printJobIdle) {
    refused.message = sayGbk(Msg::FontMachinePrinting);
    ui_.warning(refused.message, caption());
    observer_.finished(refused);
    return false;
  }
  machines_ = std::min<int>(static_cast<int>(machinePorts.size()), kMachines);
  // Every port opens before the first byte goes to any machine.
  for (int k = 0; k < machines_; ++k) {
    cnComm& port = *ports_[static_cast<std::size_t>(k)];
    port.Close();
    const int32_t n = machinePorts[static_cast<std::size_t>(k)];
    std::string why, note;
    int openError = 0;
    if (n >= PortMap::kFirstPort && n <= PortMap::kLastPort) port.SetOwner(&owner_);
    if (!openNumberedPort(port, n, map_, why, note)) {
      if (n >= PortMap::kFirstPort && n <= PortMap::kLastPort) openError = port.LastOpenError();
    } else if (!port.SetupPort() || !port.SetState(settings.baudRate, 8, NOPARITY, ONESTOPBIT)) {
      why = sayGbk(Msg::FontPortSetupFailed, {std::to_string(n)});
    } else if (!note.empty()) {
      observer_.status(sayGbk(Msg::JobMachineSays, {std::to_string(k + 1), note}));
    }
    if (!why.empty()) {
      closePorts();
      observer_.status(sayGbk(Msg::JobMachineSays, {std::to_string(k + 1), why}));
      // A user outside the serial devices' group is told what to change; a port that is not
      // there is named as such, not as one in use.
      const std::string denied = noPermissionMessage(openError);
      const bool inUse = n < PortMap::kFirstPort || n > PortMap::kLastPort || openError == EBUSY;
      refused.message = !denied.empty() ? denied : inUse ? sayGbk(Msg::FontPortBusy) : why;
      refused.machine = k;
      ui_.warning(refused.message, caption());
      observer_.finished(refused);
      return false;
    }
  }

  kind_ = libraryOf(type);
  const GlyphLibrary& lib = libs.of(kind_);
  recordBytes_ = lib.layout().recordBytes;
  records_ = lib.layout().usedRecords;
  library_.assign(lib.bytes().begin(), lib.bytes().begin() + static_cast<std::ptrdiff_t>(recordBytes_ * records_));
  settings_ = settings;
  pause_ = settings.pause.count() < 0 ? defaultPause(kind_) : settings.pause;
  cancel_ = false;
  machine_ = 0;
  if (machines_ == 0) {
    observer_.finished(FontTaskResult{});
    return true;
  }
  beginMachine();
  return true;
}

void FontDownload::cancel() {
  if (running()) cancel_ = true;
}

std::string FontDownload::machineText(Msg id, std::vector<std::string> more) const {
  more.insert(more.begin(), std::to_string(machine_ + 1));
  return sayGbk(id, more);
}

void FontDownload::beginMachine() {
  const bool chinese = kind_ == LibraryKind::Chinese;
  observer_.status(machineText(chinese ? Msg::FontUpdatingChinese : Msg::FontUpdatingEnglish));
  record_ = 0;
  sends_ = 0;
  sendRecord();
}

void FontDownload::sendRecord() {
  cnComm& port = *ports_[static_cast<std::size_t>(machine_)];
  // Whatever is queued now was sent before this record, so it cannot acknowledge it.
  char scratch[kReadChunk];
  while (port.Read(scratch, sizeof scratch, 0) > 0) {
  }
  replies_.clear();
  const std::string head = frameHead(kind_);
  const uint8_t* record = library_.data() + static_cast<std::size_t>(record_) * recordBytes_;
  port.Write(head.data(), static_cast<uint32_t>(head.size()));
  port.Write(record, static_cast<uint32_t>(recordBytes_));
  port.Write("!", 1);
  ++sends_;
  state_ = State::Pausing;
  if (pause_.count() <= 0) {
    // Through the loop, so that a fast machine's records do not nest one call in the other.
    loop_.post(life_, [this] {
      if (state_ == State::Pausing) pauseOver();
    });
    return;
  }
  pauseTimer_ = loop_.startTimer(pause_, [this] {
    loop_.killTimer(pauseTimer_);
    pauseTimer_ = 0;
    pauseOver();
  });
}

void FontDownload::pauseOver() {
  state_ = State::AwaitingAck;
  ackTimer_ = loop_.startTimer(ackWait(kind_, settings_), [this] {
    loop_.killTimer(ackTimer_);
    ackTimer_ = 0;
    ackTimedOut();
  });
  // Replies that came during the pause are queued; later ones are announced.
  readReplies();
}

void FontDownload::onCom(const ComMessage& m) {
  if (!running() || m.wParam != ports_[static_cast<std::size_t>(machine_)]->GetPort()) return;
  if (m.message == MSG_COM_REMOVED) {
    // An unplugged adapter or a dropped line answers nothing more: no need to wait it out.
    FontTaskResult r;
    r.outcome = FontTaskResult::Outcome::Failed;
    r.machine = machine_;
    r.record = record_;
    r.message = machineText(Msg::FontPortDisconnected);
    observer_.status(r.message);
    stop(std::move(r), true);
    return;
  }
  if (m.message == MSG_COM_RECEIVE && state_ == State::AwaitingAck) readReplies();
}

void FontDownload::readReplies() {
  cnComm& port = *ports_[static_cast<std::size_t>(machine_)];
  const std::string ack = acknowledgement(kind_);
  char buf[kReadChunk];
  while (state_ == State::AwaitingAck) {
    uint32_t n = port.Read(buf, sizeof buf, 20);
    if (n == 0) return;
    replies_.append(buf, n);
    // The acknowledgement may come split over several reads.
    if (replies_.find(ack) != std::string::npos) {
      acknowledged();
      return;
    }
    if (replies_.size() >= ack.size()) replies_.erase(0, replies_.size() - (ack.size() - 1));
  }
}

void FontDownload::acknowledged() {
  killTimers();
  const bool chinese = kind_ == LibraryKind::Chinese;
  const Msg progressText = chinese ? Msg::FontProgressChinese : Msg::FontProgressEnglish;
  ++record_;
  sends_ = 0;
  // The share of the machine's records acknowledged, "…：37%".
  observer_.status(machineText(progressText, {std::to_string(record_ * 100 / records_)}));
  observer_.progress({machine_, machines_, record_, records_});
  if (record_ == records_) {
    observer_.status(machineText(progressText, {"100"}));
    observer_.status(machineText(chinese ? Msg::FontUpdatedChinese : Msg::FontUpdatedEnglish));
    if (machine_ + 1 == machines_) {
      stop(FontTaskResult{});
      return;
    }
    if (!cancel_) {
      ++machine_;
      beginMachine();
      return;
    }
  }
  if (cancel_) {
    cancelled();
    return;
  }
  sendRecord();
}

void FontDownload::ackTimedOut() {
  if (cancel_) {
    cancelled();
    return;
  }
  if (sends_ <= settings_.retries) {
    observer_.status(machineText(Msg::FontNoAckResend, {std::to_string(record_ + 1)}));
    sendRecord();
    return;
  }
  FontTaskResult r;
  r.outcome = FontTaskResult::Outcome::Failed;
  r.machine = machine_;
  r.record = record_;
  r.message = machineText(Msg::FontNoAckStopped, {std::to_string(record_ + 1)});
  observer_.status(r.message);
  stop(std::move(r), true);
}

void FontDownload::cancelled() {
  FontTaskResult r;
  r.outcome = FontTaskResult::Outcome::Cancelled;
  r.machine = machine_;
  r.record = record_;
  r.message = machineText(Msg::FontDownloadCancelled, {std::to_string(record_)});
  observer_.status(r.message);
  stop(std::move(r));
}

void FontDownload::stop(FontTaskResult result, bool tell) {
  killTimers();
  closePorts();
  state_ = State::Idle;
  library_.clear();
  library_.shrink_to_fit();
  if (tell) {
    ui_.message(result.message, caption(),
                result.outcome == FontTaskResult::Outcome::Failed ? Severity::error : Severity::information);
  }
  observer_.finished(result);
}

void FontDownload::closePorts() {
  for (auto& p : ports_) p->Close();
}

void FontDownload::killTimers() {
  if (pauseTimer_) loop_.killTimer(pauseTimer_);
  if (ackTimer_) loop_.killTimer(ackTimer_);
  pauseTimer_ = ackTimer_ = 0;
}

}  // namespace mq
