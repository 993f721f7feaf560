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

struct RunStart {
  int64_t run = 0;
  // The advancing values the document continues from (a JSON text of JobState), or empty when it
  // starts from its own: its first run on this store, or a new start.
  std::string resume;
  // The document's advancing values were edited since its last run: the record starts again here.
  bool newStart = false;
  // Prints of earlier runs of this document that were sent and never confirmed.
  int64_t uncertainBefore = 0;
};

struct TakenCode {
  int64_t id = 0;
  std::string code;
};

struct PoolStatus {
  int64_t free = 0, sent = 0, printed = 0, uncertain = 0;
  int64_t total() const { return free + sent + printed + uncertain; }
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
};

struct ReportRow {
  int64_t id = 0, run = 0;
  std::string time, station, document;
  int32_t number = 0;
  std::string state;
  int32_t machines = 0;
  std::string texts;  // JSON array of the texts the print changed
  std::vector<std::string> codes;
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

  // A run of `document` on `station` begins. `state` is the document's own advancing values as
  // it was opened (JobState). Runs of the same document and station that never ended (the
  // program was killed, the power went) end here: their sent prints become uncertain.
  virtual std::optional<RunStart> beginRun(const std::string& station, const std::string& document,
                                           const std::string& state, const std::string& time) = 0;
  // Runs whose program is known to be gone end as "lost" (on PostgreSQL, where a program's
  // connection says it lives; a no-op on SQLite), so what they sent is uncertain in what is read next.
  virtual bool settleLostRuns(const std::string& time) = 0;
  // The run ended; its prints that were sent and never confirmed become uncertain.
  virtual bool endRun(int64_t run, const std::string& how, const std::string& time) = 0;

  // Print `number` of the run goes out: its record (sent), the codes it took and the document's
  // advancing values after it, in one transaction.
  virtual bool commitSent(int64_t run, int32_t number, const std::string& time, const std::string& texts,
                          const std::string& stateAfter, const std::vector<int64_t>& codes) = 0;
  // Every machine has made the prints up to `number`.
  virtual bool commitPrinted(int64_t run, int32_t number, int32_t machines) = 0;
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
  // A code taken for a print that was never made goes back to the pool.
  virtual bool releaseCode(int64_t id) = 0;
  virtual std::optional<PoolStatus> poolStatus(const std::string& pool) = 0;
  virtual std::optional<std::vector<std::string>> pools() = 0;

  virtual std::optional<std::vector<ReportRow>> report(const ReportFilter& filter) = 0;
  // The advancing values the store holds for the document, or empty when it has none.
  virtual std::optional<std::string> documentState(const std::string& document) = 0;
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
