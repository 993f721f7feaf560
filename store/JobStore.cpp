#include "store/JobStore.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <mutex>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "platform/Ini.h"
#include "platform/Utf8.h"
#include "store/JobState.h"
#include "store/Migrations.h"
#include "store/RecordTime.h"

namespace mq {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX decoded as libpq decodes the parts of a URI (a malformed escape is kept as it is; libpq
// refuses such an address anyway).
std::string percentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

bool uriHoldsPassword(const std::string& uri) {
  const std::size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return false;
  const std::size_t from = scheme + 3;
  // libpq takes everything up to the first '@' (before any '/') as "user[:password]", a '?' included.
  std::size_t p = from;
  while (p < uri.size() && uri[p] != '@' && uri[p] != '/') ++p;
  std::size_t rest = from;
  if (p < uri.size() && uri[p] == '@') {
    if (uri.substr(from, p - from).find(':') != std::string::npos) return true;
    rest = p + 1;
  }
  const std::size_t query = uri.find('?', rest);
  if (query == std::string::npos) return false;
  for (std::size_t at = query + 1; at <= uri.size();) {
    std::size_t amp = uri.find('&', at);
    if (amp == std::string::npos) amp = uri.size();
    const std::string_view pair(uri.data() + at, amp - at);
    if (percentDecoded(pair.substr(0, pair.find('='))) == "password") return true;
    at = amp + 1;
  }
  return false;
}

std::string shownStoreUrl(const std::string& url) {
  if (url.compare(0, 7, "sqlite:") == 0) return url;
  return url.substr(0, url.find('?'));
}

std::optional<StoreUrl> StoreUrl::parse(const std::string& url, std::string* error) {
  auto startsWith = [&](std::string_view p) { return url.compare(0, p.size(), p) == 0; };
  StoreUrl u;
  if (startsWith("sqlite:")) {
    u.kind = Kind::Sqlite;
    u.target = url.substr(7);
    if (u.target.compare(0, 2, "//") == 0) u.target = u.target.substr(2);  // sqlite:///abs/path
    // A relative path names another file in every folder the program is started from.
    if (!u.target.empty() && u.target.front() != '/') {
      if (error) *error = "\"" + url + "\": the store's path is relative; give it from / (sqlite:/PATH)";
      return std::nullopt;
    }
  } else if (startsWith("postgresql://") || startsWith("postgres://")) {
    u.kind = Kind::Postgresql;
    u.target = url;
    // The address is kept in the settings, shown in messages and given on command lines that any
    // user of the machine can list: a password does not belong in it. libpq reads ~/.pgpass.
    if (uriHoldsPassword(url)) {
      if (error) *error = "the store's address holds a password: put it in ~/.pgpass (or the file PGPASSFILE names) instead";
      return std::nullopt;
    }
  } else {
    if (error) *error = "\"" + shownStoreUrl(url) + "\" is not a store: use sqlite:PATH or postgresql://...";
    return std::nullopt;
  }
  if (u.target.empty()) {
    if (error) *error = "\"" + shownStoreUrl(url) + "\" names no database";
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
// And those that say a station's program lives: (kStationLocks, the station's row id).
constexpr int kStationLocks = 4243;

constexpr const char* kNoSuchStore = "no such store (marquill-cli store init makes one)";

// "file:" URI of an absolute path for SQLite: every byte but letters, digits and "/-._~" escaped.
std::string sqliteUri(const std::string& path, const char* mode) {
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char e[4];
      std::snprintf(e, sizeof e, "%%%02X", c);
      uri += e;
    }
  }
  return uri + "?mode=" + mode;
}

// Why `pool` cannot name a pool, or empty: a name is one line of text, as a label's "pool:NAME"
// and the lists that show it hold it.
std::string poolNameFault(const std::string& pool) {
  if (pool.empty()) return "a pool needs a name";
  for (unsigned char c : pool)
    if (c < 0x20 || c == 0x7F) return "a pool's name is one line of text without control characters";
  return {};
}

// Makes the folders of `dir` that are missing, each 0700: the store holds every pool's codes.
bool makeFolders(const std::filesystem::path& dir, std::string* why) {
  if (dir.empty() || std::filesystem::exists(dir)) return true;
  if (!makeFolders(dir.parent_path(), why)) return false;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = dir.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// PostgreSQL keeps text as UTF-8 and refuses other bytes, but a file's name is bytes (one made
// under a GBK locale is not UTF-8). Such a name is kept marked: a leading \x01, then its bytes with
// every one that is not part of UTF-8 text, and every '%' and \x01, as %XX. A valid name is kept as
// it is, so stores written before read the same; one that would start with the mark is marked too.
constexpr char kMarked = '\x01';

std::string storedName(const std::string& name) {
  if (isUtf8(name) && (name.empty() || name[0] != kMarked)) return name;
  std::string out(1, kMarked);
  char hex[4];
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = utf8Length(name, i);
    const auto c = static_cast<unsigned char>(name[i]);
    if (n == 0 || c == '%' || c == static_cast<unsigned char>(kMarked)) {
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
      ++i;
    } else {
      out.append(name, i, n);
      i += n;
    }
  }
  return out;
}

std::string givenName(const std::string& stored) {
  if (stored.empty() || stored[0] != kMarked) return stored;
  std::string out;
  for (std::size_t i = 1; i < stored.size(); ++i) {
    if (stored[i] == '%' && i + 2 < stored.size() && std::isxdigit(static_cast<unsigned char>(stored[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(stored[i + 2]))) {
      out += static_cast<char>(std::stoi(stored.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += stored[i];
    }
  }
  return out;
}

class SociStore final : public JobStore {
 public:
  explicit SociStore(StoreUrl url) : url_(std::move(url)) {}

  bool connect(StoreAccess access, int upTo) {
    access_ = access;
    return guarded([&] {
      openSession(url_.connectString());
      if (!isPostgres() && access != StoreAccess::Read) checkIntact();
      migrate(access, upTo);
    });
  }

  void setDeadline(std::chrono::milliseconds deadline) override {
    deadline_ = deadline;
    guarded([&] { applyDeadline(); });
  }

  void interrupt() override {
    std::lock_guard<std::mutex> lock(handle_);
    interrupted_ = true;
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
    if (sqlite_) sqlite_api::sqlite3_interrupt(sqlite_);
  }

  bool connectionLost() override {
    if (!sql_.get_backend()) return true;
    if (!isPostgres()) return false;
    auto* be = static_cast<soci::postgresql_session_backend*>(sql_.get_backend());
    if (!be->conn_) return true;
    // An idle connection whose server went (restarted, shut down) has its end waiting to be read.
    // (Its last words, then the end of the line: read until that is seen or nothing more waits.)
    for (int reads = 0; reads < 8 && PQstatus(be->conn_) == CONNECTION_OK; ++reads) {
      pollfd p{PQsocket(be->conn_), POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || !PQconsumeInput(be->conn_)) break;
    }
    return PQstatus(be->conn_) != CONNECTION_OK;
  }

  bool reconnect() override {
    {
      std::lock_guard<std::mutex> lock(handle_);
      socket_ = -1;
      sqlite_ = nullptr;
    }
    if (isPostgres()) stationLocks_.clear();
    return guarded([&] {
      sql_.close();
      // Within the deadline where the address names no time of its own (libpq counts whole
      // seconds, at least 2).
      std::string target = url_.connectString();
      if (isPostgres() && deadline_.count() > 0 && url_.target.find("connect_timeout=") == std::string::npos)
        target = url_.target + (url_.target.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=" +
                 std::to_string(std::max<int64_t>(2, (deadline_.count() + 999) / 1000));
      openSession(target);
    });
  }

  using JobStore::beginRun;
  StoreUrl::Kind kind() const override { return url_.kind; }

  int schemaVersion() override {
    int v = 0;
    guarded([&] { sql_ << "SELECT MAX(version) FROM schema_version", into(v); });
    return v;
  }

  std::optional<std::string> labelFor(const std::string& givenId, const std::vector<std::string>& givenNames,
                                      const std::string& givenNewId) override {
    const std::vector<std::string> names = in(givenNames);
    const std::string newId = in(givenNewId);
    std::string label = in(givenId);
    if (!transaction([&] {
          if (label.empty()) {
            for (const auto& n : names) {
              std::string found;
              sql_ << "SELECT label FROM label_names WHERE name = :n", use(n), into(found);
              if (sql_.got_data() && !found.empty()) {
                label = found;
                break;
              }
            }
            if (label.empty()) {
              label = newId;
            } else if (!isLabelId(label)) {
              // Known by its path alone, from before labels had identities: it takes one now, and
              // its record comes with it.
              sql_ << "UPDATE documents SET document = :n WHERE document = :o", use(newId), use(label);
              sql_ << "UPDATE runs SET label = :n WHERE label = :o", use(newId), use(label);
              sql_ << "UPDATE label_names SET label = :n WHERE label = :o", use(newId), use(label);
              label = newId;
            }
          }
          for (const auto& n : names)
            sql_ << "INSERT INTO label_names (name, label) VALUES (:n, :l)"
                    " ON CONFLICT (name) DO UPDATE SET label = excluded.label",
                use(n), use(label);
        }))
      return std::nullopt;
    return out(label);
  }

  std::optional<std::string> knownLabel(const std::string& id, const std::vector<std::string>& givenNames) override {
    if (!id.empty()) return id;
    const std::vector<std::string> names = in(givenNames);
    std::string label;
    if (!guarded([&] {
          for (const auto& n : names) {
            std::string found;
            sql_ << "SELECT label FROM label_names WHERE name = :n", use(n), into(found);
            if (sql_.got_data() && !found.empty()) {
              label = found;
              return;
            }
          }
        }))
      return std::nullopt;
    return out(label);
  }

  std::optional<RunStart> beginRun(const RunRequest& given) override {
    RunRequest q = given;
    q.station = in(q.station);
    q.label = in(q.label);
    q.document = in(q.document);
    RunStart r;
    if (!transaction([&] {
          for (ll id : lostRuns()) closeRun(id, "lost", q.time);
          // One program at a time prints a label's counters and rows; codes of a pool are shared.
          if (hasAdvancingValues(q.state)) {
            std::string station, since;
            sql_ << "SELECT station, started FROM runs WHERE label = :l AND ended IS NULL ORDER BY id LIMIT 1",
                use(q.label), into(station), into(since);
            if (sql_.got_data()) {
              r.heldBy = out(station);
              r.heldSince = since;
              return;
            }
          }
          startOf(q.label, q.state, q.from, true, q.time, r);
          const int fresh = r.newStart ? 1 : 0, restarted = q.from == StartFrom::Document ? 1 : 0;
          ll id = 0;
          sql_ << "INSERT INTO runs (station, document, started, new_start, label, start_state, restarted)"
                  " VALUES (:s, :d, :t, :n, :l, :x, :r) RETURNING id",
              use(q.station), use(q.document), use(q.time), use(fresh), use(q.label), use(r.start), use(restarted),
              into(id);
          r.run = id;
          // Held while this program lives: a station that dies lets go of its runs.
          holdRun(id);
        }))
      return std::nullopt;
    return r;
  }

  std::optional<RunStart> nextStart(const std::string& label, const std::string& state, StartFrom from) override {
    RunStart r;
    const std::string key = in(label);
    if (!guarded([&] { startOf(key, state, from, false, {}, r); })) return std::nullopt;
    return r;
  }

  bool settleLostRuns(const std::string& time) override {
    // Looked at first without the write lock: most opens find nothing to settle, and a store that
    // may only be read is read all the same.
    bool any = false;
    if (!guarded([&] { any = !lostRuns().empty(); })) return false;
    if (!any) return true;
    return transaction([&] {
      for (ll id : lostRuns()) closeRun(id, "lost", time);
    });
  }

  bool endRun(int64_t run, const std::string& how, const std::string& time) override {
    if (!transaction([&] { closeRun(run, how, time); })) return false;
    if (isPostgres()) {
      const ll r = run;
      guarded([&] { sql_ << "SELECT pg_advisory_unlock(" + std::to_string(kRunLocks) + ", CAST(:r AS INTEGER))", use(r); });
      held_.erase(run);
    } else if (auto it = runLocks_.find(run); it != runLocks_.end()) {
      ::unlink(runLockPath(run).c_str());
      ::close(it->second);
      runLocks_.erase(it);
      held_.erase(run);
    }
    return true;
  }

  bool commitSent(int64_t run, int32_t number, const std::string& time, const std::string& texts,
                  const std::string& stateAfter, const std::vector<int64_t>& codes) override {
    return transaction([&] {
      const ll r = run;
      ll id = 0;
      sql_ << "INSERT INTO prints (run_id, station, document, number, sent_at, state, texts, state_after)"
              " SELECT id, station, document, :n, :t, 'sent', :x, :a FROM runs WHERE id = :r RETURNING id",
          use(number), use(time), use(texts), use(stateAfter), use(r), into(id);
      for (int64_t c : codes) {
        const ll code = c;
        sql_ << "UPDATE codes SET print_id = :p WHERE id = :c", use(id), use(code);
      }
      sql_ << "UPDATE documents SET state = :s, updated = :t WHERE document = (SELECT label FROM runs WHERE id = :r)",
          use(stateAfter), use(time), use(r);
    });
  }

  bool withdrawSent(int64_t run, int32_t number, const std::string& stateAfter, const std::string& stateBefore,
                    const std::vector<int64_t>& codes) override {
    return transaction([&] {
      const ll r = run;
      ll id = 0;
      sql_ << "SELECT id FROM prints WHERE run_id = :r AND number = :n", use(r), use(number), into(id);
      if (sql_.got_data()) {
        sql_ << "UPDATE codes SET state = 'free', run_id = NULL, taken_at = NULL, print_id = NULL WHERE print_id = :p",
            use(id);
        sql_ << "UPDATE prints SET state = 'withdrawn' WHERE id = :p AND state IN ('sent', 'uncertain')", use(id);
        sql_ << "UPDATE documents SET state = :b WHERE state = :a AND document = (SELECT label FROM runs WHERE id = :r)",
            use(stateBefore), use(stateAfter), use(r);
      }
      // Codes no print holds, still this run's: never sent, free again (and no other run's).
      for (int64_t c : codes) {
        const ll code = c;
        sql_ << "UPDATE codes SET state = 'free', run_id = NULL, taken_at = NULL"
                " WHERE id = :c AND run_id = :r AND print_id IS NULL AND state = 'sent'",
            use(code), use(r);
      }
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

  bool commitRepeat(int64_t run, int32_t machine, int32_t number, int32_t due, const std::string& time) override {
    return transaction([&] {
      const ll r = run;
      sql_ << "INSERT INTO repeats (run_id, machine, number, due, at) VALUES (:r, :m, :n, :d, :t)", use(r), use(machine),
          use(number), use(due), use(time);
    });
  }

  bool commitVerification(int64_t run, int32_t number, int32_t machine, const std::string& state,
                          const std::string& expected, const std::string& read, const std::string& time) override {
    return transaction([&] {
      const ll r = run;
      sql_ << "INSERT INTO verifications (run_id, number, machine, state, expected, reading, at)"
              " VALUES (:r, :n, :m, :s, :e, :x, :t)",
          use(r), use(number), use(machine), use(state), use(expected), use(read), use(time);
      if (state == "verified")
        sql_ << "UPDATE codes SET verified_at = :t WHERE verified_at IS NULL AND print_id IN"
                " (SELECT id FROM prints WHERE run_id = :r AND number = :n)",
            use(time), use(r), use(number);
    });
  }

  bool withdrawPrints(int64_t run, int32_t from, const std::string& stateBefore, const std::string& time) override {
    return transaction([&] {
      const ll r = run;
      sql_ << "UPDATE codes SET state = 'free', print_id = NULL, run_id = NULL, taken_at = NULL WHERE state = 'sent'"
              " AND print_id IN (SELECT id FROM prints WHERE run_id = :r AND number >= :n AND state = 'sent')",
          use(r), use(from);
      ll withdrawn = 0;
      sql_ << "SELECT COUNT(*) FROM prints WHERE run_id = :r AND number >= :n AND state = 'sent'", use(r), use(from),
          into(withdrawn);
      sql_ << "UPDATE prints SET state = 'withdrawn' WHERE run_id = :r AND number >= :n AND state = 'sent'", use(r),
          use(from);
      if (withdrawn > 0)
        sql_ << "UPDATE documents SET state = :s, updated = :t WHERE document = (SELECT label FROM runs WHERE id = :r)",
            use(stateBefore), use(time), use(r);
    });
  }

  std::optional<ImportResult> importCodes(const std::string& pool, const std::vector<std::string>& codes) override {
    ImportResult result;
    if (std::string why = poolNameFault(pool); !why.empty()) {
      error_ = why;
      return std::nullopt;
    }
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

  std::optional<std::vector<std::string>> nextCodes(const std::string& pool, int count) override {
    std::vector<std::string> codes;
    if (!guarded([&] {
          std::string code;
          soci::statement st = (sql_.prepare << "SELECT code FROM codes WHERE pool = :p AND state = 'free' ORDER BY id LIMIT :n",
                                into(code), use(pool), use(count));
          st.execute();
          while (st.fetch()) codes.push_back(code);
        }))
      return std::nullopt;
    return codes;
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
            else if (state == kNotPrinted) s.notPrinted = n;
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

  bool putField(const std::string& station, const std::string& name, const std::string& value,
                const std::string& time) override {
    return transaction([&] {
      sql_ << "INSERT INTO fields (station, name, value, set_at) VALUES (:s, :n, :v, :t)"
              " ON CONFLICT (station, name) DO UPDATE SET value = excluded.value, set_at = excluded.set_at",
          use(station), use(name), use(value), use(time);
    });
  }

  std::optional<std::vector<std::pair<std::string, std::string>>> fields(const std::string& station) override {
    std::vector<std::pair<std::string, std::string>> out;
    if (!guarded([&] {
          std::string name, value;
          soci::statement st =
              (sql_.prepare << "SELECT name, value FROM fields WHERE station = :s ORDER BY name", use(station), into(name),
               into(value));
          st.execute();
          while (st.fetch()) out.emplace_back(name, value);
        }))
      return std::nullopt;
    return out;
  }

  bool putStation(const StationRow& given) override {
    StationRow r = given;
    r.name = in(r.name);
    ll id = 0;
    const ll count = r.count, uncertain = r.uncertainToday, failed = r.failedToday, beat = r.beatAt;
    if (!transaction([&] {
          sql_ << "INSERT INTO stations (name, host, version, state, label, count, machines, message, fields, rate,"
                  " uncertain_today, failed_today, pools, heartbeat, beat_at, period, page)"
                  " VALUES (:n, :h, :v, :s, :l, :c, :m, :g, :f, :r, :u, :x, :p, :t, :b, :d, :w)"
                  " ON CONFLICT (name) DO UPDATE SET host = excluded.host, version = excluded.version,"
                  " state = excluded.state, label = excluded.label, count = excluded.count,"
                  " machines = excluded.machines, message = excluded.message, fields = excluded.fields,"
                  " rate = excluded.rate, uncertain_today = excluded.uncertain_today,"
                  " failed_today = excluded.failed_today, pools = excluded.pools, heartbeat = excluded.heartbeat,"
                  " beat_at = excluded.beat_at, period = excluded.period, page = excluded.page RETURNING id",
              use(r.name), use(r.host), use(r.version), use(r.state), use(r.label), use(count), use(r.machines),
              use(r.message), use(r.fields), use(r.rate), use(uncertain), use(failed), use(r.pools), use(r.heartbeat),
              use(beat), use(r.period), use(r.page), into(id);
          // The row is this program's while it lives; a row another living program keeps is not
          // taken over (the transaction goes back).
          if (!holdStation(id))
            throw std::runtime_error("station \"" + given.name + "\" is kept by another program that runs now");
        }))
      return false;
    return true;
  }

  bool leaveStation(const std::string& givenName, const std::string& time) override {
    const std::string name = in(givenName);
    ll id = 0;
    bool found = false;
    if (!transaction([&] {
          sql_ << "UPDATE stations SET state = 'off', heartbeat = :t WHERE name = :n RETURNING id", use(time),
              use(name), into(id);
          found = sql_.got_data();
        }))
      return false;
    if (!found || !stationLocks_.count(id)) return true;
    if (isPostgres()) {
      guarded([&] { sql_ << "SELECT pg_advisory_unlock(" + std::to_string(kStationLocks) + ", CAST(:r AS INTEGER))", use(id); });
    } else {
      ::close(stationLocks_[id]);
    }
    stationLocks_.erase(id);
    return true;
  }

  std::optional<std::vector<StationRow>> stations(int64_t now) override {
    std::vector<StationRow> rows;
    if (!guarded([&] {
          std::set<ll> held;
          if (isPostgres()) {
            // One look at the server's lock table says which stations' programs live.
            ll key = 0;
            soci::statement locks =
                (sql_.prepare << "SELECT CAST(objid AS BIGINT) FROM pg_locks WHERE locktype = 'advisory' AND granted"
                                 " AND classid = " + std::to_string(kStationLocks) + " AND objsubid = 2",
                 into(key));
            locks.execute();
            while (locks.fetch()) held.insert(key);
          }
          StationRow r;
          ll id = 0, count = 0, uncertain = 0, failed = 0, beat = 0;
          soci::statement st =
              (sql_.prepare << "SELECT id, name, host, version, state, label, count, machines, message, fields, rate,"
                               " uncertain_today, failed_today, pools, heartbeat, beat_at, period, page FROM stations"
                               " ORDER BY name",
               into(id), into(r.name), into(r.host), into(r.version), into(r.state), into(r.label), into(count),
               into(r.machines), into(r.message), into(r.fields), into(r.rate), into(uncertain), into(failed),
               into(r.pools), into(r.heartbeat), into(beat), into(r.period), into(r.page));
          st.execute();
          while (st.fetch()) {
            StationRow row = r;
            row.name = out(r.name);
            row.count = count;
            row.uncertainToday = uncertain;
            row.failedToday = failed;
            row.beatAt = beat;
            if (row.state != "off") {
              const bool alive = isPostgres() ? held.count(id) > 0 : !stationLockFree(id);
              row.lost = !alive || now - beat > 3 * int64_t{std::max(1, row.period)};
            }
            rows.push_back(row);
          }
        }))
      return std::nullopt;
    return rows;
  }

  std::optional<int64_t> uncertainSince(const std::string& station, const std::string& since) override {
    const std::string name = in(station);
    ll n = 0;
    if (!guarded([&] {
          sql_ << "SELECT COUNT(*) FROM prints WHERE station = :s AND state = 'uncertain' AND sent_at >= :t", use(name),
              use(since), into(n);
        }))
      return std::nullopt;
    return n;
  }

  std::optional<std::vector<ReportRow>> report(const ReportFilter& given) override {
    ReportFilter f = given;
    f.document = in(f.document);
    f.label = in(f.label);
    f.station = in(f.station);
    std::vector<ReportRow> rows;
    if (!guarded([&] {
          ReportRow row;
          ll id = 0, run = 0;
          const ll onlyRun = f.run;
          // The record's times are local with their zone (older ones without): the text narrows
          // the rows down (no zone is more than a day from UTC), the instants decide.
          const std::string since = f.since ? utcRecordText(*f.since - 86400) : std::string();
          // Every filter is a bound value; an empty one matches everything.
          soci::statement st =
              (sql_.prepare << "SELECT id, run_id, sent_at, station, document, number, state, machines, texts FROM prints"
                               " WHERE (CAST(:d1 AS TEXT) = '' OR document = :d2)"
                               " AND (CAST(:s1 AS TEXT) = '' OR sent_at >= :s2)"
                               " AND (CAST(:r1 AS BIGINT) = 0 OR run_id = :r2)"
                               " AND (CAST(:x1 AS TEXT) = '' OR state = :x2)"
                               " AND (CAST(:p1 AS TEXT) = '' OR id IN (SELECT print_id FROM codes WHERE pool = :p2))"
                               " AND (CAST(:l1 AS TEXT) = '' OR run_id IN (SELECT id FROM runs WHERE label = :l2))"
                               " AND (CAST(:t1 AS TEXT) = '' OR station = :t2)"
                               " ORDER BY id",
               into(id), into(run), into(row.time), into(row.station), into(row.document), into(row.number),
               into(row.state), into(row.machines), into(row.texts), use(f.document), use(f.document), use(since),
               use(since), use(onlyRun), use(onlyRun), use(f.state), use(f.state), use(f.pool), use(f.pool),
               use(f.label), use(f.label), use(f.station), use(f.station));
          st.execute();
          while (st.fetch()) {
            if (f.since)
              if (auto at = parseIsoTime(row.time); at && *at < *f.since) continue;
            row.id = id;
            row.run = run;
            rows.push_back(row);
          }
          addRepeats(f, since, rows);
          std::string code;
          ll printId = 0;
          soci::statement codes =
              (sql_.prepare << "SELECT code FROM codes WHERE print_id = :p ORDER BY id", into(code), use(printId));
          // The worst a scanner read of the print: a mismatch over a no-read over verified.
          std::string seen, reading;
          ll runId = 0;
          int32_t number = 0;
          soci::statement reads =
              (sql_.prepare << "SELECT state, reading FROM verifications WHERE run_id = :r AND number = :n ORDER BY id",
               into(seen), into(reading), use(runId), use(number));
          auto rank = [](const std::string& s) { return s == "mismatch" ? 3 : s == "noread" ? 2 : s == "verified" ? 1 : 0; };
          for (auto& r : rows) {
            printId = r.id;
            codes.execute();
            while (codes.fetch()) r.codes.push_back(code);
            r.station = out(r.station);
            r.document = out(r.document);
            if (r.due > 0) continue;
            runId = r.run;
            number = r.number;
            reads.execute();
            r.verified = "unverified";
            while (reads.fetch())
              if (rank(seen) > rank(r.verified)) {
                r.verified = seen;
                r.read = seen == "mismatch" ? reading : std::string();
              }
          }
          if (!f.verified.empty())
            std::erase_if(rows, [&](const ReportRow& r) { return r.verified != f.verified; });
        }))
      return std::nullopt;
    return rows;
  }

  bool resolvePrint(int64_t id, bool printed, const std::string& time) override {
    bool found = false;
    const bool ok = transaction([&] {
      const ll p = id;
      const std::string to = printed ? kPrinted : kNotPrinted;
      std::string state;
      sql_ << "SELECT state FROM prints WHERE id = :p", use(p), into(state);
      if (!sql_.got_data() || state != kUncertain) return;
      found = true;
      sql_ << "UPDATE prints SET state = :s, checked_at = :t WHERE id = :p", use(to), use(time), use(p);
      // A code of a print that was not made is not handed out again: it may be on a product all
      // the same (a label half printed), so it stays out of the pool, marked as the print.
      sql_ << "UPDATE codes SET state = :s WHERE print_id = :p AND state = 'uncertain'", use(to), use(p);
    });
    if (ok && !found) {
      error_ = "print " + std::to_string(id) + " is not uncertain";
      return false;
    }
    return ok;
  }

  std::optional<std::string> documentState(const std::string& document) override {
    std::string state;
    soci::indicator ind = soci::i_null;
    const std::string key = in(document);
    if (!guarded([&] { sql_ << "SELECT state FROM documents WHERE document = :d", into(state, ind), use(key); }))
      return std::nullopt;
    if (ind != soci::i_ok) state.clear();
    return state;
  }

  bool startTaken(const std::string& label, const std::string& origin, const std::string& start,
                  const std::string& time) override {
    const std::string key = in(label);
    return transaction([&] {
      sql_ << "UPDATE documents SET origin = :o, state = :s, updated = :t WHERE document = :d", use(origin), use(start),
          use(time), use(key);
    });
  }

  bool documentSaved(const std::string& document, const std::string& state) override {
    const std::string key = in(document);
    return transaction([&] { sql_ << "UPDATE documents SET origin = :s WHERE document = :d", use(state), use(key); });
  }

 private:
  bool isPostgres() const { return url_.kind == StoreUrl::Kind::Postgresql; }
  // Names and stations as the back end keeps them, and back (SQLite keeps bytes as given).
  std::string in(const std::string& name) const { return isPostgres() ? storedName(name) : name; }
  std::vector<std::string> in(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(in(n));
    return out;
  }
  std::string out(const std::string& name) const { return isPostgres() ? givenName(name) : name; }

  // The repeats the filter takes, each as an uncertain row right after its print's (or at the end
  // when that print is not listed), carrying the repeated print's texts and codes.
  void addRepeats(const ReportFilter& f, const std::string& since, std::vector<ReportRow>& rows) {
    if (!f.state.empty() && f.state != kUncertain) return;
    ReportRow row;
    ll id = 0, run = 0;
    std::string dueTexts;
    soci::indicator dueInd = soci::i_null;
    const ll onlyRun = f.run;
    soci::statement st =
        (sql_.prepare << "SELECT p.id, r.run_id, r.at, p.station, p.document, r.number, r.due, r.machine, p.texts, q.texts"
                         " FROM repeats r JOIN prints p ON p.run_id = r.run_id AND p.number = r.number"
                         " LEFT JOIN prints q ON q.run_id = r.run_id AND q.number = r.due"
                         " WHERE (CAST(:d1 AS TEXT) = '' OR p.document = :d2)"
                         " AND (CAST(:s1 AS TEXT) = '' OR r.at >= :s2)"
                         " AND (CAST(:r1 AS BIGINT) = 0 OR r.run_id = :r2)"
                         " AND (CAST(:p1 AS TEXT) = '' OR p.id IN (SELECT print_id FROM codes WHERE pool = :p2))"
                         " AND (CAST(:t1 AS TEXT) = '' OR p.station = :t2)"
                         " ORDER BY r.id",
         into(id), into(run), into(row.time), into(row.station), into(row.document), into(row.number), into(row.due),
         into(row.machine), into(row.texts), into(dueTexts, dueInd), use(f.document), use(f.document), use(since),
         use(since), use(onlyRun), use(onlyRun), use(f.pool), use(f.pool), use(f.station), use(f.station));
    st.execute();
    while (st.fetch()) {
      if (f.since)
        if (auto at = parseIsoTime(row.time); at && *at < *f.since) continue;
      row.id = id;
      row.run = run;
      row.state = kUncertain;
      row.machines = 1;
      auto texts = nlohmann::json::parse(row.texts, nullptr, false);
      if (!texts.is_array()) texts = nlohmann::json::array();
      std::string due;
      const auto dueList = nlohmann::json::parse(dueInd == soci::i_ok ? dueTexts : "[]", nullptr, false);
      if (dueList.is_array())
        for (const auto& t : dueList)
          if (t.is_object() && t.contains("text") && t["text"].is_string())
            due += (due.empty() ? "" : " ") + t["text"].get<std::string>();
      texts.push_back({{"kind", "due"}, {"text", due}});
      ReportRow r = row;
      r.texts = texts.dump();
      // After the print it repeats and the repeats of it already placed.
      auto at = std::find_if(rows.begin(), rows.end(), [&](const ReportRow& x) {
        return x.run == r.run && x.number == r.number && x.due == 0;
      });
      if (at == rows.end()) {
        rows.push_back(r);
        continue;
      }
      ++at;
      while (at != rows.end() && at->run == r.run && at->number == r.number && at->due != 0) ++at;
      rows.insert(at, r);
    }
  }
  std::string forUpdate() const { return isPostgres() ? " FOR UPDATE" : ""; }

  bool guarded(const std::function<void()>& f) {
    try {
      f();
      error_.clear();
      return true;
    } catch (const std::exception& e) {
      error_ = e.what();
      while (!error_.empty() && (error_.back() == '\n' || error_.back() == ' ')) error_.pop_back();
      if (interrupted_.exchange(false))
        error_ = "no answer within " + std::to_string(deadline_.count()) + " ms, broken off (" + error_ + ")";
      return false;
    }
  }

  // Opens the connection (`target`: PostgreSQL's connect string) with its settings and deadline,
  // and takes the handles interrupt() reaches.
  void openSession(const std::string& target) {
    interrupted_ = false;
    if (isPostgres()) {
      sql_.open(soci::postgresql, target);
      sql_ << "SET client_min_messages TO WARNING";
    } else {
      // The file is named as a URI, every byte of its path escaped, so that no character of the
      // path (a quote, a space, '?') changes what is opened; the mode says whether it may be
      // written, and that it is never made here (open() makes a new store's file).
      const char* mode = access_ == StoreAccess::Read ? "ro" : "rw";
      // A busy store (another program writing) is waited for rather than failed at once; a
      // connection with a deadline waits no longer than that.
      sql_.open(soci::sqlite3, "db=" + sqliteUri(url_.target, mode) + " timeout=30");
      if (access_ != StoreAccess::Read) {
        std::string journal;
        sql_ << "PRAGMA journal_mode=WAL", into(journal);
        sql_ << "PRAGMA synchronous=FULL";
      }
      sql_ << "PRAGMA foreign_keys=ON";
    }
    applyDeadline();
    std::lock_guard<std::mutex> lock(handle_);
    if (isPostgres()) socket_ = PQsocket(static_cast<soci::postgresql_session_backend*>(sql_.get_backend())->conn_);
    else sqlite_ = static_cast<soci::sqlite3_session_backend*>(sql_.get_backend())->conn_;
  }

  void applyDeadline() {
    if (deadline_.count() <= 0) return;
    // A little inside the deadline, so that a call the store gives up says why (a lock held, a
    // statement cancelled) before the line is stopped for want of an answer.
    const std::string ms = std::to_string(std::max<int64_t>(1, deadline_.count() * 4 / 5));
    if (!isPostgres()) {
      sql_ << "PRAGMA busy_timeout = " + ms;
      return;
    }
    sql_ << "SET statement_timeout = " + ms;
    sql_ << "SET lock_timeout = " + ms;
    // Over TCP: data the server does not acknowledge in time, or a silent idle line, ends the
    // connection instead of holding the program for the minutes the network takes to give up.
    // (A Unix socket has neither; the options are refused there, and that is fine.)
    const int fd = PQsocket(static_cast<soci::postgresql_session_backend*>(sql_.get_backend())->conn_);
    const unsigned int user = static_cast<unsigned int>(deadline_.count());
    const int on = 1, idle = static_cast<int>(std::max<int64_t>(1, deadline_.count() / 1000)), interval = 1, count = 3;
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &user, sizeof user);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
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

  static bool isLabelId(const std::string& key) {
    return key.size() == 32 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
  }

  // Where a run of the label would start (see RunStart); with `write`, the label's row is made
  // when it has none and takes what a new start sets.
  void startOf(const std::string& label, const std::string& state, StartFrom from, bool write, const std::string& time,
               RunStart& r) {
    if (write)
      // A label's first run makes its row; stations that begin it at the same moment make one.
      sql_ << "INSERT INTO documents (document, origin, state, updated) VALUES (:d, :o, :s, :t)"
              " ON CONFLICT (document) DO NOTHING",
          use(label), use(state), use(state), use(time);
    std::string origin = state, held = state;
    sql_ << "SELECT origin, state FROM documents WHERE document = :d" + (write ? forUpdate() : std::string()),
        into(origin), into(held), use(label);
    const MergedStart merged = mergeStart(state, origin, held, from);
    r.start = merged.state;
    r.newStart = !merged.fromDocument.empty();
    if (merged.state != state) r.resume = merged.state;
    ll before = 0;
    sql_ << "SELECT COUNT(*) FROM prints WHERE state = 'uncertain' AND run_id IN (SELECT id FROM runs WHERE label = :l)",
        use(label), into(before);
    r.uncertainBefore = before;
    std::string start, last;
    soci::indicator si = soci::i_null, li = soci::i_null;
    soci::statement st =
        (sql_.prepare << "SELECT r.start_state, p.state_after FROM runs r JOIN prints p ON p.run_id = r.id"
                         " WHERE r.label = :l AND r.start_state IS NOT NULL AND p.state_after IS NOT NULL"
                         // A print the machines held unprinted at their stop (withdrawn) was never made: its
                         // values are the next run's to print.
                         " AND p.number = (SELECT MAX(number) FROM prints WHERE run_id = r.id AND state <> 'withdrawn')"
                         " ORDER BY r.id",
         into(start, si), into(last, li), use(label));
    st.execute();
    while (st.fetch())
      if (si == soci::i_ok && li == soci::i_ok) r.history.emplace_back(start, last);
  }

  // A station's row is held like a run: an advisory lock of the connection (PostgreSQL), a file
  // lock beside the store (SQLite). False when another program holds it.
  bool holdStation(ll id) {
    if (stationLocks_.count(id)) return true;
    if (isPostgres()) {
      int got = 0;
      sql_ << "SELECT CASE WHEN pg_try_advisory_lock(" + std::to_string(kStationLocks) + ", CAST(:r AS INTEGER)) THEN 1 ELSE 0 END",
          use(id), into(got);
      if (!got) return false;
      stationLocks_[id] = -1;
      return true;
    }
    const std::string folder = url_.target + ".stations";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      throw std::runtime_error("cannot make " + folder + ": " + std::strerror(errno));
    const std::string path = stationLockPath(id);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot make " + path + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return false;
    }
    stationLocks_[id] = fd;
    return true;
  }

  std::string stationLockPath(ll id) const { return url_.target + ".stations/station-" + std::to_string(id); }

  // Whether nobody holds the station's lock file (another open of it by this program counts as
  // held: a file lock is the open file's).
  bool stationLockFree(ll id) const {
    if (stationLocks_.count(id)) return false;
    const int fd = ::open(stationLockPath(id).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
  }

  // The runs that never ended and never will: every open run whose program is gone (its lock is
  // free), whichever station it was on.
  std::vector<ll> lostRuns() {
    std::vector<ll> open, lost;
    ll id = 0;
    soci::statement st = (sql_.prepare << "SELECT id FROM runs WHERE ended IS NULL", into(id));
    st.execute();
    while (st.fetch()) open.push_back(id);
    if (!isPostgres()) {
      for (ll r : open)
        if (!held_.count(r) && runLockFree(r)) lost.push_back(r);
      return lost;
    }
    const std::string key = std::to_string(kRunLocks);
    for (ll r : open) {
      // A session's own advisory locks are granted to it again: its own runs are not asked about.
      if (held_.count(r)) continue;
      int free = 0;
      sql_ << "SELECT CASE WHEN pg_try_advisory_lock(" + key + ", CAST(:r AS INTEGER)) THEN 1 ELSE 0 END", use(r),
          into(free);
      if (!free) continue;
      sql_ << "SELECT pg_advisory_unlock(" + key + ", CAST(:r AS INTEGER))", use(r);
      lost.push_back(r);
    }
    return lost;
  }

  // A SQLite store's runs are held by a file lock each, in a folder beside the store: the
  // kernel lets go of it when the program ends, however it ends.
  std::string runLockPath(ll run) const { return url_.target + ".runs/run-" + std::to_string(run); }

  void holdRun(ll run) {
    if (isPostgres()) {
      sql_ << "SELECT pg_advisory_lock(" + std::to_string(kRunLocks) + ", CAST(:r AS INTEGER))", use(run);
      held_.insert(run);
      return;
    }
    const std::string folder = url_.target + ".runs";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      throw std::runtime_error("cannot make " + folder + ": " + std::strerror(errno));
    const std::string path = runLockPath(run);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot make " + path + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const std::string why = std::strerror(errno);
      ::close(fd);
      throw std::runtime_error("cannot lock " + path + ": " + why);
    }
    runLocks_[run] = fd;
    held_.insert(run);
  }

  // Whether the program that ran `run` is gone: its lock file is missing or nobody holds it.
  bool runLockFree(ll run) const {
    const std::string path = runLockPath(run);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
  }

  void closeRun(ll run, const std::string& how, const std::string& time) {
    // A code taken for a print whose record never came was never sent: a print goes to the line
    // only after its record is committed, with its codes. Such a code is free again, not a gap.
    sql_ << "UPDATE codes SET state = 'free', run_id = NULL, taken_at = NULL"
            " WHERE run_id = :r AND state = 'sent' AND print_id IS NULL",
        use(run);
    sql_ << "UPDATE prints SET state = 'uncertain' WHERE run_id = :r AND state = 'sent'", use(run);
    sql_ << "UPDATE codes SET state = 'uncertain' WHERE run_id = :r AND state = 'sent'", use(run);
    sql_ << "UPDATE runs SET ended = :t, ending = :h WHERE id = :r AND ended IS NULL", use(time), use(how), use(run);
    // The lock file of a run settled as lost goes with it (the run's own end removes its own).
    if (!isPostgres() && !held_.count(run)) ::unlink(runLockPath(run).c_str());
  }

  // The schema step the store has taken, or -1 when it has no schema table (no store).
  int schemaHave() {
    int tables = 0;
    // to_regclass finds the table whatever the role may do with it, so a role that may not read it
    // is told so by the SELECT below rather than told there is no store.
    if (isPostgres())
      sql_ << "SELECT CASE WHEN to_regclass('schema_version') IS NULL THEN 0 ELSE 1 END", into(tables);
    else
      sql_ << "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'", into(tables);
    if (tables == 0) return -1;
    int have = 0;
    soci::indicator ind = soci::i_null;
    sql_ << "SELECT MAX(version) FROM schema_version", into(have, ind);
    return ind == soci::i_ok ? have : 0;
  }

  int tableCount() {
    int n = 0;
    if (isPostgres())
      sql_ << "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()", into(n);
    else
      sql_ << "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'", into(n);
    return n;
  }

  // A store whose file is damaged is not printed on: what it would record could not be read back.
  void checkIntact() {
    std::string verdict;
    sql_ << "PRAGMA quick_check(1)", into(verdict);
    if (verdict != "ok") throw std::runtime_error("the store is damaged (" + verdict + "); restore it from a copy");
  }

  // Reads take the store as it is, so a role that may only read (or a file opened read only)
  // opens a store that is up to date without a statement that would write.
  void migrate(StoreAccess access, int upTo) {
    const auto steps = migrations(url_.kind);
    const int latest = steps.back().version;
    if (upTo <= 0) upTo = latest;
    int have = schemaHave();
    if (have > latest)
      throw std::runtime_error("the store was written by a newer build (schema " + std::to_string(have) +
                               ", this build knows " + std::to_string(latest) + ")");
    if (have >= upTo) return;
    if (have < 0 && access != StoreAccess::Create) throw std::runtime_error(kNoSuchStore);
    if (access == StoreAccess::Read)
      throw std::runtime_error("the store is of schema " + std::to_string(have) + " and this build reads schema " +
                               std::to_string(latest) + ": marquill-cli store init, or the next print run or pool import on it, brings it up to date");
    if (!transaction([&] {
          // Stations that open a new shared store at the same moment take the steps one at a time.
          if (isPostgres()) sql_ << "SELECT pg_advisory_xact_lock(4242170301)";
          have = schemaHave();
          if (have < 0) {
            // A database that holds tables of its own is somebody else's: it is not made a store.
            if (tableCount() > 0) throw std::runtime_error("the database holds other tables: it is not a job store");
            sql_ << "CREATE TABLE schema_version (version INTEGER NOT NULL)";
            have = 0;
            created_ = true;
          }
          for (const auto& m : steps) {
            if (m.version <= have || m.version > upTo) continue;
            for (const auto& s : m.statements) sql_ << s;
            sql_ << "INSERT INTO schema_version (version) VALUES (:v)", use(m.version);
          }
        }))
      throw std::runtime_error(error_);
  }

  StoreUrl url_;
  StoreAccess access_ = StoreAccess::Write;
  soci::session sql_;
  std::chrono::milliseconds deadline_{0};
  // What interrupt() reaches from another thread, taken when a connection is opened.
  std::mutex handle_;
  int socket_ = -1;
  sqlite_api::sqlite3* sqlite_ = nullptr;
  std::atomic<bool> interrupted_{false};
  std::map<ll, int> runLocks_;  // SQLite: the lock file of each run this program holds
  std::set<ll> held_;           // the runs this program holds
  std::map<ll, int> stationLocks_;  // the stations' rows this connection holds (SQLite: the lock file)

 public:
  ~SociStore() override {
    for (const auto& [run, fd] : runLocks_) ::close(fd);
    for (const auto& [id, fd] : stationLocks_)
      if (fd >= 0) ::close(fd);
  }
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
  return open(url, StoreAccess::Create, error, upTo);
}

std::unique_ptr<JobStore> JobStore::open(const std::string& url, StoreAccess access, std::string* error, int upTo) {
  auto parsed = StoreUrl::parse(url, error);
  if (!parsed) return nullptr;
  auto failed = [&](const std::string& why) -> std::unique_ptr<JobStore> {
    if (error) *error = shownStoreUrl(url) + ": " + why;
    return nullptr;
  };
  bool made = false;
  if (parsed->kind == StoreUrl::Kind::Sqlite) {
    struct stat st {};
    if (::stat(parsed->target.c_str(), &st) != 0) {
      if (errno != ENOENT || access != StoreAccess::Create) return failed(errno == ENOENT ? kNoSuchStore : std::strerror(errno));
      // A new store: its folder and file are the user's alone (the file before SQLite makes it,
      // whose journal files take its mode).
      std::string why;
      if (!makeFolders(std::filesystem::path(parsed->target).parent_path(), &why)) return failed(why);
      const int fd = ::open(parsed->target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 && errno != EEXIST) return failed(std::strerror(errno));
      if (fd >= 0) {
        ::close(fd);
        made = true;
      }
    } else if (S_ISDIR(st.st_mode)) {
      return failed("a folder, not a store");
    } else if (access != StoreAccess::Read && url == defaultStoreUrl()) {
      // The default store of an earlier build was made readable by every local user: it is the
      // user's own, and made theirs alone again (a store named otherwise may be shared on purpose).
      const std::filesystem::path file(parsed->target);
      for (const std::string& f : {file.string(), file.string() + "-wal", file.string() + "-shm"})
        if (struct stat fs {}; ::stat(f.c_str(), &fs) == 0 && (fs.st_mode & 077)) ::chmod(f.c_str(), fs.st_mode & 0700);
      if (struct stat ds {}; ::stat(file.parent_path().c_str(), &ds) == 0 && (ds.st_mode & 077))
        ::chmod(file.parent_path().c_str(), 0700);
    }
  }
  auto store = std::make_unique<SociStore>(*parsed);
  if (!store->connect(access, upTo)) {
    // A file made for a store that then did not open is taken away again.
    if (made) ::unlink(parsed->target.c_str());
    return failed(store->error());
  }
  return store;
}

std::string chooseStoreUrl(const std::string& given, const std::string& settingsFile) {
  if (!given.empty()) return given;
  if (const char* env = std::getenv("MARQUILL_STORE"); env && *env) return env;
  if (auto v = setting(settingsFile, "Url")) return *v;
  return defaultStoreUrl();
}

std::string defaultStoreUrl() { return "sqlite:" + stateHome() + "/marquill/marquill.db"; }

StoreAccess accessToRecord(const std::string& url) {
  return url == defaultStoreUrl() ? StoreAccess::Create : StoreAccess::Write;
}

std::chrono::milliseconds chooseStoreDeadline(int givenMs, const std::string& settingsFile) {
  if (givenMs > 0) return std::chrono::milliseconds(givenMs);
  if (auto v = setting(settingsFile, "DeadlineMs")) {
    char* end = nullptr;
    const long ms = std::strtol(v->c_str(), &end, 10);
    if (end && *end == '\0' && ms > 0 && ms <= 600000) return std::chrono::milliseconds(ms);
  }
  return std::chrono::milliseconds(1000);
}

std::string chooseStation(const std::string& given, const std::string& settingsFile) {
  if (!given.empty()) return given;
  if (auto v = setting(settingsFile, "Station")) return *v;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0 && host[0]) return host;
  return "station";
}

}  // namespace mq
