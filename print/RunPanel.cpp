#include "print/RunPanel.h"

#include <algorithm>
#include <cstdio>

#include "platform/Gbk.h"
#include "platform/Message.h"
#include "platform/UiText.h"

namespace mq {
namespace {

bool printingState(MachineState s) { return s == MachineState::Starting || s == MachineState::Printing; }

}  // namespace

RunPanel::RunPanel(PrintJob& job, const CMarquillDoc& doc) : job_(job), doc_(doc), lost_(kMachines, false) {
  job_.addObserver(this);
}

RunPanel::~RunPanel() { job_.removeObserver(this); }

void RunPanel::setQuantity(int32_t n) {
  quantity_ = std::max(0, n);
  job_.setPrintLimit(quantity_);
  changed();
}

int32_t RunPanel::portOf(int machine) const { return doc_.heads[static_cast<std::size_t>(machine)].port; }

std::vector<RunPanel::Head> RunPanel::heads() const {
  const int n = std::clamp(doc_.options.headCount, 1, static_cast<int>(kMachines));
  std::vector<Head> out;
  for (int k = 0; k < n; ++k) {
    Head h{k, portOf(k), HeadState::Idle};
    if (lost_[static_cast<std::size_t>(k)]) {
      h.state = HeadState::Lost;
    } else if (bannerHead_ == k) {
      h.state = HeadState::Silent;
    } else if (job_.portOpen(k)) {
      switch (job_.machineState(k)) {
        case MachineState::Hello: h.state = HeadState::Connecting; break;
        case MachineState::Params: h.state = HeadState::Params; break;
        case MachineState::Starting:
        case MachineState::Printing: h.state = HeadState::Printing; break;
        case MachineState::Stopping: h.state = HeadState::Stopping; break;
        default: h.state = HeadState::Idle; break;
      }
    }
    out.push_back(h);
  }
  return out;
}

std::string RunPanel::stateText(HeadState s) {
  switch (s) {
    case HeadState::Idle: return uiGbk("RunPanel", "空闲");
    case HeadState::Connecting: return uiGbk("RunPanel", "连接中");
    case HeadState::Params: return uiGbk("RunPanel", "下发参数");
    case HeadState::Printing: return uiGbk("RunPanel", "喷印中");
    case HeadState::Stopping: return uiGbk("RunPanel", "停止中");
    case HeadState::Lost: return uiGbk("RunPanel", "断开连接");
    case HeadState::Silent: return uiGbk("RunPanel", "没有应答");
  }
  return {};
}

std::string RunPanel::headName(int machine, int32_t port) {
  return withArgs(uiGbk("RunPanel", "第%1台机器（串口%2）"), {std::to_string(machine + 1), std::to_string(port)});
}

std::string RunPanel::headText(const Head& h) {
  return withArgs(uiGbk("RunPanel", "%1：%2"), {headName(h.machine, h.port), stateText(h.state)});
}

void RunPanel::setBanner(std::string text, bool alarm, int head) {
  banner_ = std::move(text);
  alarm_ = alarm;
  bannerHead_ = alarm ? head : -1;
  changed();
}

bool RunPanel::message(std::string_view text) {
  // The line that went away is already named in the banner; the general words add nothing.
  if (bannerHead_ >= 0 && text == utf8ToGbkLossy(say(Msg::JobDisconnected))) return false;
  setBanner(std::string(text), true);
  return true;
}

void RunPanel::setUnconfirmed(std::vector<std::string> prints) {
  unconfirmed_ = std::move(prints);
  changed();
}

void RunPanel::statusLineChanged(std::string_view) { changed(); }

void RunPanel::portStateChanged(int machine, bool open) {
  if (machine < 0 || machine >= kMachines) return;
  const auto i = static_cast<std::size_t>(machine);
  if (open) {
    lost_[i] = false;
  } else if (!job_.idle() && !ending_ && printingState(job_.machineState(machine))) {
    // Closed while the machine prints and the run goes on: the line went away (unplugged, the
    // machine hung up). The ports a run's end closes, or one that would not open, are no loss.
    lost_[i] = true;
    setBanner(withArgs(uiGbk("RunPanel", "%1断开连接"), {headName(machine, portOf(machine))}), true, machine);
    return;
  }
  changed();
}

void RunPanel::jobStarted() {
  ending_ = false;
  std::fill(lost_.begin(), lost_.end(), false);
  unconfirmed_.clear();
  setBanner({}, false);
}

void RunPanel::jobEnding(JobEnd how) {
  ending_ = true;
  if (how != JobEnd::CommunicationLost) return changed();
  // The machines that were still waiting for their greeting or parameters never answered.
  for (int k = 0; k < job_.machinesInJob(); ++k) {
    const MachineState s = job_.machineState(k);
    if (s == MachineState::Hello || s == MachineState::Params) {
      setBanner(withArgs(uiGbk("RunPanel", "%1没有应答，通讯中断，请检查机器"), {headName(k, portOf(k))}), true, k);
      return;
    }
  }
  setBanner(uiGbk("RunPanel", "通讯中断，请检查机器"), true);
}

void RunPanel::jobEnded(JobEnd how) {
  if (alarm_ && !banner_.empty()) return changed();
  switch (how) {
    case JobEnd::Completed:
      setBanner(withArgs(uiGbk("RunPanel", "已喷印%1个，喷印结束"), {std::to_string(confirmed())}), false);
      break;
    case JobEnd::Finished: setBanner(uiGbk("RunPanel", "喷印完毕"), false); break;
    case JobEnd::PoolExhausted: setBanner(job_.statusLine(), true); break;  // "代码池 NAME 已用完"
    case JobEnd::Stopped: setBanner(uiGbk("RunPanel", "喷印停止"), false); break;
    default: changed(); break;
  }
}

double RunPanel::readRate(const ScanMatcher& m) {
  if (m.judged() == 0) return 100.0;
  return 100.0 * static_cast<double>(m.judged() - m.noReads()) / static_cast<double>(m.judged());
}

std::string RunPanel::scannerText(const ScanMatcher& m, int machine) {
  char rate[16];
  std::snprintf(rate, sizeof rate, "%.1f", readRate(m));
  const std::string last = m.lastRead().empty() ? uiGbk("RunPanel", "（还没有）") : m.lastRead();
  return withArgs(uiGbk("RunPanel", "第%1台扫描器：最后读到 %2　已校验%3　不符%4　未读到%5　读取率%6%"),
                  {std::to_string(machine + 1), last, std::to_string(m.verified()), std::to_string(m.mismatched()),
                   std::to_string(m.noReads()), rate});
}

std::vector<std::string> RunPanel::scannerLines() const {
  std::vector<std::string> out;
  for (int k = 0; k < kMachines; ++k)
    if (const ScanMatcher* m = job_.scanner(k)) out.push_back(scannerText(*m, k));
  return out;
}

void RunPanel::scanned(const ScanResult&) { changed(); }
void RunPanel::scannerStateChanged(int, bool) { changed(); }

void RunPanel::printConfirmed(int32_t) { changed(); }
void RunPanel::printCounted(int, int32_t) { changed(); }
void RunPanel::startEnabledChanged(bool) { changed(); }

}  // namespace mq
