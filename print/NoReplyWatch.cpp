#include "print/NoReplyWatch.h"

#include <algorithm>
#include <string>

#include "platform/Gbk.h"

namespace mq {

NoReplyWatch::NoReplyWatch(EventLoop& loop, Say say) : loop_(loop), say_(std::move(say)) {}

NoReplyWatch::~NoReplyWatch() { loop_.killTimer(timer_); }

void NoReplyWatch::frameSent(int machine, FrameKind kind, std::span<const uint8_t>) {
  if (kind == FrameKind::Data) watch(machine, true);
  else if (kind == FrameKind::Stop) watch(machine, false);
}

void NoReplyWatch::replyLogged(int machine, std::string_view) {
  if (machine >= 0 && machine < kMachines) quietSeconds_[static_cast<std::size_t>(machine)] = 0;
}

void NoReplyWatch::portStateChanged(int machine, bool open) {
  if (!open) watch(machine, false);
}

void NoReplyWatch::jobEnded(JobEnd how) {
  // A start refused while a job runs ends nothing of that job.
  if (how == JobEnd::Refused) return;
  for (int k = 0; k < kMachines; ++k) watch(k, false);
}

void NoReplyWatch::watch(int machine, bool on) {
  if (machine < 0 || machine >= kMachines) return;
  const auto i = static_cast<std::size_t>(machine);
  watched_[i] = on;
  quietSeconds_[i] = 0;
  const bool any = std::find(watched_.begin(), watched_.end(), true) != watched_.end();
  if (any && !timer_) {
    timer_ = loop_.startTimer(std::chrono::seconds(1), [this] { tick(); });
  } else if (!any && timer_) {
    loop_.killTimer(timer_);
    timer_ = 0;
  }
}

void NoReplyWatch::tick() {
  for (int k = 0; k < kMachines; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (!watched_[i]) continue;
    const int64_t quiet = ++quietSeconds_[i];
    if (limit_.count() > 0 && quiet % limit_.count() == 0)
      say_(msg(Msg::JobNoReply, k + 1, quiet));
  }
}

}  // namespace mq
