#pragma once
// What the command-line programs share about their command lines: exit statuses, usage errors in
// words with the nearest subcommand or option, help texts that say what a value is, and the
// bash and zsh completions made from the programs' own options.
#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace mq::tools {

// Exit statuses every program keeps: done, failed, and a command line that was not understood.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Help in words: a value is N, NUMBER or the option's name instead of INT, FLOAT and TEXT, a
// range reads "1 to 100000", a required option says "(required)".
class WordsFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* opt) const override;
  std::string make_option_desc(const CLI::Option* opt) const override;
};

// Sets `app` up as every program does: the formatter above (for its subcommands too), the hidden
// --completion bash|zsh, and a footer that says how options end and what the exit statuses mean
// (`exitStatus`: the program's own line, "Exit status: ...").
void setUpCommandLine(CLI::App& app, const std::string& program, const std::string& exitStatus);

// Parses `app` and runs its callbacks: nothing when the program goes on; else the exit status: 0
// after --help or --version, that of a CLI::RuntimeError a command threw (its text on standard
// error), kExitUsage, with the fault in words and a pointer to --help, for a command line that
// was not understood.
std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv, const std::string& program);
// The same for a program whose subcommands do all the work: 0 when they returned.
int runCommandLine(CLI::App& app, int argc, char** argv, const std::string& program);

// The words of a usage error of `app` (the last command line it parsed): "--dpi: not a number:
// abc", "\"bogus\" is not a subcommand; the nearest is \"dots\"", "missing FILE (the .hd document)".
std::string usageText(const CLI::App& app, const CLI::ParseError& e);

// The word of `words` fewest edits away from `word` (the first of those); "" for none.
std::string nearestWord(const std::string& word, const std::vector<std::string>& words);

// A bash completion script for `program`: its subcommands, their options and the option values
// that are files.
std::string bashCompletion(const CLI::App& app, const std::string& program);
// The same for zsh, as a #compdef function file.
std::string zshCompletion(const CLI::App& app, const std::string& program);

}  // namespace mq::tools
