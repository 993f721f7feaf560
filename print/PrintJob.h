#pragma once
// The print job of the print-job window, without its widgets: walks one to eight machines through
// the exchange, prepares the prints, counts "X", resends on "Z", retries silent lines, reads
// instruments, and ends on request, at the end of the data, at a planned count, on a dead line or
// an unplugged port. Everything runs on one EventLoop; a window (or the command line) watches it
// through PrintJobObserver.
//
// One product, one print. Every head of the line prints its band of the same product, so the n-th
// data frame any machine of the job receives carries that machine's band of print n:
//   - Prints are prepared once, in order, by the first machine's requests (its first one after its
//     parameters, then each "N"), and each print's frames (one per machine) are kept in a short
//     queue until every machine of the job has been sent its band.
//   - A machine that asks for print n before it exists waits: it is sent nothing, not even "$S0!",
//     until the first machine's request prepares print n. Its start frame goes out with its first
//     band.
//   - The first machine waits too while the queue holds as many prints as the job has machines:
//     a machine that far behind is not let fall further behind.
//   - "Z" resends the band that machine was last sent, never a newer one.
//
// Start opens every machine's port before it greets the first: when ports do not open, each one is
// named with its reason and no machine is started (nor told to stop).
//
// Every ending stops every machine. The job ends in one place: every machine whose port is open
// is sent "$S0!" and its "S" awaited for at most the stop wait; then the ports and instruments are
// closed, the data source too, and the job is idle again (jobEnded follows). A fault, Stop or an
// unreadable workbook sends "$S0!" at once; a planned ending (the data ends, the planned number of
// prints is prepared, finish()) lets each machine finish the prints it has been promised: it is
// sent the bands it still lacks and "$S0!" at its first request past the last print.
//
// What a machine's "X" confirms. The exchange is ordered on each line, and a machine prints the
// data it holds on every product:
//   - An "X" that comes before the machine's "S" is a print made, also one that arrives after
//     "$S0!" was sent (the machine printed before it read it).
//   - The data a machine held when it answered "S" was not printed. A print that no machine made
//     and that every machine sent it answered its stop is withdrawn (printsWithdrawn): it was
//     never printed, and the record gives its values to the next run. A print a machine may hold
//     without having answered its stop (a line lost, a machine silent at its stop) stays
//     unconfirmed: only the operator can tell.
//   - The exchange has no answer to a data frame, but the job knows when a frame's last byte left
//     it (the port's output drained: tcdrain's point on a terminal, the send queue empty on a TCP
//     line) and when each answer was seen to arrive. An "X" that arrived before the frame of the
//     print the machine was last sent had fully left confirms the data before it; so does an "X"
//     when no new data went out since the machine's last "X". Either is a repeat of that print,
//     not the next print (printRepeated): said at once in the status, recorded as uncertain with
//     both prints' values, and when one machine repeats twice in a row the products come faster
//     than the data: the job stops (LineTooFast) and says how many products a minute it can serve.
//   - The rule errs one way only: arrivals are seen a little after they happen, so an "X" may be
//     taken for the new print when its frame left while the machine was already printing. A
//     machine does not say which data it printed; no program can tell that case apart.
// The waits of the greeting. The job never runs a nested loop; where the print job once pumped
// messages until a condition held, it now keeps an explicit stack of waits, checked after every
// event it handles (a reply, a timer tick, one of its own posted steps), top first, exactly as
// nested loops unwind:
//   - Start, machine k: after "$H!" the wait "machine k left Hello, or 40 ticks passed"; when it
//     holds, machine k + 1 is opened and greeted (so the next hello goes out right after the "H"
//     of machine k is handled, before machine k's parameters).
//   - Parameters, machine k: after the parameter frame the wait "machine k left Params" (then the
//     status "下发参数结束"), given up without a word once its ticks exceed 39.
// A wait that does not hold keeps the ones below it waiting, as an inner loop kept its callers.
// The posted steps (MSG_JOB_PARAMS .. MSG_JOB_RESEND) are tasks on the loop, in posting order.
#include <array>
#include <chrono>
#include <climits>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Serial/cnComm.h"
#include "model/CMarquillDoc.h"
#include "platform/EventLoop.h"
#include "print/Frames.h"
#include "print/PreparePrint.h"
#include "print/PrintData.h"
#include "print/ScanVerify.h"
#include "render/Compose.h"

namespace mq {

class Clock;
class NoReplyWatch;
class Renderer;
class Ui;

// The job's own steps, posted to itself with the machine index.
inline constexpr uint32_t MSG_JOB_PARAMS = 0x040C;  // send the parameter frame
inline constexpr uint32_t MSG_JOB_NEXT = 0x040D;    // prepare the next print (machine 0), send its data
inline constexpr uint32_t MSG_JOB_FIRST = 0x040E;   // prepare the first print (machine 0), send data and start
inline constexpr uint32_t MSG_JOB_COUNT = 0x040F;   // count one print
inline constexpr uint32_t MSG_JOB_RESEND = 0x0410;  // send the current print's data again

inline constexpr int32_t kMachines = 8;

enum class FrameKind { Hello, Params, Data, Start, Stop, Other };
FrameKind frameKindOf(std::span<const uint8_t> bytes);

// How a job ended.
enum class JobEnd {
  Refused,             // nothing was started: no elements, options that cannot print, a barcode that cannot
                       // be drawn, the job runs already
  PortNotOpened,       // a machine's port did not open ("不能打开喷印设备")
  CommunicationLost,   // a machine never answered ("通讯中断，请检查机器")
  PortRemoved,         // a machine's line went away ("串口已经拔出，停止喷印")
  WorkbookUnreadable,  // the spreadsheet could not be read: no print, "$S0!" to every machine
  BarcodeRefused,      // a barcode's data for the next print cannot be drawn: no print, "$S0!" to every machine
  CodeRefused,         // a pool's code for the next print does not fit the label: no print, "$S0!" to every machine
  RecordFailed,        // the print could not be recorded (journal, job store): not sent, "$S0!" to every machine
  LineTooFast,         // a machine printed its previous data twice in a row: the products come faster than the data
  VerifyFailed,        // a scanner read failures in a row, or old data printed again: "$S0!" to every machine
  Finished,            // data exhausted or a counter at its limit ("喷印完毕"), "$S0!" to every machine
  PoolExhausted,       // a code pool ran dry ("代码池 NAME 已用完"): the prints promised are made, then "$S0!"
  Stopped,             // Stop ("喷印停止")
  Completed,           // the planned number of prints was made, or finish()
};
const char* jobEndName(JobEnd end);
// How a job ended, in the operator's words.
Message jobEndMessage(JobEnd end);

// What a window shows of a job. Every call comes on the job's loop; texts are GBK.
class PrintJobObserver {
 public:
  virtual ~PrintJobObserver() = default;
  virtual void statusLineChanged(std::string_view text) {}  // the window's status line
  virtual void statusListChanged() {}                       // the document's statusLines (the output pane)
  // The same status line as a message of the catalogue (UTF-8 in the program's language, and its
  // identifier), right after statusLineChanged.
  virtual void statusSaid(const Message& line) {}
  virtual void countTextChanged(std::string_view text) {}   // "喷印计数：%d", or "" (also the document's statusText)
  virtual void titleChanged(std::string_view text) {}       // "喷印", or "同步喷印" with an encoder
  virtual void replyLogged(int machine, std::string_view reply) {}
  virtual void portStateChanged(int machine, bool open) {}
  virtual void previewChanged() {}  // draw it again with PrintJob::previewImage()
  virtual void measured(int32_t port, std::string_view value) {}
  virtual void visibilityRequested(bool show) {}
  virtual void startEnabledChanged(bool enabled) {}
  virtual void jobStarted() {}
  virtual void jobEnded(JobEnd how) {}
  // For tools and logs: every frame handed to a line, every print prepared and counted.
  virtual void frameSent(int machine, FrameKind kind, std::span<const uint8_t> bytes) {}
  virtual void printPrepared(int32_t number, const ElementList& elements) {}
  // count: machine 0's is the print count shown; the others' is the machine's own count.
  virtual void printCounted(int machine, int32_t count) {}
  // Print `number` was confirmed ("X") by every machine of the job: a product was made.
  virtual void printConfirmed(int32_t number) {}
  // The job began to end: the machines are being stopped (jobEnded follows when they have).
  virtual void jobEnding(JobEnd how) {}
  // Prints `first` .. `last` were not printed: every machine that was sent them answered its stop
  // before printing them. Comes once, right before jobEnded.
  virtual void printsWithdrawn(int32_t first, int32_t last) {}
  // Machine k printed print `repeated` again where print `due` (not yet in the machine, perhaps not
  // yet prepared) was meant to be: a product with the previous values.
  virtual void printRepeated(int machine, int32_t repeated, int32_t due) {}
  // A scanner read a product's code (or failed to). Comes before the stop it may cause.
  virtual void scanned(const ScanResult& result) {}
  // Scanner k's line opened or closed.
  virtual void scannerStateChanged(int machine, bool open) {}
};

// What a run's record asks of the job, on top of what it observes. Neither is asked outside a run
// (print to file, the dots command).
class PrintRecord {
 public:
  virtual ~PrintRecord() = default;
  // Start: the run begins with `elements`, the job's copies, which the record may set to where the
  // document's last run left them. False (and `why`, GBK) refuses the start.
  virtual bool runStarting(ElementList& elements, std::string& why) = 0;
  // Print `number` is prepared. The record writes it without holding up the job's loop and answers
  // (from any thread, once): true, and the print goes to the lines; false (and why, UTF-8), and the
  // job ends instead, with "$S0!" to every machine: a print that cannot be recorded is not made.
  using Answer = std::function<void(bool recorded, const std::string& why)>;
  virtual void printGoing(int32_t number, const ElementList& elements, Answer answer) = 0;
  // How long the job waits for that answer. A machine that asked for data and got none prints its
  // previous data again on the next product, so this is shorter than the line's cycle: when it
  // passes, the job stops every machine.
  virtual std::chrono::milliseconds deadline() const = 0;
  // What became of print `number`, on the job's loop: sent to the lines, or not made: the answer was
  // false or came too late, with why (UTF-8), or the job ended first, with no why (the run's own
  // ending is its reason, and the prints before it are still confirmed).
  virtual void printSettled(int32_t number, bool sent, const std::string& why) = 0;
  // For the preview while no run goes on: sets `elements` (throwaway copies) to where the next
  // start would begin them (the values the record continues from), and gives the codes the next
  // print would take, none of them taken (null: pool elements are left out).
  virtual void previewStart(ElementList& elements) {}
  virtual CodeSource* previewCodes() { return nullptr; }
};

// Carries where a job left its copies back into the document, so that the next run goes on
// instead of printing the same serial numbers again: every counter's value and repeat count (and
// text), every caption's counter parts (and the barcode's data), every external-data element's
// next row. Elements whose kinds do not match the copies are left alone.
void carryJobState(const ElementList& copies, CMarquillDoc& doc);
// The same for one element: what advances from print to print (counter values and repeats,
// caption parts, a barcode's data, the next row), when the kinds match.
void carryElementState(const CText& from, CText& to);


class PrintJob {
 public:
  // The job reads the document's options and head settings live, keeps its own copies of the
  // elements, and prints into `dots`. The line speed comes from the configuration now.
  PrintJob(EventLoop& loop, CMarquillDoc& doc, Renderer& renderer, DotBuffer& dots, const Clock& clock, Ui& ui,
           LabelGeometry geometry = {}, const PortMap& map = PortMap::process());
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  void addObserver(PrintJobObserver* o);
  void removeObserver(PrintJobObserver* o);

  // The print command: the width limited as printing does (false after "没有数据可以喷印"), the
  // elements copied when no job runs, the instruments of measure elements opened (false after
  // "当前串口未打开,不能进行此操作!"), then the window shown.
  bool printCommand();
  // Replaces the copies of the elements (only while idle) and forgets the spreadsheet position.
  void loadElements(const ElementList& list);
  // Opens the port of every measure element's instrument that is not open yet.
  bool openInstruments();

  // One print prepared and composed into the dot buffer outside the exchange (the print file, the
  // dots command), advancing the copies as a job's print does. Options that cannot print give
  // PrintEnd::Unprintable after their message.
  PrepareResult prepareOne();

  // The record a run keeps of its prints (the job store, a journal), or null for none.
  void setRecord(PrintRecord* record) { record_ = record; }

  // "开始打印".
  void start();
  // "停止".
  void stop();
  // Ends a run by plan: no print is prepared any more; each machine gets the bands it still lacks
  // and "$S0!" at its next request, one that is not printing gets it at once; their "S" is awaited
  // for at most `timeout`, then every port is closed and jobEnded(Completed) follows.
  void finish(std::chrono::milliseconds timeout);
  // At most `prints` prints (0: no limit) are prepared in a run; then the run ends by plan, as
  // Completed.
  void setPrintLimit(int32_t prints) { printLimit_ = prints > 0 ? prints : INT32_MAX; }
  // How long every ending waits for the machines' "S" (3 s unless set).
  void setStopWait(std::chrono::milliseconds wait) { stopWait_ = std::max(wait, std::chrono::milliseconds(1)); }
  // The window goes away: with autoUpdate, up to 20 s (once) for a stop request, then "$S0!" to
  // every open machine and every port closed; `done` runs on the loop afterwards.
  void shutdown(std::function<void()> done);

  // How long a machine that holds data may stay silent before the status says so (and again
  // after every further stretch as long); the job keeps waiting on it. NoReplyWatch::kDefaultLimit
  // unless set; zero: never said.
  void setNoReplyWarning(std::chrono::seconds after);
  // The clock that times a print's data from the machine's request to the wire, for the speed the
  // job suggests when the line runs faster than the data (the steady clock unless set).
  void setLineClock(const MonotonicClock& clock) { lineClock_ = &clock; }

  // The scanners behind the heads for the next starts, in place of the configuration's section
  // "Verify" (which every start reads otherwise).
  void setScanners(const ScannerSettings& s) { scanOverride_ = s; }
  // Head k's scanner in the running (or last) job, null when it has none.
  const ScanMatcher* scanner(int machine) const { return machineAt(machine).scanner ? machineAt(machine).scanner->matcher.get() : nullptr; }
  bool scannerOpen(int machine) const { return machineAt(machine).scanner && machineAt(machine).scanner->line.IsOpen(); }
  // Why scanner k's line did not open at the last start (GBK), or "".
  const std::string& scannerFailure(int machine) const { return machineAt(machine).scanFailure; }
  // The failures the scanners read in this job (the latest 2000 at most), as the output pane lists
  // them (GBK).
  const std::vector<std::string>& scanFailureLog() const { return scanLog_; }
  // The products of this job the scanners verified, found wrong, could not read: all heads.
  int32_t scansVerified() const;
  int32_t scansMismatched() const;
  int32_t scansNotRead() const;

  // Messages from the serial ports (the owner's handler feeds these in).
  void onComMessage(const ComMessage& m);

  // No job runs: the start button is enabled. The print file and the font download check this.
  bool idle() const { return idle_; }
  int32_t printCount() const { return printCount_; }
  // Prints counted by one machine's "X" in this job (repeats too).
  int32_t countedBy(int machine) const { return machineAt(machine).counted; }
  // The last print machine k made (its "X" confirmed it), 0 for none.
  int32_t madeBy(int machine) const { return machineAt(machine).made; }
  // The products machine k printed with data it had printed already (see printRepeated).
  int32_t repeatedBy(int machine) const { return machineAt(machine).repeated; }
  // Prints withdrawn at the end of the last job (see printsWithdrawn), 0 for none.
  int32_t withdrawnCount() const { return withdrawn_; }
  // Prints prepared in this job.
  int32_t preparedCount() const { return prepared_; }
  // The number of the print the next preparation makes: a value changed now goes into it (a print
  // whose record is being written has its values already).
  int32_t nextPrintNumber() const { return prepared_ + (recording_ ? 2 : 1); }
  // The machines of the running (or last) job.
  int32_t machinesInJob() const { return machinesInJob_; }
  // The number of the last print whose band machine k was sent (0: none yet).
  int32_t sentTo(int machine) const { return machineAt(machine).sent; }
  // Whether machine k answered the "$S0!" of the last ending with "S".
  bool stopAnswered(int machine) const { return machineAt(machine).stopAnswered; }
  // Whether machine k was sent "$S0!" in the last job (a machine never greeted is not).
  bool stopSent(int machine) const { return machineAt(machine).stopSent; }
  // Why machine k's port did not open at the last start (GBK), or "" when it opened.
  const std::string& openFailure(int machine) const { return machineAt(machine).openFailure; }
  // The same as a message, or nothing when it opened.
  const std::optional<Message>& openFailureMessage(int machine) const {
    return machineAt(machine).openFailureMessage;
  }
  // The products every machine of the job confirmed.
  int32_t printsMade() const { return confirmed_; }
  // The job is stopping its machines: not idle yet, nothing new starts.
  bool ending() const { return ending_; }
  MachineState machineState(int machine) const { return machineAt(machine).state; }
  bool portOpen(int machine) const { return machineAt(machine).port.IsOpen(); }
  bool instrumentOpen(int32_t port) const;
  int32_t baudRate() const { return baud_; }
  const std::string& statusLine() const { return statusLine_; }
  const std::string& countText() const { return countText_; }

  ElementList& elements() { return elements_; }
  const ElementList& elements() const { return elements_; }
  PrintPreparer& preparer() { return preparer_; }
  DotBuffer& dots() { return dots_; }
  const DotBuffer& dots() const { return dots_; }
  const LabelGeometry& geometry() const { return geometry_; }
  // The screen scale the label is composed at from the next job on; refused (false) while a job
  // runs, whose prints keep the scale they began with.
  bool setGeometry(const LabelGeometry& g) {
    if (!idle_) return false;
    geometry_ = g;
    return true;
  }
  // The geometry of the print the dot buffer holds for this job, if one was prepared.
  const std::optional<PrintGeometry>& currentPrint() const { return printed_; }

  // The preview, composed through the one composition path: while a job runs, the copies as they
  // stand (the print just prepared); while idle, the print the next start makes first (dates from
  // the clock, counters and rows as that print takes them), prepared on throwaway copies so that
  // nothing advances. A next print that cannot be made shows the copies as they stand.
  ColorBitmap previewImage() const;
  // The next start of `elements` (the document's print list, or the job's copies), from the same
  // source as the preview; nullopt while a job runs or when that print could not be made.
  std::optional<NextStart> nextStartOf(const ElementList& elements) const;

 private:
  // A head's scanner: its line, its own receiver (a scanner's port number may be any machine's
  // too), and the matcher.
  struct Scanner {
    cnComm line;
    std::unique_ptr<ComOwner> owner;
    PortMap map;  // for a scanner's own tcp:HOST:PORT
    ScanLines lines;
    std::unique_ptr<ScanMatcher> matcher;
    int code = -1;  // the element it reads
    bool gs1 = false;
  };
  struct Wait {
    enum Kind { StartHello, Params } kind;
    int machine;
  };
  enum class Step { Params, Next, First, Count, Resend };
  enum class Ask { None, First, Next };  // what a machine waits for
  // One prepared print: its number and each machine's data frame.
  struct QueuedPrint {
    int32_t number = 0;
    std::vector<std::vector<uint8_t>> frames;
  };
  // Everything the job keeps of one machine of the line (and of the scanner behind its head).
  struct Machine {
    cnComm port;                                // its line
    MachineState state = MachineState::Idle;    // where it stands in the exchange
    int32_t ticks = 0;                          // ticks of its timer without the answer awaited
    bool stopRequest = false;                   // Stop came: its next request is answered with "$S0!"
    TimerId timer = 0;                          // the tick that retries its frame and gives it up
    CommandBuffer command{};                    // its last hello, parameter, start or stop frame
    int32_t counted = 0;                        // its "X"s in this job, repeats too
    int32_t made = 0;                           // the last print its "X" confirmed, 0 for none
    int32_t repeatsInRow = 0;                   // repeats since the last new print it made
    int32_t repeated = 0;                       // products it printed with data it had printed already
    uint64_t bandEnd = 0;                       // the port's output count at the end of its last band
    int32_t heldBefore = 0;                     // the print held until that band has left
    MonotonicClock::TimePoint requestedAt{};    // its last "N"
    Ask asking = Ask::None;                     // what it waits to be sent
    int32_t sent = 0;                           // the number of the last print whose band it was sent
    std::shared_ptr<const QueuedPrint> last;    // that print, which "Z" sends again
    bool stopAnswered = false;                  // it answered the "$S0!" of the last ending with "S"
    bool stopSent = false;                      // it was sent "$S0!" in the last job
    std::string openFailure;                    // why its port did not open at the last start (GBK), or ""
    std::optional<Message> openFailureMessage;  // the same as a message, or nothing
    std::unique_ptr<Scanner> scanner;           // the scanner behind its head, null for none
    std::string scanFailure;                    // why that scanner's line did not open at the last start (GBK)
  };
  Machine& machineAt(int k) { return machines_[static_cast<std::size_t>(k)]; }
  const Machine& machineAt(int k) const { return machines_[static_cast<std::size_t>(k)]; }

  template <class F>
  void each(F f) {
    for (auto* o : observers_) f(*o);
  }
  void dispatch(const std::function<void()>& handler);
  void resumeWaits();
  void post(Step step, int machine);
  void runStep(Step step, int machine);

  // A status line: the output pane keeps `text`, the status line shows `line` (`text` unless given).
  void status(const Message& text, const std::optional<Message>& line = std::nullopt);
  void clearStatusList();
  void setCount(std::string text);
  void setIdle(bool idle);

  // Opens machine k's port at the line speed; false with the reason in `why` otherwise.
  bool openMachine(int k, std::optional<Message>* why = nullptr);
  // Why `c` cannot be set to `speed` (the line speed when 0), or nothing when it was (setLine: GBK).
  std::optional<Message> lineMessage(cnComm& c, int32_t port, int32_t speed = 0) const;
  std::string setLine(cnComm& c, int32_t port, int32_t speed = 0) const;
  // The scanners of the settings for this start; false (after the message) when a head's band
  // holds no code to read.
  bool setUpScanners();
  bool openScanner(int k, std::string& why);
  void closeScanners();
  void onScanner(int k, const ComMessage& m);
  void onScans(std::vector<ScanResult>& results);
  void closeMachine(int k);
  void closeAllMachines();
  void closeInstruments();
  void startTimer(int k);
  void killTimer(int k);
  void killAllTimers();
  void abandon();  // every timer, wait, deferred start and posted step dropped
  void sendCommand(int k);
  void sendStop(int k);
  void stopMachine(int k);  // "$S0!", and the machine is awaited in Stopping
  void sendBand(int k, const std::shared_ptr<const QueuedPrint>& print, bool withStart);

  void startMachine(int k);
  void portsNotOpened();
  void onReply(int k);
  void nextRequested(int k);  // an "N": the next print, or "$S0!" past the last one
  bool serve(int k);          // sends machine k what it asks for if it can; true when it did something
  void serveWaiting();
  void onInstrument(int32_t port);
  void onRemoved(int32_t port);
  void onTick(int k);
  void onParams(int k);
  void onFirst(int k);
  void onNext(int k);
  // The three points a job's record hangs on: a print prepared (and queued), a print confirmed by
  // every machine, the job ended.
  // Nothing when the job began to end instead, or while the record writes the print.
  std::shared_ptr<const QueuedPrint> preparePrint();
  std::shared_ptr<const QueuedPrint> queuePrint();  // the print in the dot buffer, queued for the machines
  // The print prepared on the copies is composed and counted.
  void composePrint(const PrintGeometry& geometry);
  // The record's answer on print `ticket`, or its deadline passing (false, why).
  void recordAnswered(uint64_t ticket, bool recorded, const std::string& why);
  void settleRecording(bool sent, const std::string& why);
  void countConfirmed();
  // An "X" of machine k that arrived when `leftBefore` bytes of its output had left: a print made,
  // or a repeat.
  void printMade(int k, uint64_t leftBefore);
  void resendAsked(int k);
  void withdrawUnprinted();
  void beginEnding(JobEnd how, bool planned);
  void checkEnding();
  void completeEnding();

  EventLoop& loop_;
  CMarquillDoc& doc_;
  Renderer& renderer_;
  DotBuffer& dots_;
  const Clock& clock_;
  Ui& ui_;
  LabelGeometry geometry_;
  const PortMap& map_;
  Lifetime life_;  // what it posts and the callbacks it hands out do nothing once it is gone
  std::unique_ptr<ComOwner> owner_;
  std::unique_ptr<NoReplyWatch> noReply_;

  std::array<Machine, kMachines> machines_;
  std::map<int32_t, std::unique_ptr<cnComm>> instruments_;
  std::chrono::milliseconds dataTime_{};           // the longest from an "N" to its band on the wire
  const MonotonicClock* lineClock_ = &SteadyClock::instance();
  std::deque<std::shared_ptr<const QueuedPrint>> queue_;
  std::vector<Wait> waits_;
  uint64_t generation_ = 0;  // steps posted before the last abandon() are dropped

  int32_t baud_ = 115200;
  bool idle_ = true;
  int32_t printCount_ = 0;
  int32_t prepared_ = 0;
  int32_t confirmed_ = 0;
  int32_t withdrawn_ = 0;
  int32_t machinesInJob_ = 1;
  int32_t printLimit_ = INT32_MAX;
  int32_t lastPrint_ = INT32_MAX;  // no print past this one is made in this run
  std::chrono::milliseconds stopWait_{3000};
  std::string statusLine_, countText_;

  ElementList elements_;
  PrintPreparer preparer_;
  PrintComposer composer_;
  std::optional<PrintGeometry> printed_;

  bool ending_ = false;
  bool plannedEnding_ = false;
  JobEnd endingHow_ = JobEnd::Completed;
  TimerId endTimer_ = 0;
  TimerId shutdownTimer_ = 0;

  PrintRecord* record_ = nullptr;
  // The print the record is writing: no other is prepared, and it goes out when the answer comes.
  struct Recording {
    int32_t number = 0;
    uint64_t ticket = 0;
    PrintGeometry geometry;
  };
  std::optional<Recording> recording_;
  uint64_t recordTicket_ = 0;
  TimerId recordTimer_ = 0;
  std::vector<PrintJobObserver*> observers_;

  std::optional<ScannerSettings> scanOverride_;
  std::vector<std::string> scanLog_;
};

}  // namespace mq
