// marquill-cli report [--document FILE] [--pool POOL] [--station NAME] [--since TIME] [--json|--csv]: the print
// record, one row per print sent: time, station, document, print number, state, machines, what the
// scanners read of it (verified, mismatch and the read, noread, unverified), texts.
// marquill-cli report --resolve ID --as printed|not-printed: an uncertain print checked on the line.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "store/JobRecorder.h"
#include "store/RecordTime.h"
#include "tools/cli/Cli.h"
#include "tools/cli/StoreOptions.h"

namespace mq::cli {
namespace {

// One cell. A spreadsheet takes a cell that starts with "=", "+", "-" or "@" (or a tab or a
// carriage return before one) for a formula and runs it; codes, texts and names come from outside,
// so such a cell is given a leading "'", which shows it as the text it is.
std::string csvField(std::string s) {
  if (!s.empty() && std::string_view("=+-@\t\r").find(s.front()) != std::string_view::npos) s.insert(0, 1, '\'');
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// "000124-A | item9": the texts of a print for people.
std::string textLine(const std::string& texts) {
  std::string out;
  const auto j = nlohmann::json::parse(texts, nullptr, false);
  if (!j.is_array()) return out;
  for (const auto& t : j)
    if (t.is_object() && t.contains("text") && t["text"].is_string()) out += (out.empty() ? "" : " | ") + t["text"].get<std::string>();
  return out;
}

Registrar reg([](CLI::App& app) {
  auto* sub = app.add_subcommand("report", "The print record of the job store: every print sent, and its state");
  auto store = std::make_shared<StoreOptions>();
  auto document = std::make_shared<std::string>();
  auto filter = std::make_shared<ReportFilter>();
  auto json = std::make_shared<bool>(false);
  auto csv = std::make_shared<bool>(false);
  sub->add_option("--document", *document, "only the prints of this document");
  sub->add_option("--pool", filter->pool, "only the prints that took a code of this pool");
  auto since = std::make_shared<std::string>();
  auto* sinceOpt = sub->add_option(
      "--since", *since,
      "only prints sent at or after TIME: an ISO 8601 date or date and time (2026-03-01, 2026-03-01T08:30, "
      "\"2026-03-01 08:30:00+08:00\"; local time unless a zone is given), today, yesterday, or a time back from now "
      "(-90s, -30m, -2h, -3d, -1w)");
  auto state = std::make_shared<std::string>();
  sub->add_option("--state", *state,
                  "only prints in this state: sent, printed, uncertain, not printed, withdrawn; or as the scanners "
                  "read them: verified, mismatch (a read of other data), noread, unverified (no scanner read it)")
      ->check(CLI::IsMember({"sent", "printed", "uncertain", "not printed", "withdrawn", "verified", "mismatch", "noread",
                             "unverified"}));
  auto resolve = std::make_shared<int64_t>(0);
  auto as = std::make_shared<std::string>();
  auto* resolveOpt = sub->add_option("--resolve", *resolve,
                                     "mark the uncertain print ID (its \"id\" in the report) as checked on the line, "
                                     "as --as says: it is no longer counted as uncertain")
                         ->check(CLI::PositiveNumber);
  sub->add_option("--as", *as, "what the check found: printed (the product carries it) or not-printed")
      ->check(CLI::IsMember({"printed", "not-printed"}))
      ->needs(resolveOpt);
  auto* j = sub->add_flag("--json", *json, "one JSON object a line");
  sub->add_flag("--csv", *csv,
                "comma-separated values with a header line; a cell that starts with =, +, -, @, a tab or a carriage "
                "return is written with a leading ' so that a spreadsheet shows it as text and never runs it as a "
                "formula")
      ->excludes(j);
  store->add(sub);
  // Here the station names whose prints are listed, not the one that writes.
  sub->get_option("--station")->description("only the prints of this station (its name in the record)");
  sub->callback([=] {
    failuresAsJson(*json);
    if (*resolve > 0) {
      if (as->empty()) fail(msg(Msg::CliResolveNeedsAs), 2);
      auto s = store->open(StoreAccess::Write);
      SystemClock clock;
      if (!s->resolvePrint(*resolve, *as == "printed", recordTime(clock))) fail(msg(Msg::CliStoreFailed, reasonIn(s->error())));
      std::printf("print %lld: %s\n", static_cast<long long>(*resolve), *as == "printed" ? kPrinted : kNotPrinted);
      return;
    }
    ReportFilter f = *filter;
    f.station = store->station;
    if (*state == "verified" || *state == "mismatch" || *state == "noread" || *state == "unverified") f.verified = *state;
    else f.state = *state;
    if (sinceOpt->count() > 0) {
      f.since = parseSinceTime(*since, SystemClock().localNow());
      if (!f.since)
        fail(msg(Msg::CliSinceNotATime, *since), 2);
    }
    if (!document->empty()) f.document = documentKey(*document);
    auto s = store->open(StoreAccess::Read);
    auto rows = s->report(f);
    if (!rows) fail(msg(Msg::CliStoreFailed, reasonIn(s->error())));
    // The scanners' columns come last: a sheet that reads the columns by place reads them as before.
    if (*csv) std::printf("time,station,document,print,state,machines,codes,texts,verified,read\n");
    for (const auto& r : *rows) {
      std::string codes;
      for (const auto& c : r.codes) codes += (codes.empty() ? "" : " ") + c;
      if (*json) {
        nlohmann::ordered_json o{{"time", r.time},         {"station", r.station}, {"document", r.document},
                                 {"print", r.number},      {"state", r.state},     {"machines", r.machines},
                                 {"verified", r.verified}, {"read", r.read},
                                 {"run", r.run},           {"id", r.id},           {"codes", r.codes},
                                 {"texts", nlohmann::json::parse(r.texts, nullptr, false)}};
        // A repeat: a product that carries print `print` again, made by one machine where print
        // `due` was due.
        if (r.due > 0) o["repeat"] = {{"machine", r.machine}, {"due", r.due}};
        std::printf("%s\n", jsonText(o).c_str());
      } else if (*csv) {
        std::printf("%s,%s,%s,%d,%s,%d,%s,%s,%s,%s\n", csvField(r.time).c_str(), csvField(r.station).c_str(),
                    csvField(r.document).c_str(), r.number, csvField(r.state).c_str(), r.machines,
                    csvField(codes).c_str(), csvField(textLine(r.texts)).c_str(), csvField(r.verified).c_str(),
                    csvField(r.read).c_str());
      } else {
        const std::string repeat = r.due > 0 ? "  machine " + std::to_string(r.machine) + " printed it again where #" +
                                                   std::to_string(r.due) + " was due"
                                             : std::string();
        const std::string verified =
            r.verified.empty() ? std::string() : "  " + r.verified + (r.read.empty() ? std::string() : " (read " + r.read + ")");
        std::printf("%s  %s  %s  #%d  %s%s  machines %d%s  %s  (id %lld)\n", r.time.c_str(), r.station.c_str(),
                    r.document.c_str(), r.number, r.state.c_str(), repeat.c_str(), r.machines, verified.c_str(),
                    textLine(r.texts).c_str(), static_cast<long long>(r.id));
      }
    }
  });
});

}  // namespace
}  // namespace mq::cli
