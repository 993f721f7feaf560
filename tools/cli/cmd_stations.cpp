// marquill-cli stations [--json] [--store URL]: every station that keeps its row in the job store,
// what it does now, and whether it is lost (no heartbeat for three periods, or its program gone).
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "store/StationStatus.h"
#include "tools/cli/Cli.h"
#include "tools/cli/StoreOptions.h"

namespace mq::cli {
namespace {

nlohmann::json parsed(const std::string& text, nlohmann::json otherwise) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  return j.is_discarded() ? otherwise : j;
}

Registrar reg([](CLI::App& app) {
  auto* sub = app.add_subcommand("stations", "The stations of the job store: what each one does now, and which are lost");
  auto store = std::make_shared<StoreOptions>();
  auto json = std::make_shared<bool>(false);
  sub->add_flag("--json", *json, "one JSON object a line");
  sub->add_option("--store", store->url,
                  "the job store: sqlite:/PATH or postgresql://... (default: MARQUILL_STORE, the \"Store\" setting, "
                  "else the default store)");
  sub->callback([=] {
    auto s = store->open(StoreAccess::Read);
    SystemClock clock;
    auto rows = s->stations(instantNow(clock));
    if (!rows) fail(s->error());
    for (const auto& r : *rows) {
      const std::string shown = r.lost ? "lost" : r.state;
      if (*json) {
        nlohmann::ordered_json o{{"name", r.name},
                                 {"state", shown},
                                 {"reported", r.state},
                                 {"lost", r.lost},
                                 {"host", r.host},
                                 {"version", r.version},
                                 {"label", r.label},
                                 {"count", r.count},
                                 {"rate", r.rate},
                                 {"uncertain_today", r.uncertainToday},
                                 {"failed_today", r.failedToday},
                                 {"machines", parsed(r.machines, nlohmann::json::array())},
                                 {"fields", parsed(r.fields, nlohmann::json::object())},
                                 {"pools", parsed(r.pools, nlohmann::json::array())},
                                 {"page", r.page},
                                 {"message", r.message},
                                 {"heartbeat", r.heartbeat},
                                 {"period", r.period}};
        std::printf("%s\n", jsonText(o).c_str());
      } else {
        std::printf("%s  %s  %s  %lld prints  %.1f/min  uncertain today %lld  on %s (%s)  heartbeat %s  %s\n",
                    r.name.c_str(), shown.c_str(), r.label.empty() ? "-" : r.label.c_str(),
                    static_cast<long long>(r.count), r.rate, static_cast<long long>(r.uncertainToday), r.host.c_str(),
                    r.version.c_str(), r.heartbeat.c_str(), r.message.c_str());
      }
    }
    if (rows->empty() && !*json) tell(msg(Msg::CliNoStations));
  });
});

}  // namespace
}  // namespace mq::cli
