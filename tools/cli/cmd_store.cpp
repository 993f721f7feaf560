// marquill-cli store init [URL]: makes a job store where an option, MARQUILL_STORE or the setting
// will name it. Only the default store is made on first use; any other must exist before a print
// run or an import uses it, so that a share that is not mounted or a mistyped address is refused
// rather than taken for a new, empty record.
#include <cstdio>

#include "tools/cli/Cli.h"
#include "tools/cli/StoreOptions.h"

namespace mq::cli {
namespace {

Registrar reg([](CLI::App& app) {
  auto* store = app.add_subcommand("store", "The job store itself");
  store->require_subcommand(1);
  auto* init = store->add_subcommand(
      "init", "Make the job store at URL (sqlite:/PATH, its folder too, or the tables of an existing, empty "
              "PostgreSQL database); a store that is there already is brought up to date");
  auto url = std::make_shared<std::string>();
  init->add_option("URL", *url, "the store (default: --store's default, MARQUILL_STORE, the setting)");
  init->callback([=] {
    StoreOptions options;
    options.url = *url;
    const std::string chosen = options.chosenUrl();
    auto s = options.open(StoreAccess::Create);
    std::printf("%s %s (schema %d)\n", shownStoreUrl(chosen).c_str(),
                s->created() ? "is made" : "is a job store already", s->schemaVersion());
  });
});

}  // namespace
}  // namespace mq::cli
