#pragma once
// One simulated printing machine: the machine side of the print exchange and of the font
// download, its photo-eye, and the faults it was told to show. It owns no line; the simulator
// feeds it what arrives on its pseudo-terminal or TCP connection and writes what it answers.
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/Raster.h"
#include "tools/sim/Frames.h"
#include "tools/sim/Log.h"

namespace mq::sim {

struct Faults {
  bool silent = false;   // never answers
  int ignoreHello = 0;   // leaves the first K hellos unanswered
  int resendEvery = 0;   // answers "Z" to the data of every K-th print; 0 never
  int slowMs = 0;        // every answer this much later
  int vanishAfter = -1;  // hangs up after K prints or acknowledged font records; -1 never
  int garbleEvery = 0;   // every K-th answer with noise around it; 0 never
  bool muteStop = false;  // stops on "$S0!" but its "S" never arrives (lost on the line)
  int smudgeEvery = 0;    // every K-th print damaged: a band of columns across its code blank; 0 never
};

struct MachineSetup {
  int number = 1;  // 1-based, as the program shows machines
  int heads = 1;   // the head count the data frames carry
  bool mirror = false, upsideDown = false;  // the head's orientation, undone in the pictures
  Faults faults;
  std::string saveDir;  // "": nothing saved
  std::chrono::milliseconds trigger{500}, replyGap{50}, frameTimeout{1000}, resyncQuiet{50};
  // A product waits for the data the machine asked for: the photo-eye's trigger is held back
  // until the data frame after an "N" has fully arrived, so no print repeats the previous data.
  // For runs whose records are checked, not the race between the line and the data.
  bool waitForData = false;
};

class Machine {
 public:
  enum Link { Pty = 0, Tcp = 1 };
  struct Wiring {
    std::function<void(int link, const std::string& bytes)> write;
    std::function<void()> hangUp;                 // the line goes away for good
    std::function<bool(int link)> peerPresent;  // somebody has the line open
    // Every print made (its number and its dots as the label looks), for a scanner behind it.
    std::function<void(int print, const MonoBitmap& image)> printed;
  };

  Machine(MachineSetup setup, Log& log, Wiring wiring);

  void received(int link, std::string_view bytes, Clock::time_point now);
  void lineOpened(int link, const std::string& who, Clock::time_point now);
  void lineClosed(int link, Clock::time_point now);
  // Does what is due by now: time-outs of frames, answers, photo-eye triggers.
  void run(Clock::time_point now);
  std::optional<Clock::time_point> deadline() const;
  // At the simulator's end: saves a font library received in part, logs the totals.
  void finish();

  // A scanner behind it from now on (see Wiring::printed).
  void onPrinted(std::function<void(int print, const MonoBitmap& image)> f) { wiring_.printed = std::move(f); }
  bool vanished() const { return vanished_; }
  int prints() const { return prints_; }

 private:
  enum class State { Off, Hello, Params, Ready, Printing };
  struct Pending {
    Clock::time_point due;
    int link = Pty;
    std::string bytes;      // empty for a hang-up
    bool fromTrigger = false;  // the "N" of a print: dropped when printing stops
    bool hangUp = false;
    nlohmann::ordered_json fields;  // logged when it leaves
    std::string text;
  };
  struct Library {
    char tag = 0;  // 'C' or 'E'
    std::string buffer;
    int records = 0;
    bool unsaved = false;
  };

  void log(const char* event, const nlohmann::ordered_json& fields, const std::string& text);
  void logError(const char* event, const nlohmann::ordered_json& fields, const std::string& text);
  void frame(int link, const FrameReader::Event& e, Clock::time_point now);
  void onHello(int link, Clock::time_point now);
  void onParams(int link, const std::string& bytes, Clock::time_point now);
  void onData(int link, const std::string& bytes, Clock::time_point now);
  void onStart(int link, const std::string& bytes, Clock::time_point now);
  void onStop(int link, Clock::time_point now);
  void onFont(int link, const std::string& bytes, Clock::time_point now);
  void print(Clock::time_point now);
  void reply(int link, const std::string& text, Clock::time_point now, std::chrono::milliseconds after = {},
             bool fromTrigger = false);
  void scheduleHangUp(int link, Clock::time_point now, std::chrono::milliseconds after);
  void hangUp(const std::string& why);
  // Forgets parameters and data; requests for data not yet sent are dropped. The "X" of a print
  // made goes out before anything the machine answers later (its "S"), unless the line is gone.
  void endRun(bool lineGone = false);
  void saveLibrary();
  bool holdingForData() const { return setup_.waitForData && dataAsked_ > 0; }
  bool workDone() const { return setup_.faults.vanishAfter >= 0 && work_ >= setup_.faults.vanishAfter; }

  MachineSetup setup_;
  Log& log_;
  Wiring wiring_;
  std::array<FrameReader, 2> readers_;
  bool vanished_ = false;
  bool hangUpScheduled_ = false;

  State state_ = State::Off;
  std::optional<Params> params_;
  std::string band_;            // the data held: this machine's band
  // "N"s given and not yet answered by data: a print can come before the data of the last "N"
  // (late on a slow line), and then both that data and the next "N"'s are asked for.
  int dataAsked_ = 0;
  int runData_ = 0;             // data frames taken in this run
  bool askedResend_ = false;    // "Z" sent for `discarded_`
  std::string discarded_;
  int activeLink_ = Pty;        // where the photo-eye's answers go: the line the start came on
  Clock::time_point nextTrigger_{};
  bool triggersPaused_ = false;

  int hellos_ = 0, replies_ = 0, prints_ = 0, runPrints_ = 0, work_ = 0, fontRecords_ = 0;
  Clock::time_point lastDue_{};
  std::deque<Pending> pending_;

  Library library_;
  bool librarySessionOpen_ = false;  // the next record continues the library being received
};

}  // namespace mq::sim
