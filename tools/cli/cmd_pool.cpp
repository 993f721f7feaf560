// marquill-cli pool import POOL FILE [--column N] [--sheet NAME] | pool status POOL [--json] |
// pool list: the code pools of the job store, each code handed out for one print only.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/Gbk.h"
#include "platform/Json.h"
#include "store/CodeFile.h"
#include "tools/cli/Cli.h"
#include "tools/cli/StoreOptions.h"

namespace mq::cli {
namespace {

// The codes of a text file or of one column of a sheet (see store/CodeFile.h).
std::vector<std::string> readCodes(const std::string& file, int column, const std::string& sheetName, bool sheetGiven) {
  std::string sheet;
  if (sheetGiven) {
    auto g = utf8ToGbk(sheetName);
    if (!g) fail(msg(Msg::CliSheetNotGbk));
    sheet = *g;
  }
  std::string error;
  auto codes = readPoolCodes(file, column, sheetGiven ? &sheet : nullptr, &error);
  if (!codes) fail(error);
  return *codes;
}

Registrar reg([](CLI::App& app) {
  auto* pool = app.add_subcommand("pool", "The code pools of the job store: import codes, see what is left");
  pool->require_subcommand(1);
  auto store = std::make_shared<StoreOptions>();

  auto* import = pool->add_subcommand("import", "Add the codes of a file to a pool; codes already in it are refused");
  auto name = std::make_shared<std::string>();
  auto file = std::make_shared<std::string>();
  auto column = std::make_shared<int>(1);
  auto sheet = std::make_shared<std::string>();
  import->add_option("POOL", *name, "the pool")->required();
  import->add_option("FILE", *file, "a text file with one code a line, or a spreadsheet (.xls, .xlsx, .csv)")->required();
  import->add_option("--column", *column, "the spreadsheet column that holds the codes, from 1 (default 1)")
      ->check(CLI::Range(1, 256));
  auto* sheetOpt = import->add_option("--sheet", *sheet, "the sheet (default: the first)");
  store->add(import);
  import->callback([=] {
    if (name->empty()) fail(msg(Msg::CliPoolNeedsName));
    const auto codes = readCodes(*file, *column, *sheet, sheetOpt->count() > 0);
    auto s = store->openToRecord();
    auto r = s->importCodes(*name, codes);
    if (!r) fail(msg(Msg::CliImportFailed, reasonIn(s->error())));
    std::printf("%s\n", say(Msg::CliImported, r->imported, r->refused).c_str());
  });

  auto* status = pool->add_subcommand("status", "How many codes of a pool are free, sent, printed and uncertain");
  auto statusName = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  status->add_option("POOL", *statusName, "the pool")->required();
  status->add_flag("--json", *json, "one JSON object");
  store->add(status);
  status->callback([=] {
    failuresAsJson(*json);
    auto s = store->open(StoreAccess::Read);
    auto st = s->poolStatus(*statusName);
    if (!st) fail(msg(Msg::CliStoreFailed, reasonIn(s->error())));
    // A pool is there once codes were imported into it; a name that holds none is a wrong name.
    if (st->total() == 0) fail(msg(Msg::CliNoSuchPool, *statusName));
    if (*json) {
      nlohmann::ordered_json j{{"pool", *statusName}, {"free", st->free},         {"sent", st->sent},
                               {"printed", st->printed}, {"uncertain", st->uncertain},
                               {"notPrinted", st->notPrinted}, {"total", st->total()}};
      std::printf("%s\n", jsonText(j).c_str());
    } else {
      std::printf("%s: %lld free, %lld sent, %lld printed, %lld uncertain%s\n", statusName->c_str(),
                  static_cast<long long>(st->free), static_cast<long long>(st->sent),
                  static_cast<long long>(st->printed), static_cast<long long>(st->uncertain),
                  st->notPrinted > 0 ? (", " + std::to_string(st->notPrinted) + " checked and not printed").c_str() : "");
    }
  });

  auto* list = pool->add_subcommand("list", "The pools of the store, one a line");
  store->add(list);
  list->callback([=] {
    auto s = store->open(StoreAccess::Read);
    auto names = s->pools();
    if (!names) fail(msg(Msg::CliStoreFailed, reasonIn(s->error())));
    for (const auto& n : *names) std::printf("%s\n", n.c_str());
  });
});

}  // namespace
}  // namespace mq::cli
