#include "store/JobStore.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "platform/Ini.h"
#include "store/Migrations.h"

namespace mq {

std::optional<StoreUrl> StoreUrl::parse(const std::string& url, std::string* error) {
  auto startsWith = [&](std::string_view p) { return url.compare(0, p.size(), p) == 0; };
  StoreUrl u;
  if (startsWith("sqlite:")) {
    u.kind = Kind::Sqlite;
    u.target = url.substr(7);
    if (u.target.compare(0, 2, "//") == 0) u.target = u.target.substr(2);  // sqlite:///abs/path
  } else if (startsWith("postgresql://") || startsWith("postgres://")) {
    u.kind = Kind::Postgresql;
    u.target = url;
    // The address is kept in the settings, shown in messages and given on command lines that any
    // user of the machine can list: a password does not belong in it. libpq reads ~/.pgpass.
    const std::size_t from = url.find("://") + 3;
    const std::size_t query = url.find('?', from);
    const std::string authority = url.substr(from, url.find_first_of("/?", from) - from);
    const std::size_t at = authority.rfind('@');
    bool password = at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos;
    for (std::size_t p = query; !password && p != std::string::npos; p = url.find('&', p + 1))
      password = url.compare(p + 1, 9, "password=") == 0;
    if (password) {
      if (error) *error = "the store's address holds a password: put it in ~/.pgpass (or the file PGPASSFILE names) instead";
      return std::nullopt;
    }
  } else {
    if (error) *error = "\"" + url + "\" is not a store: use sqlite:PATH or postgresql://...";
    return std::nullopt;
  }
  if (u.target.empty()) {
    if (error) *error = "\"" + url + "\" names no database";
    return std::nullopt;
  }
  return u;
}

std::string StoreUrl::connectString() const {
  if (kind != Kind::Postgresql || target.find("connect_timeout=") != std::string::npos) return target;
  return target + (target.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=10";
}

namespace {

using soci::into;
using soci::use;
using ll = long long;

// The advisory locks of PostgreSQL that say a run's program lives: (kRunLocks, run id).
constexpr int kRunLocks = 4242;

class SociStore final : public JobStore {
 public:
  explicit SociStore(StoreUrl url) : url_(std::move(url)) {}

  bool connect(int upTo) {
    return guarded([&] {
      if (url_.kind == StoreUrl::Kind::Sqlite) {
        // A busy store (another program writing) is waited for rather than failed at once.
        sql_.open(soci::sqlite3, "db=\"" + url_.target + "\" timeout=30");
        std::string mode;
        sql_ << "PRAGMA journal_mode=WAL", into(mode);
        sql_ << "PRAGMA synchronous=FULL";
        sql_ << "PRAGMA foreign_keys=ON";
      } else {
        sql_.open(soci::postgresql, url_.connectString());
        sql_ << "SET client_min_messages TO WARNING";
      }
      migrate(upTo);
    });
  }

  StoreUrl::Kind kind() const override { return url_.kind; }

  int schemaVersion() override {
    int v = 0;
    guarded([&] { sql_ << "SELECT MAX(version) FROM schema_version", into(v); });
    return v;
  }

  std::optional<RunStart> beginRun(const std::string& station, const std::string& document, const std::string& state,
                                   const std::string& time) override {
    RunStart r;
    if (!transaction([&] {
          for (ll id : lostRuns(station, document)) closeRun(id, "lost", time);
          // A document's first run makes its row; stations that begin it at the same moment make one.
          sql_ << "INSERT INTO documents (document, origin, state, updated) VALUES (:d, :o, :s, :t)"
                  " ON CONFLICT (document) DO NOTHING",
              use(document), use(state), use(state), use(time);
          std::string origin, held;
          sql_ << "SELECT origin, state FROM documents WHERE document = :d" + forUpdate(), into(origin), into(held),
              use(document);
          if (state == origin || state == held) {
            if (held != state) r.resume = held;
          } else {
            // The document's counters or rows were set on purpose: its own values hold from here.
            r.newStart = true;
            sql_ << "UPDATE documents SET origin = :o, state = :s, updated = :t WHERE document = :d", use(state),
                use(state), use(time), use(document);
          }
          int fresh = r.newStart ? 1 : 0;
          ll id = 0;
          sql_ << "INSERT INTO runs (station, document, started, new_start) VALUES (:s, :d, :t, :n) RETURNING id",
              use(station), use(document), use(time), use(fresh), into(id);
          r.run = id;
          // Held while this program's connection lives: a station that dies lets go of its runs.
          if (isPostgres()) sql_ << "SELECT pg_advisory_lock(" + std::to_string(kRunLocks) + ", CAST(:r AS INTEGER))", use(id);
          ll before = 0;
          sql_ << "SELECT COUNT(*) FROM prints WHERE document = :d AND state = 'uncertain'", use(document), into(before);
          r.uncertainBefore = before;
        }))
      return std::nullopt;
    return r;
  }

  bool settleLostRuns(const std::string& time) override {
    if (!isPostgres()) return true;
    return transaction([&] {
      for (ll id : lostRuns({}, {})) closeRun(id, "lost", time);
    });
  }

  bool endRun(int64_t run, const std::string& how, const std::string& time) override {
    if (!transaction([&] { closeRun(run, how, time); })) return false;
    if (isPostgres()) {
      const ll r = run;
      guarded([&] { sql_ << "SELECT pg_advisory_unlock(" + std::to_string(kRunLocks) + ", CAST(:r AS INTEGER))", use(r); });
    }
    return true;
  }

  bool commitSent(int64_t run, int32_t number, const std::string& time, const std::string& texts,
                  const std::string& stateAfter, const std::vector<int64_t>& codes) override {
    return transaction([&] {
      const ll r = run;
      ll id = 0;
      sql_ << "INSERT INTO prints (run_id, station, document, number, sent_at, state, texts)"
              " SELECT id, station, document, :n, :t, 'sent', :x FROM runs WHERE id = :r RETURNING id",
          use(number), use(time), use(texts), use(r), into(id);
      for (int64_t c : codes) {
        const ll code = c;
        sql_ << "UPDATE codes SET print_id = :p WHERE id = :c", use(id), use(code);
      }
      sql_ << "UPDATE documents SET state = :s, updated = :t WHERE document = (SELECT document FROM runs WHERE id = :r)",
          use(stateAfter), use(time), use(r);
    });
  }

  bool commitPrinted(int64_t run, int32_t number, int32_t machines) override {
    return transaction([&] {
      const ll r = run;
      sql_ << "UPDATE codes SET state = 'printed' WHERE state = 'sent' AND print_id IN"
              " (SELECT id FROM prints WHERE run_id = :r AND number <= :n AND state = 'sent')",
          use(r), use(number);
      sql_ << "UPDATE prints SET state = 'printed', machines = :m WHERE run_id = :r AND number <= :n AND state = 'sent'",
          use(machines), use(r), use(number);
    });
  }

  std::optional<ImportResult> importCodes(const std::string& pool, const std::vector<std::string>& codes) override {
    ImportResult result;
    if (!transaction([&] {
          std::string code;
          soci::statement st =
              (sql_.prepare << "INSERT INTO codes (pool, code) VALUES (:p, :c) ON CONFLICT (pool, code) DO NOTHING",
               use(pool), use(code));
          for (const auto& c : codes) {
            code = c;
            st.execute(true);
            if (st.get_affected_rows() > 0) ++result.imported;
            else ++result.refused;
          }
        }))
      return std::nullopt;
    return result;
  }

  std::optional<TakenCode> takeCode(const std::string& pool, int64_t run, const std::string& time) override {
    TakenCode taken;
    bool found = false;
    if (!transaction([&] {
          const ll r = run;
          ll id = 0;
          std::string code;
          // The take need not reach the disk on its own: the print's record, committed in full before
          // anything goes to the line, follows it in the same write-ahead log, so a take that a crash
          // loses belongs to a print that was never sent, and its code is rightly free again.
          if (isPostgres()) sql_ << "SET LOCAL synchronous_commit TO OFF";
          // On PostgreSQL a code another station is taking this moment is skipped, not waited for.
          sql_ << "UPDATE codes SET state = 'sent', run_id = :r, taken_at = :t WHERE id ="
                  " (SELECT id FROM codes WHERE pool = :p AND state = 'free' ORDER BY id LIMIT 1" +
                      (isPostgres() ? std::string(" FOR UPDATE SKIP LOCKED") : std::string()) + ") RETURNING id, code",
              use(r), use(time), use(pool), into(id), into(code);
          found = sql_.got_data();
          taken = {id, code};
        }))
      return std::nullopt;
    error_.clear();
    if (!found) return std::nullopt;
    return taken;
  }

  bool releaseCode(int64_t id) override {
    return transaction([&] {
      const ll c = id;
      sql_ << "UPDATE codes SET state = 'free', run_id = NULL, taken_at = NULL WHERE id = :c AND print_id IS NULL",
          use(c);
    });
  }

  std::optional<PoolStatus> poolStatus(const std::string& pool) override {
    PoolStatus s;
    if (!guarded([&] {
          std::string state;
          ll n = 0;
          soci::statement st =
              (sql_.prepare << "SELECT state, COUNT(*) FROM codes WHERE pool = :p GROUP BY state", into(state), into(n),
               use(pool));
          st.execute();
          while (st.fetch()) {
            if (state == "free") s.free = n;
            else if (state == kSent) s.sent = n;
            else if (state == kPrinted) s.printed = n;
            else if (state == kUncertain) s.uncertain = n;
          }
        }))
      return std::nullopt;
    return s;
  }

  std::optional<std::vector<std::string>> pools() override {
    std::vector<std::string> names;
    if (!guarded([&] {
          std::string name;
          soci::statement st = (sql_.prepare << "SELECT DISTINCT pool FROM codes ORDER BY pool", into(name));
          st.execute();
          while (st.fetch()) names.push_back(name);
        }))
      return std::nullopt;
    return names;
  }

  std::optional<std::vector<ReportRow>> report(const ReportFilter& f) override {
    std::vector<ReportRow> rows;
    if (!guarded([&] {
          ReportRow row;
          ll id = 0, run = 0;
          const ll onlyRun = f.run;
          // Every filter is a bound value; an empty one matches everything.
          soci::statement st =
              (sql_.prepare << "SELECT id, run_id, sent_at, station, document, number, state, machines, texts FROM prints"
                               " WHERE (CAST(:d1 AS TEXT) = '' OR document = :d2)"
                               " AND (CAST(:s1 AS TEXT) = '' OR sent_at >= :s2)"
                               " AND (CAST(:r1 AS BIGINT) = 0 OR run_id = :r2)"
                               " AND (CAST(:x1 AS TEXT) = '' OR state = :x2)"
                               " AND (CAST(:p1 AS TEXT) = '' OR id IN (SELECT print_id FROM codes WHERE pool = :p2))"
                               " ORDER BY id",
               into(id), into(run), into(row.time), into(row.station), into(row.document), into(row.number),
               into(row.state), into(row.machines), into(row.texts), use(f.document), use(f.document), use(f.since),
               use(f.since), use(onlyRun), use(onlyRun), use(f.state), use(f.state), use(f.pool), use(f.pool));
          st.execute();
          while (st.fetch()) {
            row.id = id;
            row.run = run;
            rows.push_back(row);
          }
          std::string code;
          ll printId = 0;
          soci::statement codes =
              (sql_.prepare << "SELECT code FROM codes WHERE print_id = :p ORDER BY id", into(code), use(printId));
          for (auto& r : rows) {
            printId = r.id;
            codes.execute();
            while (codes.fetch()) r.codes.push_back(code);
          }
        }))
      return std::nullopt;
    return rows;
  }

  std::optional<std::string> documentState(const std::string& document) override {
    std::string state;
    soci::indicator ind = soci::i_null;
    if (!guarded([&] { sql_ << "SELECT state FROM documents WHERE document = :d", into(state, ind), use(document); }))
      return std::nullopt;
    if (ind != soci::i_ok) state.clear();
    return state;
  }

  bool documentSaved(const std::string& document, const std::string& state) override {
    return transaction([&] { sql_ << "UPDATE documents SET origin = :s WHERE document = :d", use(state), use(document); });
  }

 private:
  bool isPostgres() const { return url_.kind == StoreUrl::Kind::Postgresql; }
  std::string forUpdate() const { return isPostgres() ? " FOR UPDATE" : ""; }

  bool guarded(const std::function<void()>& f) {
    try {
      f();
      error_.clear();
      return true;
    } catch (const std::exception& e) {
      error_ = e.what();
      while (!error_.empty() && (error_.back() == '\n' || error_.back() == ' ')) error_.pop_back();
      return false;
    }
  }

  // One transaction: committed when `f` returns, rolled back when it throws. SQLite takes its
  // write lock at the start, so two programs never both read and then both write.
  bool transaction(const std::function<void()>& f) {
    bool begun = false;
    const bool ok = guarded([&] {
      sql_ << (isPostgres() ? "BEGIN" : "BEGIN IMMEDIATE");
      begun = true;
      f();
      sql_ << "COMMIT";
      begun = false;
    });
    if (!ok && begun) {
      const std::string why = error_;
      guarded([&] { sql_ << "ROLLBACK"; });
      error_ = why;
    }
    return ok;
  }

  // The runs that never ended and never will. On PostgreSQL: every open run whose program's
  // connection is gone (its lock is free), whichever station it was on. On SQLite, one station's
  // own file: the runs of the same document on this station.
  std::vector<ll> lostRuns(const std::string& station, const std::string& document) {
    std::vector<ll> open, lost;
    ll id = 0;
    soci::statement st =
        isPostgres()
            ? (sql_.prepare << "SELECT id FROM runs WHERE ended IS NULL", into(id))
            : (sql_.prepare << "SELECT id FROM runs WHERE station = :s AND document = :d AND ended IS NULL", into(id),
               use(station), use(document));
    st.execute();
    while (st.fetch()) open.push_back(id);
    if (!isPostgres()) return open;
    const std::string key = std::to_string(kRunLocks);
    for (ll r : open) {
      int free = 0;
      sql_ << "SELECT CASE WHEN pg_try_advisory_lock(" + key + ", CAST(:r AS INTEGER)) THEN 1 ELSE 0 END", use(r),
          into(free);
      if (!free) continue;
      sql_ << "SELECT pg_advisory_unlock(" + key + ", CAST(:r AS INTEGER))", use(r);
      lost.push_back(r);
    }
    return lost;
  }

  void closeRun(ll run, const std::string& how, const std::string& time) {
    sql_ << "UPDATE prints SET state = 'uncertain' WHERE run_id = :r AND state = 'sent'", use(run);
    sql_ << "UPDATE codes SET state = 'uncertain' WHERE run_id = :r AND state = 'sent'", use(run);
    sql_ << "UPDATE runs SET ended = :t, ending = :h WHERE id = :r AND ended IS NULL", use(time), use(how), use(run);
  }

  void migrate(int upTo) {
    const auto steps = migrations(url_.kind);
    if (upTo <= 0) upTo = steps.back().version;
    if (!transaction([&] {
          // Stations that open a new shared store at the same moment take the steps one at a time.
          if (isPostgres()) sql_ << "SELECT pg_advisory_xact_lock(4242170301)";
          sql_ << "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";
          int have = 0;
          soci::indicator ind = soci::i_null;
          sql_ << "SELECT MAX(version) FROM schema_version", into(have, ind);
          if (ind != soci::i_ok) have = 0;
          if (have > steps.back().version)
            throw std::runtime_error("the store was written by a newer build (schema " + std::to_string(have) +
                                     ", this build knows " + std::to_string(steps.back().version) + ")");
          for (const auto& m : steps) {
            if (m.version <= have || m.version > upTo) continue;
            for (const auto& s : m.statements) sql_ << s;
            sql_ << "INSERT INTO schema_version (version) VALUES (:v)", use(m.version);
          }
        }))
      throw std::runtime_error(error_);
  }

  StoreUrl url_;
  soci::session sql_;
};

std::string stateHome() {
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return x;
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/state";
  return ".";
}

std::optional<std::string> setting(const std::string& file, const char* key) {
  if (file.empty()) return std::nullopt;
  auto v = IniFile::load(file).get("Store", key);
  if (v && v->empty()) return std::nullopt;
  return v;
}

}  // namespace

int JobStore::latestSchema() { return migrations(StoreUrl::Kind::Sqlite).back().version; }

std::unique_ptr<JobStore> JobStore::open(const std::string& url, std::string* error, int upTo) {
  auto parsed = StoreUrl::parse(url, error);
  if (!parsed) return nullptr;
  if (parsed->kind == StoreUrl::Kind::Sqlite) {
    const auto dir = std::filesystem::path(parsed->target).parent_path();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  }
  auto store = std::make_unique<SociStore>(*parsed);
  if (!store->connect(upTo)) {
    if (error) *error = url + ": " + store->error();
    return nullptr;
  }
  return store;
}

std::string chooseStoreUrl(const std::string& given, const std::string& settingsFile) {
  if (!given.empty()) return given;
  if (const char* env = std::getenv("MARQUILL_STORE"); env && *env) return env;
  if (auto v = setting(settingsFile, "Url")) return *v;
  return "sqlite:" + stateHome() + "/marquill/marquill.db";
}

std::string chooseStation(const std::string& given, const std::string& settingsFile) {
  if (!given.empty()) return given;
  if (auto v = setting(settingsFile, "Station")) return *v;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0 && host[0]) return host;
  return "station";
}

}  // namespace mq
