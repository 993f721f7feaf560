#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Json.h"
#include "platform/Language.h"
#include "platform/Message.h"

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

namespace {
bool failuresInJson = false;

void jsonLine(const char* event, const Message& m) {
  if (!failuresInJson) return;
  std::printf("%s\n", jsonText(nlohmann::ordered_json{{"event", event}, {"id", m.name()}, {"text", m.text()}}).c_str());
  std::fflush(stdout);
}
}  // namespace

void failuresAsJson(bool json) { failuresInJson = json; }

void fail(const Message& message, int code) {
  jsonLine("error", message);
  throw CLI::RuntimeError("marquill-cli: " + message.text(), code);
}

void fail(const std::string& reason, int code) { fail(msg(Msg::CliFailed, reasonIn(reason)), code); }

void note(const Message& message) {
  std::fprintf(stderr, "marquill-cli: %s\n", message.text().c_str());
}

void tell(const Message& message) {
  std::fprintf(stderr, "%s\n", message.text().c_str());
}

}  // namespace mq::cli

int main(int argc, char** argv) {
  // The user's language, as the locale's environment says.
  mq::setCurrentLanguage(mq::languageFromEnvironment());
  CLI::App app{"Marquill without a window: look at, render and print labels"};
  app.set_version_flag("--version", "marquill-cli " MARQUILL_VERSION);
  app.require_subcommand(1);
  for (auto& setup : mq::cli::registry()) setup(app);
  mq::tools::setUpCommandLine(app, "marquill-cli",
                              "Exit status: 0 done, 1 failed, 2 a command line that was not understood, 130 stopped\n"
                              "with Ctrl-C; a subcommand's help says where it differs.");
  return mq::tools::runCommandLine(app, argc, argv, "marquill-cli");
}
