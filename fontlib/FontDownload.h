#pragma once
// Sends a generated library into every machine, record by record, over the machines' serial
// ports: "$TC " or "$TE ", the record, "!", then a pause, then the machine's acknowledgement
// "$TC !" or "$TE !" before the next record. Machine after machine; a state machine on the
// event loop (timers for the pause and the acknowledgement time-out, the ports' receive
// notifications for the replies), so the window stays live and the user can cancel.
#include "platform/Message.h"
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Serial/PortMap.h"
#include "Serial/cnComm.h"
#include "fontlib/FontLibrary.h"
#include "fontlib/FontTask.h"
#include "platform/EventLoop.h"

namespace mq {

class Ui;

struct DownloadSettings {
  // After a frame is written, before the acknowledgement is looked for. Negative: the library's
  // own pause (1500 ms Chinese, 1000 ms English). A machine known to be faster can take less.
  std::chrono::milliseconds pause{-1};
  // How long the acknowledgement may take after the pause, on top of the time the frame needs
  // on the line at `baudRate` (10 bits a byte).
  std::chrono::milliseconds ackTimeout{5000};
  // Sends of a record after the first when its acknowledgement does not come in time.
  int retries = 2;
  // Line speed of every machine (the print job's "ComConfig.ini" speed).
  int32_t baudRate = 115200;
};

class FontDownload {
 public:
  static std::chrono::milliseconds defaultPause(LibraryKind kind);
  // "$TC " / "$TE ", and the acknowledgement "$TC !" / "$TE !".
  static std::string frameHead(LibraryKind kind);
  static std::string acknowledgement(LibraryKind kind);
  // One record's whole frame as the machine receives it.
  static std::string frame(const GlyphLibrary& lib, int record);
  // The acknowledgement wait of one frame under the settings (line time + time-out).
  static std::chrono::milliseconds ackWait(LibraryKind kind, const DownloadSettings& settings);

  FontDownload(EventLoop& loop, Ui& ui, FontTaskObserver& observer, const PortMap& map = PortMap::process());
  ~FontDownload();  // closes the download ports; the observer hears nothing more
  FontDownload(const FontDownload&) = delete;
  FontDownload& operator=(const FontDownload&) = delete;

  // Starts sending the type's library (taken as it is now) to the machines whose head ports are
  // `machinePorts` (heads 1 .. headCount, in order). While a print job runs (`printJobIdle`
  // false): "设备打印中，请终止设备打印！", nothing is sent. A port that is 0 or above 1024, or
  // that another program holds: "串口占用！" before anything is sent; one that does not open or
  // take the line settings otherwise: the reason ("串口5打不开：/dev/ttyUSB4，设备不存在"). All are
  // Refused; false is returned then, and while a download runs.
  bool start(const FontLibraries& libs, CharType type, const std::vector<int32_t>& machinePorts, bool printJobIdle,
             const DownloadSettings& settings = {});
  // Stops after the record in flight (its acknowledgement or its time-out); the machines after
  // the current one are not started.
  void cancel();
  bool running() const { return state_ != State::Idle; }

 private:
  enum class State { Idle, Pausing, AwaitingAck };

  void onCom(const ComMessage& m);
  void beginMachine();
  void sendRecord();
  void pauseOver();
  void readReplies();
  void acknowledged();
  void ackTimedOut();
  void cancelled();
  // Closes every port and reports the end, after showing the result's message when `tell`.
  void stop(FontTaskResult result, bool tell = false);
  void closePorts();
  void killTimers();
  // The message about the machine being updated (its number first), GBK.
  std::string machineText(Msg id, std::vector<std::string> more = {}) const;

  EventLoop& loop_;
  Ui& ui_;
  FontTaskObserver& observer_;
  const PortMap& map_;
  ComOwner owner_;
  std::vector<std::unique_ptr<cnComm>> ports_;  // one per machine index, 8

  State state_ = State::Idle;
  LibraryKind kind_ = LibraryKind::Chinese;
  std::vector<uint8_t> library_;  // the records being sent
  std::size_t recordBytes_ = 0;
  int records_ = 0;
  int machines_ = 0;
  DownloadSettings settings_;
  std::chrono::milliseconds pause_{0};
  int machine_ = 0;
  int record_ = 0;
  int sends_ = 0;  // of the current record
  bool cancel_ = false;
  std::string replies_;  // what arrived since the record was sent, less what cannot start the acknowledgement
  TimerId pauseTimer_ = 0, ackTimer_ = 0;
  Lifetime life_;  // what it posts and the callbacks it hands out do nothing once it is gone
};

}  // namespace mq
