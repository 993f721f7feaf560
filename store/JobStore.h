#pragma once
// The job store: every print recorded before it goes to the line (sent) and again when every
// machine has made it (printed), where each document's last run left its counters and rows, and
// the code pools that hand out each code once. One SQLite file for a station, or one PostgreSQL
// database that several stations share. Every call is one transaction; a failure returns false
// (or nullopt) with the reason in error().
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mq {

// Where a store lives: "sqlite:PATH" or a libpq URI "postgresql://..." ("postgres://" too).
struct StoreUrl {
  enum class Kind { Sqlite, Postgresql } kind = Kind::Sqlite;
  std::string target;  // the SQLite file, or the URI as given
  static std::optional<StoreUrl> parse(const std::string& url, std::string* error);
  // What a PostgreSQL connection is opened with: the URI, with a connect timeout of 10 s unless it
  // names its own, so that a server out of reach fails the open with the reason instead of
  // holding the program (or a dialog) for the minutes the network takes to give up.
  std::string connectString() const;
};

// Whether a PostgreSQL URI gives a password, read as libpq reads it: in the user part
// ("user:secret@") or as a query parameter whose name, percent-decoded, is "password".
bool uriHoldsPassword(const std::string& uri);
// A store's address for messages: without its query string, which holds connection options.
std::string shownStoreUrl(const std::string& url);

// How a program uses the store it opens.
enum class StoreAccess {
  Read,    // reads an existing store only: never makes one, never changes one (report, pool status)
  Write,   // reads and writes an existing store, bringing its schema up to date
  Create,  // as Write, and makes the store when there is none (its folder 0700, its file 0600)
};

// A print's state in the record.
inline constexpr const char* kSent = "sent";
inline constexpr const char* kPrinted = "printed";
inline constexpr const char* kUncertain = "uncertain";
// Sent, but held by the machines when they stopped and never printed: its values are the next run's.
inline constexpr const char* kWithdrawn = "withdrawn";
// An uncertain print that someone checked on the line and found not made.
inline constexpr const char* kNotPrinted = "not printed";

// Where a run's advancing values start, value by value (see mergeStart in JobState.h).
enum class StartFrom {
  Record,    // a value the document holds as it was goes on from the store; one set since, from the document
  Continue,  // every value goes on from the store
  Document,  // every value starts from the document: counters restarted on purpose, noted in the record
};

struct RunRequest {
  std::string station;
  std::string label;     // the label's identity (labelFor)
  std::string document;  // the name the record shows for it: the file's path, or a name of its own
  std::string state;     // the document's own advancing values (JobState)
  std::string time;
  StartFrom from = StartFrom::Record;
};

struct RunStart {
  int64_t run = 0;
  // The advancing values the document continues from (a JSON text of JobState), or empty when it
  // starts from its own: its first run on this store, or a new start.
  std::string resume;
  // Where the run starts, whether or not it is the document's.
  std::string start;
  // Some of the document's advancing values were set since its last run: they start from the
  // document's values here.
  bool newStart = false;
  // Prints of earlier runs of this label that were sent and never confirmed nor checked since.
  int64_t uncertainBefore = 0;
  // Refused, no run begun: another program prints the same label now (its station, since when).
  std::string heldBy, heldSince;
  // The label's earlier runs that sent prints: where each started and where its last print sent
  // left it, to tell which values the label printed.
  std::vector<std::pair<std::string, std::string>> history;
};

struct TakenCode {
  int64_t id = 0;
  std::string code;
};

struct PoolStatus {
  int64_t free = 0, sent = 0, printed = 0, uncertain = 0;
  int64_t notPrinted = 0;  // of uncertain prints checked and found not made: never handed out again
  int64_t total() const { return free + sent + printed + uncertain + notPrinted; }
};

struct ImportResult {
  int64_t imported = 0, refused = 0;
};

struct ReportFilter {
  std::string document;  // exact document key, or empty for all
  std::string pool;      // prints that took a code of this pool, or empty for all
  std::optional<int64_t> since;  // prints sent at or after this instant (seconds since 1970, UTC), or all
  int64_t run = 0;       // one run only, or 0 for all
  std::string state;     // one state only, or empty for all
  std::string label;     // the prints of one label, whatever file printed them, or empty for all
  std::string verified;  // "verified", "mismatch", "noread" or "unverified" (see ReportRow), or empty for all
  std::string station;   // the prints of one station, or empty for all
};

struct ReportRow {
  int64_t id = 0, run = 0;
  std::string time, station, document;
  int32_t number = 0;
  std::string state;
  int32_t machines = 0;
  std::string texts;  // JSON array of the texts the print changed
  std::vector<std::string> codes;
  // A repeat (state uncertain): a product that carries print `number` again, where print `due` was
  // due; `texts` then ends with {"kind": "due", "text": the due print's values, "" when it was not
  // recorded}. 0 for a print.
  int32_t due = 0;
  int32_t machine = 0;  // of a repeat: the machine that printed it (1-based)
  // What the scanners read of it: "verified" when every read of it was its data, else "mismatch"
  // (a read of other data, kept in `read`) or "noread"; "unverified" when no scanner read it.
  // Empty for a repeat.
  std::string verified;
  std::string read;
};

// A station's row in the store: what it does now, kept by the station while it runs so that every
// program reading the store sees the plant. Texts are UTF-8; JSON texts as noted.
struct StationRow {
  std::string name, host, version;
  // idle, starting, printing, stopping or fault while it runs; "off" once it ended on purpose.
  std::string state;
  std::string label;       // the label selected or printing, its file name
  int64_t count = 0;       // prints made in the job running (or the last one)
  std::string machines;    // JSON array, one object per machine: port, sent, confirmed, reply
  std::string message;     // the last status text
  std::string fields;      // JSON object: each variable field's value
  double rate = 0;         // prints per minute over the last 10 minutes
  int64_t uncertainToday = 0, failedToday = 0;  // uncertain prints, failed verifications, since midnight
  std::string pools;       // JSON array of the pools the label takes codes from
  std::string page;        // the address of the station's own web page, or empty
  std::string heartbeat;   // the record time of the last write
  int64_t beatAt = 0;      // the same instant, seconds since 1970 UTC
  int32_t period = 5;      // seconds until the next heartbeat is due
  // Read only: the station stopped keeping its row: no heartbeat for three periods, or the lock its
  // program holds while it lives is free (it is gone).
  bool lost = false;
};

class JobStore {
 public:
  // Opens the store at `url` for `access` and (unless read only) brings its schema up to `upTo`
  // (the newest by default). Null with *error set when it cannot: "no such store" when there is
  // none and `access` may not make it.
  static std::unique_ptr<JobStore> open(const std::string& url, StoreAccess access, std::string* error, int upTo = 0);
  // The same with StoreAccess::Create.
  static std::unique_ptr<JobStore> open(const std::string& url, std::string* error, int upTo = 0);
  static int latestSchema();

  virtual ~JobStore() = default;
  virtual StoreUrl::Kind kind() const = 0;
  virtual int schemaVersion() = 0;
  const std::string& error() const { return error_; }
  // This open made the store.
  bool created() const { return created_; }

  // The identity the store knows a label by. `id` is the one the label's file holds: it is the
  // label's, and `names` (its path, its file) are pointed at it. A file that holds none is
  // known by the names an earlier run recorded for it, else it is a new label with `newId`;
  // either way the identity comes back for the file to keep.
  virtual std::optional<std::string> labelFor(const std::string& id, const std::vector<std::string>& names,
                                              const std::string& newId) = 0;
  // The same without writing anything: the identity the store knows the label by, or empty when
  // it knows none (a label never printed here).
  virtual std::optional<std::string> knownLabel(const std::string& id, const std::vector<std::string>& names) = 0;
  // A run that began with values the document set on purpose (RunStart::newStart, or a restart)
  // was let go on: from now on those are the label's own (its origin) and where it stands.
  // Until then a refused start leaves the label's record as it was.
  virtual bool startTaken(const std::string& label, const std::string& origin, const std::string& start,
                          const std::string& time) = 0;
  // A run of a label begins. Runs whose program is gone (killed, the power went), on any
  // station, end here: their sent prints become uncertain. While another program's run of the
  // same label's counters or rows goes on, none begins: heldBy names its station.
  virtual std::optional<RunStart> beginRun(const RunRequest& request) = 0;
  // The same for a document known by its name alone.
  std::optional<RunStart> beginRun(const std::string& station, const std::string& document, const std::string& state,
                                   const std::string& time) {
    return beginRun(RunRequest{station, document, document, state, time});
  }
  // Runs whose program is known to be gone end as "lost" (a program holds a lock while its run
  // goes on: PostgreSQL's advisory lock, a file lock beside a SQLite store), so what they sent is
  // uncertain in what is read next.
  virtual bool settleLostRuns(const std::string& time) = 0;
  // The run ended; its prints that were sent and never confirmed become uncertain.
  virtual bool endRun(int64_t run, const std::string& how, const std::string& time) = 0;

  // Print `number` of the run goes out: its record (sent), the codes it took and the document's
  // advancing values after it, in one transaction.
  virtual bool commitSent(int64_t run, int32_t number, const std::string& time, const std::string& texts,
                          const std::string& stateAfter, const std::vector<int64_t>& codes) = 0;
  // Every machine has made the prints up to `number`.
  virtual bool commitPrinted(int64_t run, int32_t number, int32_t machines) = 0;
  // Machine `machine` (1-based) printed print `number` again where print `due` was due: a repeat,
  // read back by report() as an uncertain row after that print's.
  virtual bool commitRepeat(int64_t run, int32_t machine, int32_t number, int32_t due, const std::string& time) = 0;
  // A scanner behind machine `machine` (1-based) read a product of print `number`: `state` is
  // "verified", "mismatch" or "noread", `read` what it read. A verified read marks the print's
  // pool codes verified.
  virtual bool commitVerification(int64_t run, int32_t number, int32_t machine, const std::string& state,
                                  const std::string& expected, const std::string& read, const std::string& time) = 0;
  // Prints `from` and later of the run, still sent, were never printed (the machines held them
  // when they stopped): they become withdrawn, their codes go back to their pools, and the
  // document's advancing values become `stateBefore` (those after print `from` - 1), so that the
  // next run prints the same values first.
  virtual bool withdrawPrints(int64_t run, int32_t from, const std::string& stateBefore, const std::string& time) = 0;

  // Print `number` of the run was recorded as sent and never went to the line (its record came too
  // late): it is withdrawn, its codes are free again, and the document's values go back to
  // `stateBefore` when they are still `stateAfter`. Nothing to do when it was never recorded.
  // `codes`, taken by the run for it, are free again too when no print holds them.
  virtual bool withdrawSent(int64_t run, int32_t number, const std::string& stateAfter, const std::string& stateBefore,
                            const std::vector<int64_t>& codes) = 0;

  // How long any call on this connection may wait: for another program's write lock (SQLite), for
  // a statement or a lock, and for sent data to be acknowledged (PostgreSQL).
  virtual void setDeadline(std::chrono::milliseconds deadline) = 0;
  // Any thread: breaks off the call running now. On PostgreSQL the connection goes with it.
  virtual void interrupt() = 0;
  // The connection is gone (the server restarted, the network was cut, interrupt()).
  virtual bool connectionLost() = 0;
  // Opens the connection again, with the deadline it had; false with error() set.
  virtual bool reconnect() = 0;

  // Code pools.
  virtual std::optional<ImportResult> importCodes(const std::string& pool, const std::vector<std::string>& codes) = 0;
  // The next free code, marked sent for the run; nullopt with an empty error() when none is left.
  virtual std::optional<TakenCode> takeCode(const std::string& pool, int64_t run, const std::string& time) = 0;
  // The codes the next takes would hand out, in order, at most `count`, taken by nobody.
  virtual std::optional<std::vector<std::string>> nextCodes(const std::string& pool, int count) = 0;
  // A code taken for a print that was never made goes back to the pool.
  virtual bool releaseCode(int64_t id) = 0;
  virtual std::optional<PoolStatus> poolStatus(const std::string& pool) = 0;
  virtual std::optional<std::vector<std::string>> pools() = 0;

  // Stations. A station's row is written whole, its lock taken with the first write (and again on
  // a new connection); false with the reason when another living program keeps a row of that name.
  virtual bool putStation(const StationRow& row) = 0;
  // The station ended on purpose: its row says "off" and its lock is let go.
  virtual bool leaveStation(const std::string& name, const std::string& time) = 0;
  // Every station's row by name, `lost` judged at `now` (seconds since 1970 UTC).
  virtual std::optional<std::vector<StationRow>> stations(int64_t now) = 0;

  // A station's variable fields: the value last set for each name (UTF-8), kept across restarts.
  virtual bool putField(const std::string& station, const std::string& name, const std::string& value,
                        const std::string& time) = 0;
  virtual std::optional<std::vector<std::pair<std::string, std::string>>> fields(const std::string& station) = 0;
  // Prints of `station` sent at or after `since` (a record time) that are uncertain now.
  virtual std::optional<int64_t> uncertainSince(const std::string& station, const std::string& since) = 0;

  virtual std::optional<std::vector<ReportRow>> report(const ReportFilter& filter) = 0;
  // Someone checked uncertain print `id` on the line: it was made (printed) or not (not printed).
  // False with the reason when the print is not uncertain.
  virtual bool resolvePrint(int64_t id, bool printed, const std::string& time) = 0;
  // The advancing values the store holds for the label, or empty when it has none.
  virtual std::optional<std::string> documentState(const std::string& document) = 0;
  // Where the next run of the label starts from `state`, the document's own values, and the
  // prints sent and never confirmed nor checked: what a run would begin with, nothing begun.
  virtual std::optional<RunStart> nextStart(const std::string& label, const std::string& state,
                                            StartFrom from = StartFrom::Record) = 0;
  // The document was saved holding `state`: from now on those are its own values, and values
  // set back from them are a new start.
  virtual bool documentSaved(const std::string& document, const std::string& state) = 0;

 protected:
  std::string error_;
  bool created_ = false;
};

// The store this program uses: --store (when given), else MARQUILL_STORE, else the "Store" key
// "Url" of the program's settings file, else sqlite:$XDG_STATE_HOME/marquill/marquill.db.
std::string chooseStoreUrl(const std::string& given, const std::string& settingsFile);
// The default store, sqlite:$XDG_STATE_HOME/marquill/marquill.db.
std::string defaultStoreUrl();
// How a print run or an import opens `url`: the default store is made on first use; a store named
// by an option, the environment or the setting must exist (marquill-cli store init makes one), so
// that a share not mounted or a mistyped address is never taken for a new, empty store.
StoreAccess accessToRecord(const std::string& url);
// How long a print may wait for its record before the line is stopped: `givenMs` when above 0,
// else the settings' "Store" key "DeadlineMs", else 1 s. Shorter than the line's cycle: a machine
// that asked for data and got none prints its previous data again on the next product.
std::chrono::milliseconds chooseStoreDeadline(int givenMs, const std::string& settingsFile);
// This station's name: --station, else the settings' "Store" key "Station", else the host name.
std::string chooseStation(const std::string& given, const std::string& settingsFile);

}  // namespace mq
