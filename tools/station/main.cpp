// marquill-station: one station's machines and print jobs as a service, driven from outside through
// the line protocol for PLCs; its configuration checked with --check, its tokens kept with the
// token subcommands.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "Serial/PortMap.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "station/HttpServer.h"
#include "station/LineServer.h"
#include "station/Log.h"
#include "station/PlantView.h"
#include "station/Station.h"
#include "station/StationPlant.h"
#include "station/StationConfig.h"
#include "station/Tokens.h"
#include "store/JobStore.h"
#include "tools/common/CommandLine.h"

namespace mq::station {
namespace {

constexpr const char* kProgram = "marquill-station";

[[noreturn]] void fail(const std::string& text) {
  throw CLI::RuntimeError(std::string(kProgram) + ": " + text, tools::kExitFailed);
}

// The configuration, or the command fails saying what is wrong with it.
StationConfig loadConfig(const std::string& given) {
  const std::string path = chooseConfigFile(given);
  StationConfig c = readStationConfig(path);
  if (!c.ok()) {
    std::string text = path + " is not sound:";
    for (const auto& p : c.problems) text += "\n  " + p;
    fail(text);
  }
  return c;
}

int serve(const StationConfig& config, bool jsonLog) {
  Log log(config.logLevel, jsonLog);
  // TERM and INT stop a running job and end the program; taken on a thread of their own.
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  PortMap ports = PortMap::standard();
  if (!config.ports.empty()) ports.addList(config.ports, config.file);
  for (const auto& p : ports.problems()) log.warning(p);

  // A SQLite store under the station's own folder is made on first use; any other must exist.
  const auto where = StoreUrl::parse(config.settings.storeUrl, nullptr);
  if (where && where->kind == StoreUrl::Kind::Sqlite) {
    std::string why;
    if (!JobStore::open(config.settings.storeUrl, StoreAccess::Create, &why)) {
      log.error("cannot open the job store " + why);
      return tools::kExitFailed;
    }
  }

  PollEventLoop loop;
  SystemClock clock;
  std::string error;
  // The station's row among the plant's stations, and its events on the plant's broker.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const std::string page = config.httpListen.empty() ? std::string() : "http://" + config.httpListen.front() + "/";
  StationPlant::Settings plantSettings{config.settings.storeUrl, config.settings.stationName, host, MARQUILL_VERSION, page,
                                       mqttSettingsFrom(config.file)};
  auto plant = StationPlant::start(loop, clock, plantSettings, [&log](int p, const std::string& t) { log.write(p, t); }, &error);
  if (!plant) {
    log.error(error);
    return tools::kExitFailed;
  }
  StationSettings settings = config.settings;
  settings.plantStatus = &plant->status();
  Station station(loop, clock, settings, &ports);
  if (!station.open(&error)) {
    log.error(error);
    return tools::kExitFailed;
  }
  struct Logged final : StationObserver {
    Log& log;
    explicit Logged(Log& l) : log(l) {}
    void stateChanged(State s) override { log.info(std::string("state ") + stateName(s)); }
    void labelSelected(const std::string& n) override { log.info("label " + n + " selected"); }
    void statusText(const std::string& t) override { log.write(Log::kNotice, t); }
    void fieldChanged(const std::string& n, const std::string& v, int32_t from) override {
      log.info("field " + n + " = " + v + " from print " + std::to_string(from));
    }
    void jobEnded(const std::string& how, const std::string& fault) override {
      if (fault.empty()) log.info("job ended: " + how);
      else log.error("job ended: " + fault);
    }
  } logged(log);
  station.addObserver(&logged);
  plant->follow(station);
  // However the program ends from here, the plant stops following the station before it goes.
  struct Unfollow {
    StationPlant& p;
    ~Unfollow() { p.unfollow(); }
  } unfollow{*plant};

  Tokens tokens(config.tokensFile);
  if (!tokens.load(&error)) {
    log.error(config.tokensFile + ": " + error);
    return tools::kExitFailed;
  }
  if (tokens.list().empty()) log.warning("no tokens in " + config.tokensFile + ": marquill-station token add NAME --role operator");

  HttpSettings http;
  http.listen = config.httpListen;
  http.tlsCertificate = config.tlsCertificate;
  http.tlsKey = config.tlsKey;
  http.allowPlainNetwork = config.allowPlainNetwork;
  http.statusWithoutToken = config.statusWithoutToken;
  HttpServer server(loop, station, tokens, clock, http, [&log](int p, const std::string& t) { log.write(p, t); });
  PlantView view(PlantSettings{config.settings.storeUrl}, clock);
  server.setPlantView(&view);
  if (!config.httpListen.empty() && !server.start(&error)) {
    log.error(error);
    return tools::kExitFailed;
  }
  LineServer lines(loop, station, tokens, log, config.lineListen, config.lineIdle);
  if (!lines.start(&error)) {
    log.error(error);
    return tools::kExitFailed;
  }
  for (std::size_t i = 0; i < config.lineListen.size(); ++i) {
    const auto hp = splitListen(config.lineListen[i]);
    const std::string host = hp->first.find(':') != std::string::npos ? "[" + hp->first + "]" : hp->first;
    log.info("line protocol listening on " + host + ":" + std::to_string(lines.ports()[i]));
  }
  log.info("station " + config.settings.stationName + " ready, labels from " + config.settings.labelFolder + ", store " +
           shownStoreUrl(config.settings.storeUrl));

  std::atomic<bool> over{false};
  std::thread watcher([&] {
    const timespec wait{0, 200'000'000};
    while (!over.load()) {
      const int s = sigtimedwait(&signals, nullptr, &wait);
      if (s > 0) {
        loop.post([&, s] {
          log.info(std::string("signal ") + (s == SIGTERM ? "TERM" : "INT") + ": stopping");
          station.shutdown([&] { loop.quit(); });
        });
        return;
      }
    }
  });
  loop.run();
  lines.stop();
  server.stop();
  over = true;
  watcher.join();
  station.removeObserver(&logged);
  log.info("station stopped");
  return tools::kExitDone;
}

}  // namespace
}  // namespace mq::station

int main(int argc, char** argv) {
  using namespace mq::station;
  CLI::App app{
      "Runs one station's print jobs as a service: the machines its labels' heads map to, driven from outside "
      "through the line protocol for PLCs (and the HTTP API), every print recorded in the job store.",
      kProgram};
  mq::tools::setUpCommandLine(app, kProgram,
                              "Exit status: 0 when stopped by TERM or INT or when the configuration is sound, 1 when "
                              "it is not or the station cannot start, 2 for a command line that was not understood.");
  app.set_version_flag("--version", std::string(kProgram) + " " + MARQUILL_VERSION);
  std::string config;
  bool check = false, jsonLog = false;
  app.add_option("--config", config,
                 "the configuration file (default: $XDG_CONFIG_HOME/marquill/station.conf when it exists, else "
                 "/etc/marquill/station.conf)")
      ->type_name("FILE");
  app.add_flag("--check", check, "read the configuration, say what is wrong with it line by line, and exit");
  app.add_flag("--json-log", jsonLog, "log one JSON object a line instead of \"<priority>text\" lines");

  auto* token = app.add_subcommand("token", "Keep the tokens that the line protocol and the HTTP API take");
  token->require_subcommand(1);
  auto* add = token->add_subcommand("add", "Make a token for NAME and print it once: only its hash is kept");
  std::string name, role = "operator";
  add->add_option("NAME", name, "the token's name (A-Z a-z 0-9 . _ -)")->required();
  add->add_option("--role", role, "operator (status, fields, start, stop), designer (also labels) or admin (also tokens)")
      ->check(CLI::IsMember({"viewer", "operator", "designer", "admin"}));
  add->callback([&] {
    const StationConfig c = loadConfig(config);
    Tokens tokens(c.tokensFile);
    std::string error;
    if (!tokens.load(&error)) fail(c.tokensFile + ": " + error);
    const auto made = tokens.add(name, *roleFromName(role), &error);
    if (!made) fail(error);
    std::printf("%s\n", made->c_str());
  });
  auto* list = token->add_subcommand("list", "The tokens' names and roles, one a line (never the tokens)");
  list->callback([&] {
    const StationConfig c = loadConfig(config);
    Tokens tokens(c.tokensFile);
    std::string error;
    if (!tokens.load(&error)) fail(c.tokensFile + ": " + error);
    for (const auto& t : tokens.list()) std::printf("%s %s\n", t.name.c_str(), roleName(t.role));
  });
  auto* remove = token->add_subcommand("remove", "Remove the token of NAME: it is refused from now on");
  std::string removeName;
  remove->add_option("NAME", removeName, "the token's name")->required();
  remove->callback([&] {
    const StationConfig c = loadConfig(config);
    Tokens tokens(c.tokensFile);
    std::string error;
    if (!tokens.load(&error) || !tokens.remove(removeName, &error)) fail(error);
  });

  // --config may follow the subcommand too.
  for (auto* sub : {token, add, list, remove}) sub->fallthrough();
  int status = mq::tools::kExitDone;
  app.callback([&] {
    if (!app.get_subcommands().empty()) return;
    const std::string path = chooseConfigFile(config);
    if (check) {
      const StationConfig c = readStationConfig(path);
      for (const auto& p : c.problems) std::fprintf(stderr, "%s: %s\n", path.c_str(), p.c_str());
      if (!c.ok()) throw CLI::RuntimeError("", mq::tools::kExitFailed);
      std::printf("%s is sound\n", path.c_str());
      return;
    }
    status = serve(loadConfig(config), jsonLog);
  });
  if (auto done = mq::tools::parseCommandLine(app, argc, argv, kProgram)) return *done;
  return status;
}
