#include "store/Migrations.h"

namespace mq {

std::vector<Migration> migrations(StoreUrl::Kind kind) {
  const std::string id = kind == StoreUrl::Kind::Sqlite ? "id INTEGER PRIMARY KEY" : "id BIGSERIAL PRIMARY KEY";
  return {
      // 1: runs, their prints, where each document stands, and the code pools.
      {1,
       {
           "CREATE TABLE runs (" + id +
               ", station TEXT NOT NULL, document TEXT NOT NULL, started TEXT NOT NULL,"
               " ended TEXT, ending TEXT, new_start INTEGER NOT NULL DEFAULT 0)",
           "CREATE INDEX runs_open ON runs (station, document, ended)",
           "CREATE TABLE prints (" + id +
               ", run_id BIGINT NOT NULL REFERENCES runs (id), station TEXT NOT NULL, document TEXT NOT NULL,"
               " number INTEGER NOT NULL, sent_at TEXT NOT NULL, state TEXT NOT NULL,"
               " machines INTEGER NOT NULL DEFAULT 0, texts TEXT NOT NULL, UNIQUE (run_id, number))",
           // origin: the document's own values when its record (re)started; state: after the last print sent.
           "CREATE TABLE documents (document TEXT PRIMARY KEY, origin TEXT NOT NULL, state TEXT NOT NULL,"
           " updated TEXT NOT NULL)",
           "CREATE TABLE codes (" + id +
               ", pool TEXT NOT NULL, code TEXT NOT NULL, state TEXT NOT NULL DEFAULT 'free', print_id BIGINT,"
               " UNIQUE (pool, code))",
           "CREATE INDEX codes_free ON codes (pool, state, id)",
       }},
      // 2: which run took a code and when, so a code taken for a print that never got its record
      // (the program died in between) is known and given back when its run is closed; lookups by
      // print and document.
      {2,
       {
           "ALTER TABLE codes ADD COLUMN run_id BIGINT",
           "ALTER TABLE codes ADD COLUMN taken_at TEXT",
           "CREATE INDEX codes_print ON codes (print_id)",
           "CREATE INDEX codes_run ON codes (run_id, state)",
           "CREATE INDEX prints_document ON prints (document, sent_at)",
       }},
      // 3: the prints of a run still waiting for their machines, found without reading the ones
      // already printed: marking a print printed costs the same at the millionth print as at the first.
      {3,
       {
           "CREATE INDEX prints_open ON prints (run_id, state, number)",
       }},
      // 4: a label is known by its own identity, whatever path it is printed from (label_names:
      // the paths and files a label was printed from, for files that hold none); each run keeps
      // where it started and each print where it left the label, so that the values a label
      // printed are known; a run may restart the counters on purpose; an uncertain print may be
      // checked on the line.
      {4,
       {
           "ALTER TABLE runs ADD COLUMN label TEXT",
           "UPDATE runs SET label = document",
           "ALTER TABLE runs ADD COLUMN start_state TEXT",
           "ALTER TABLE runs ADD COLUMN restarted INTEGER NOT NULL DEFAULT 0",
           "ALTER TABLE prints ADD COLUMN state_after TEXT",
           "ALTER TABLE prints ADD COLUMN checked_at TEXT",
           "CREATE TABLE label_names (name TEXT PRIMARY KEY, label TEXT NOT NULL)",
           "INSERT INTO label_names (name, label) SELECT 'path:' || document, document FROM documents",
           "CREATE INDEX runs_label ON runs (label, ended)",
           "CREATE INDEX runs_ended ON runs (ended)",
       }},
      // 5: products a machine printed with the data of a print it had printed already, where a
      // later print was due (its data came too late): print `number` again, in place of `due`.
      {5,
       {
           "CREATE TABLE repeats (" + id +
               ", run_id BIGINT NOT NULL REFERENCES runs (id), machine INTEGER NOT NULL, number INTEGER NOT NULL,"
               " due INTEGER NOT NULL, at TEXT NOT NULL)",
           "CREATE INDEX repeats_run ON repeats (run_id, number)",
       }},
      // 6: each station's state, kept by the station while it runs, for the plant's view; the
      // uncertain prints of a station found without reading its others.
      {6,
       {
           "CREATE TABLE stations (" + id +
               ", name TEXT NOT NULL UNIQUE, host TEXT NOT NULL, version TEXT NOT NULL, state TEXT NOT NULL,"
               " label TEXT NOT NULL, count BIGINT NOT NULL, machines TEXT NOT NULL, message TEXT NOT NULL,"
               " fields TEXT NOT NULL, rate DOUBLE PRECISION NOT NULL, uncertain_today BIGINT NOT NULL,"
               " failed_today BIGINT NOT NULL, pools TEXT NOT NULL, heartbeat TEXT NOT NULL,"
               " beat_at BIGINT NOT NULL, period INTEGER NOT NULL)",
           "CREATE INDEX prints_station ON prints (station, state, sent_at)",
       }},
      // 7: where a station's own page is, for the plant's view to link to.
      {7,
       {
           "ALTER TABLE stations ADD COLUMN page TEXT NOT NULL DEFAULT ''",
       }},
      // 8: what the scanners behind the heads read of each product: verified, a mismatch (with
      // what was read) or no read; a pool's code read back on the product is marked verified.
      {8,
       {
           "CREATE TABLE verifications (" + id +
               ", run_id BIGINT NOT NULL REFERENCES runs (id), number INTEGER NOT NULL, machine INTEGER NOT NULL,"
               " state TEXT NOT NULL, expected TEXT NOT NULL, reading TEXT NOT NULL, at TEXT NOT NULL)",
           "CREATE INDEX verifications_print ON verifications (run_id, number)",
           "ALTER TABLE codes ADD COLUMN verified_at TEXT",
       }},
      // 9: a station's variable fields, the values its labels' "field:" elements print, kept so
      // that a restarted station prints the same lot.
      {9,
       {
           "CREATE TABLE fields (station TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,"
           " set_at TEXT NOT NULL, PRIMARY KEY (station, name))",
       }},
  };
}

}  // namespace mq
