#include <cstdio>
#include <vector>

#include "tools/cli/Cli.h"
#include "tools/common/CommandLine.h"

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
  mq::tools::setUpCommandLine(app, "marquill-cli",
                              "Exit status: 0 done, 1 failed, 2 a command line that was not understood, 130 stopped\n"
                              "with Ctrl-C; a subcommand's help says where it differs.");
  return mq::tools::runCommandLine(app, argc, argv, "marquill-cli");
}
