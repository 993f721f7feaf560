#pragma once
// Subcommand registry of marquill-cli: each cmd_*.cpp registers its subcommand at start-up.
#include <CLI/CLI.hpp>

#include <functional>

namespace mq::cli {

using CommandSetup = std::function<void(CLI::App& app)>;

struct Registrar {
  explicit Registrar(CommandSetup setup);
};

// A failure of a subcommand: message on standard error, exit status `code`.
[[noreturn]] void fail(const std::string& message, int code = 1);

}  // namespace mq::cli
