#pragma once
// Notices a machine that has gone quiet while it holds data to print. The job itself waits on
// such a machine for as long as it takes (a line can stand still; the operator decides), but the
// operator is told: after `limit` without a reply the status says "第2台机器 30 秒无应答", and
// again after every further `limit` of silence, with the time grown.
//
// It watches the job as an observer: a data frame puts a machine under watch, any reply starts
// its silence again, a stop frame, its port closing or the end of the job take it off. Time is
// counted in ticks of one second on the job's loop.
#include <array>
#include <chrono>
#include <functional>
#include <string_view>

#include "print/PrintJob.h"

namespace mq {

class NoReplyWatch final : public PrintJobObserver {
 public:
  static constexpr std::chrono::seconds kDefaultLimit{30};
  using Say = std::function<void(const Message& text)>;

  NoReplyWatch(EventLoop& loop, Say say);
  ~NoReplyWatch() override;
  NoReplyWatch(const NoReplyWatch&) = delete;
  NoReplyWatch& operator=(const NoReplyWatch&) = delete;

  // Zero: nothing is ever said.
  void setLimit(std::chrono::seconds limit) { limit_ = limit; }
  std::chrono::seconds limit() const { return limit_; }

  void frameSent(int machine, FrameKind kind, std::span<const uint8_t> bytes) override;
  void replyLogged(int machine, std::string_view reply) override;
  void portStateChanged(int machine, bool open) override;
  void jobEnded(JobEnd how) override;

 private:
  void watch(int machine, bool on);
  void tick();

  EventLoop& loop_;
  Say say_;
  std::chrono::seconds limit_ = kDefaultLimit;
  std::array<bool, kMachines> watched_{};
  std::array<int64_t, kMachines> quietSeconds_{};
  TimerId timer_ = 0;
};

}  // namespace mq
