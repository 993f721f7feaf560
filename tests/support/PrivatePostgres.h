#pragma once
// A PostgreSQL server of the test's own: initdb and pg_ctl on a private folder, reached through a
// Unix socket in that folder only (no TCP), stopped and removed again at the end. PostgreSQL
// refuses to run as root, so under root the server runs as the unprivileged user "nobody".
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mq::test {

class PrivatePostgres {
 public:
  static std::string binDir() {
    for (const char* v : {"17", "16", "15", "14", "13"}) {
      std::string d = std::string("/usr/lib/postgresql/") + v + "/bin";
      if (::access((d + "/initdb").c_str(), X_OK) == 0 && ::access((d + "/pg_ctl").c_str(), X_OK) == 0) return d;
    }
    return {};
  }
  // Why no server can be started here, or empty.
  static std::string missing() {
    if (binDir().empty()) return "PostgreSQL is not installed (Debian package postgresql): initdb and pg_ctl not found";
    if (::geteuid() == 0 && !::getpwnam("nobody")) return "running as root without a user \"nobody\" to run PostgreSQL as";
    return {};
  }

  // `maxConnections`: the server's limit (a plant of many stations opens a few each).
  explicit PrivatePostgres(int maxConnections = 60) : maxConnections_(maxConnections) {
    if (!missing().empty()) return;
    char templ[] = "/tmp/mq_pg_XXXXXX";
    if (!::mkdtemp(templ)) return;
    dir_ = templ;
    ::chmod(dir_.c_str(), 0755);
    asUser_ = ::geteuid() == 0 ? "runuser -u nobody -- " : "";
    if (::geteuid() == 0) {
      const passwd* pw = ::getpwnam("nobody");
      if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) return;
    }
    const std::string bin = binDir();
    const std::string data = dir_ + "/data";
    if (!run(asUser_ + bin + "/initdb -A trust -U marquill -E UTF8 --no-sync -D " + data + " >" + dir_ + "/initdb.log 2>&1"))
      return;
    started_ = start();
  }
  ~PrivatePostgres() {
    if (started_) run(asUser_ + binDir() + "/pg_ctl -w -m immediate -D " + dir_ + "/data stop >/dev/null 2>&1");
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  PrivatePostgres(const PrivatePostgres&) = delete;
  PrivatePostgres& operator=(const PrivatePostgres&) = delete;

  bool ok() const { return started_; }
  // Where it went wrong, for the test's message.
  std::string log() const { return dir_ + "/initdb.log, " + dir_ + "/server.log"; }
  // A new empty database on the server, as a libpq URI.
  std::string newDatabase(const std::string& name) {
    run(binDir() + "/createdb -h " + dir_ + " -U marquill " + name + " >/dev/null 2>&1");
    return url(name);
  }
  std::string url(const std::string& db, const std::string& user = "marquill") const {
    return "postgresql:///" + db + "?host=" + dir_ + "&user=" + user;
  }
  // Runs the statements of file `path` on database `db` as the server's superuser.
  bool sqlFile(const std::string& db, const std::string& path) const {
    return run("psql -X -q -v ON_ERROR_STOP=1 -h " + dir_ + " -U marquill -d " + db + " -f " + path + " >>" + dir_ +
               "/psql.log 2>&1");
  }
  // The folder of its Unix socket (.s.PGSQL.5432).
  const std::string& socketDir() const { return dir_; }
  // Stops the server (fast: every connection is told and closed), and starts it again.
  bool stop() { return run(asUser_ + binDir() + "/pg_ctl -w -m fast -D " + dir_ + "/data stop >/dev/null 2>&1"); }
  bool start() {
    return run(asUser_ + binDir() + "/pg_ctl -w -D " + dir_ + "/data -l " + dir_ + "/server.log -o \"-k " + dir_ +
               " -c listen_addresses='' -c fsync=on -c max_connections=" + std::to_string(maxConnections_) + "\" start >/dev/null 2>&1");
  }
  // Runs `statements` on database `db` as the server's superuser; false when psql says no.
  bool sql(const std::string& db, const std::string& statements) const {
    return run("psql -X -q -v ON_ERROR_STOP=1 -h " + dir_ + " -U marquill -d " + db + " -c \"" + statements +
               "\" >>" + dir_ + "/psql.log 2>&1");
  }

 private:
  static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }
  std::string dir_, asUser_;
  int maxConnections_ = 60;
  bool started_ = false;
};

}  // namespace mq::test
