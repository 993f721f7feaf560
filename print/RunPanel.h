#pragma once
// What the run panel shows of a print job while the line runs, without its window: the quantity
// to stop after, the products every machine confirmed, each head's state with its port, the last
// message as one banner that names the head and port it is about, and the prints sent but never
// confirmed. It observes the job; the window draws it whenever `onChange` runs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "print/PrintJob.h"

namespace mq {

class RunPanel final : public PrintJobObserver {
 public:
  // How a head stands: a line that went away while printing is Lost, not Idle.
  enum class HeadState { Idle, Connecting, Params, Printing, Stopping, Lost, Silent };
  struct Head {
    int machine = 0;
    int32_t port = 0;
    HeadState state = HeadState::Idle;
    bool operator==(const Head&) const = default;
  };

  RunPanel(PrintJob& job, const CMarquillDoc& doc);
  ~RunPanel() override;
  RunPanel(const RunPanel&) = delete;
  RunPanel& operator=(const RunPanel&) = delete;

  // "打印数量": the job stops by plan after this many prints; 0 for no limit (until the data ends
  // or Stop).
  void setQuantity(int32_t n);
  int32_t quantity() const { return quantity_; }

  // The products every machine of the job confirmed (never a print one machine has not made).
  int32_t confirmed() const { return job_.printsMade(); }
  bool running() const { return !job_.idle(); }
  // The heads of the document, each with its port and state.
  std::vector<Head> heads() const;
  // "第2台机器（串口3）：喷印中" (GBK).
  static std::string headText(const Head& h);
  static std::string stateText(HeadState s);
  // "第2台机器（串口3）" (GBK).
  static std::string headName(int machine, int32_t port);

  // The banner: the last message of the run and whether it is an alarm (GBK; "" when none).
  const std::string& banner() const { return banner_; }
  bool alarm() const { return alarm_; }
  // A message for the operator; the panel shows it in its banner instead of a box. Returns false
  // for one the banner already says better (the head and port named).
  bool message(std::string_view text);
  // What each head's scanner read in this (or the last) run, one line a scanner (GBK): "第2台扫描器：
  // 最后读到 LOT000157　已校验118　不符1　未读到1　读取率99.2%"; none without scanners.
  std::vector<std::string> scannerLines() const;
  static std::string scannerText(const ScanMatcher& m, int machine);
  // The share of the products read that the scanner could read at all (not a no-read), in
  // percent; 100 before any was read.
  static double readRate(const ScanMatcher& m);

  // The prints of the last run that were sent and never confirmed (UTF-8, one a print).
  void setUnconfirmed(std::vector<std::string> prints);
  const std::vector<std::string>& unconfirmed() const { return unconfirmed_; }

  std::function<void()> onChange;

  // PrintJobObserver
  void statusLineChanged(std::string_view text) override;
  void portStateChanged(int machine, bool open) override;
  void jobStarted() override;
  void jobEnding(JobEnd how) override;
  void jobEnded(JobEnd how) override;
  void printConfirmed(int32_t number) override;
  void printCounted(int machine, int32_t count) override;
  void startEnabledChanged(bool enabled) override;
  void scanned(const ScanResult& result) override;
  void scannerStateChanged(int machine, bool open) override;

 private:
  void changed() {
    if (onChange) onChange();
  }
  void setBanner(std::string text, bool alarm, int head = -1);
  int32_t portOf(int machine) const;

  PrintJob& job_;
  const CMarquillDoc& doc_;
  int32_t quantity_ = 0;
  std::string banner_;
  bool alarm_ = false;
  int bannerHead_ = -1;  // the head an alarm banner says never answered or went away, or -1
  bool ending_ = false;  // the run began to end: the ports it closes now are not lost lines
  std::vector<bool> lost_;
  std::vector<std::string> unconfirmed_;
};

}  // namespace mq
