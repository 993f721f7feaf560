#pragma once
// Ties the runs of a print job to the job store: a run continues the document where its last run
// left it, every print is committed as sent (and appended to the journal, when there is one)
// before its data goes out and as printed once every machine has made it, "pool:" elements take
// their codes from the store, prints the machines held unprinted at their stop are withdrawn (the
// next run prints their values first), and the run's end turns what was never confirmed into
// uncertain prints, listed by value for the run's last message. The command line and the print window both
// record their runs through this one class, and say what it found in their own words.
//
// The store is worked on a thread of its own (StoreThread), never on the job's loop: a print's
// record is written there while the line goes on, and the job waits for it at most the deadline.
// The codes a print takes are taken ahead, with the record of the print before it (the first ones
// when the run begins), so preparing a print never waits for the store either.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/CMarquillDoc.h"
#include "print/PreparePrint.h"
#include "print/PrintJob.h"
#include "store/JobState.h"
#include "store/PeekedCodes.h"
#include "store/JobStore.h"
#include "store/StoreThread.h"

namespace mq {

class Clock;
class PrintJournal;

// "YYYY-MM-DD HH:MM:SS+HH:MM", the record's time (see store/RecordTime.h).
std::string recordTime(const Clock& clock);
// The name a document is recorded under: its absolute path, links resolved.
std::string documentKey(const std::string& path);
// The names a label's file is known by when it holds no identity of its own: its path and the
// file itself (its hard links share it).
std::vector<std::string> labelNames(const std::string& path);

class JobRecorder : public CodeSource, public PrintRecord, public PrintJobObserver {
 public:
  JobRecorder(JobStore& store, const Clock& clock, std::string station);
  ~JobRecorder() override;
  JobRecorder(const JobRecorder&) = delete;
  JobRecorder& operator=(const JobRecorder&) = delete;

  // How long a print waits for its record before the job stops the line, and how long any other
  // call of the store may take (1 s unless set).
  void setDeadline(std::chrono::milliseconds deadline);
  std::chrono::milliseconds deadline() const override;

  // Records the runs of `job` from now on (until this recorder goes), appending every print to
  // `journal` too when it is given.
  void attach(PrintJob& job, PrintJournal* journal = nullptr);
  // The journal from the next print on (null: none); a print whose line it cannot write is not
  // sent and the run stops, as when the store cannot take it.
  void setJournal(PrintJournal* journal) { journal_ = journal; }
  PrintJournal* journal() const { return journal_; }
  // The last run stopped because the journal could not be written (failure() says why).
  bool journalFailed() const { return journalFailed_; }
  const Clock& clock() const { return clock_; }
  // The file of the document the next runs print and the label identity it holds (empty when it
  // holds none); an empty path for one never saved, whose runs are recorded but never continued.
  void setDocument(const std::string& path, const std::string& labelId = {});
  // Told the identity the store knows a label by when its file held none: the file keeps it.
  void onIdentityGiven(std::function<void(const std::string& id)> f) { identityGiven_ = std::move(f); }
  // Where the next runs start (Record unless set); `once`: the next run only.
  void setStartFrom(StartFrom from, bool once = false);
  // The label's prints sent, never confirmed and not checked: each one's record id and its texts
  // (UTF-8, one line); and one of them checked on the line, made or not. Nothing while a run goes on.
  std::vector<std::pair<int64_t, std::string>> openPrints();
  bool checked(int64_t print, bool printed);
  // The label's prints sent, never confirmed and not checked, as the last preview (or start) read them.
  int64_t openBefore() const { return openBefore_; }
  // The last run started from the document's values on purpose.
  bool restarted() const { return restarted_; }
  // The label the last run printed, as the store knows it.
  const std::string& label() const { return label_; }

  // Why the last start was refused by the record, beyond a store that failed.
  enum class Refusal { None, Held, Repeats };
  Refusal refusal() const { return refusal_; }
  // Refusal::Repeats: the values the first print would have printed again.
  const std::vector<RepeatedValue>& repeats() const { return repeats_; }
  // The run was refused because its values would repeat: the words for them (UTF-8), e.g.
  // "000001、第3行" in Chinese or "000001, row 3" in English.
  static std::string listRepeats(const std::vector<RepeatedValue>& values, bool chinese);

  const RunStart& run() const { return run_; }

  // --save-back and the keep offer: the document takes the values the store holds for it, after
  // the last print sent (so a print that went out unconfirmed is not made again, and one the
  // record refused is). `copies` are the job's, taken as they are when they hold the same values.
  // False (and `why`, UTF-8) when the store holds none or they do not fit.
  bool keepPosition(const ElementList& copies, CMarquillDoc& doc, std::string& why);
  // The document was written with those values: they are its own from now on.
  bool positionSaved(const CMarquillDoc& doc);
  bool running() const { return begun_ && !ended_; }
  // Why the last run had to stop (the journal or the store could not be written), or empty.
  const std::string& failure() const { return failure_; }
  // The last run's uncertain prints, each as the texts it took (UTF-8, one line per print).
  const std::vector<std::string>& uncertain() const { return uncertain_; }
  // How many prints of the last run were withdrawn (held by the machines at their stop).
  int32_t withdrawn() const { return withdrawn_; }
  const std::string& error() const { return error_; }

  // PrintRecord.
  bool runStarting(ElementList& elements, std::string& why) override;
  void printGoing(int32_t number, const ElementList& elements, Answer answer) override;
  void printSettled(int32_t number, bool sent, const std::string& why) override;
  // PrintJobObserver.
  void printConfirmed(int32_t number) override;
  void printsWithdrawn(int32_t first, int32_t last) override;
  void printRepeated(int machine, int32_t repeated, int32_t due) override;
  // Each product a scanner read goes to the record as verified, mismatch (with the read) or no read.
  void scanned(const ScanResult& result) override;
  void jobEnded(JobEnd how) override;
  void previewStart(ElementList& elements) override;
  CodeSource* previewCodes() override;
  // CodeSource.
  Code take(const std::string& pool) override;
  void giveBack() override;

  // The steps on their own (tests, tools without a job), each waiting for the store.
  bool begin(const std::string& key, const std::string& state);
  bool begin(const RunRequest& request);
  bool sent(int32_t number, const ElementList& elements);
  bool printed(int32_t number, int32_t machines);
  bool end(const std::string& how);

 private:
  // Runs `task` on the store thread and waits for it at most the deadline; false sets error_.
  bool ask(StoreThread::Task task);
  void readUncertain();
  // What the store thread hands the job's loop: the codes taken ahead, pool by pool (GBK names),
  // why a pool could not give one, and a print the store would not mark printed.
  struct Ahead {
    std::mutex m;
    std::map<std::string, std::deque<TakenCode>> codes;
    std::map<std::string, int> wanted;          // codes per print, by pool
    std::map<std::string, std::string> failed;  // why the last take failed; "" for a pool that ran dry
    std::string printedFailure;
    // Withdrawals the store did not take (it stopped answering): tried again before the next call
    // that ends or begins a run, so a print never sent does not stay in the record as sent.
    struct Withdrawal {
      int64_t run;
      int32_t number;
      std::string after, before;
      std::vector<int64_t> codes;
    };
    std::vector<Withdrawal> withdrawals;
  };
  // On the store thread: takes codes until every pool holds one print's worth.
  static bool refill(JobStore& s, Ahead& a, int64_t run, const std::string& time);
  // On the store thread: the withdrawals still owed.
  static void withdrawOwed(JobStore& s, Ahead& a);
  // Every code taken ahead and not sent, to give back.
  std::vector<int64_t> unsentCodes();

  JobStore& store_;  // reached through thread_ only
  const Clock& clock_;
  std::string station_;
  PrintJob* job_ = nullptr;
  PrintJournal* journal_ = nullptr;
  std::string document_;  // its key, or empty
  std::string path_;      // its file
  std::string fileLabel_;  // the identity its file holds
  std::string label_;
  std::function<void(const std::string&)> identityGiven_;
  StartFrom from_ = StartFrom::Record;
  std::optional<StartFrom> fromOnce_;
  Refusal refusal_ = Refusal::None;
  std::vector<RepeatedValue> repeats_;
  SpentValues spent_;  // what the label printed before this run
  std::unique_ptr<PeekedCodes> peek_;  // the codes the preview shows
  bool restarted_ = false;
  int64_t openBefore_ = 0;
  std::string runDocument_;  // the key of the last run's document
  RunStart run_;
  bool begun_ = false, ended_ = false;
  std::vector<std::pair<std::string, TakenCode>> taken_;  // codes taken for the print being prepared, by pool
  std::shared_ptr<Ahead> ahead_ = std::make_shared<Ahead>();
  // The print whose record is being written: its values after and before it.
  struct Going {
    int32_t number = 0;
    std::string after, before;
    std::vector<int64_t> codes;
  };
  std::optional<Going> going_;
  int32_t confirmed_ = 0;  // the last print every machine made
  std::unique_ptr<StoreThread> thread_;
  // A print refused by the record advanced the job's copies past the state committed last: the
  // next run of the same copies starts from the committed one.
  std::string committed_, refused_;
  std::string failure_, error_;
  bool journalFailed_ = false;
  std::vector<std::string> uncertain_;
  // The advancing values after each print not yet confirmed (0: the run's start), so that prints
  // withdrawn at the end give their values back.
  std::map<int32_t, std::string> stateAfter_;
  int32_t withdrawn_ = 0;
};

}  // namespace mq
