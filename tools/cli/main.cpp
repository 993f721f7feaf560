#include <cstdio>
#include <vector>

#include "tools/cli/Cli.h"

namespace mq::cli {
namespace {
std::vector<CommandSetup>& registry() {
  static std::vector<CommandSetup> r;
  return r;
}
}  // namespace

Registrar::Registrar(CommandSetup setup) { registry().push_back(std::move(setup)); }

void fail(const std::string& message, int code) { throw CLI::RuntimeError("marquill-cli: " + message, code); }

}  // namespace mq::cli

int main(int argc, char** argv) {
  CLI::App app{"Marquill without a window: look at, render and print labels"};
  app.set_version_flag("--version", "marquill-cli " MARQUILL_VERSION);
  app.require_subcommand(1);
  for (auto& setup : mq::cli::registry()) setup(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    if (*e.what()) std::fprintf(stderr, "%s\n", e.what());
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return 0;
}
