// The command lines of the four programs as a shell user meets them: exit statuses, usage errors
// in words, "--", help texts without the parser's raw notation, and the bash completion.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/CliRun.h"

namespace mq {
namespace {

std::string bin(const std::string& program) { return std::string(MARQUILL_BIN_DIR) + "/" + program; }

// `program args`, standard output and error together.
test::CliRun run(const std::string& program, const std::string& args, const std::string& env = "") {
  return test::runCommandLine("cd '" + testing::TempDir() + "' && " + env + " " + bin(program) + " " + args + " 2>&1");
}

TEST(CommandLine, ExitStatusesAndUsageErrorsInWords) {
  struct Case {
    const char* program;
    const char* args;
    int status;
    const char* says;  // a part of what it prints
  } cases[] = {
      {"marquill-cli", "bogus", 2, "marquill-cli: \"bogus\" is not a subcommand; the nearest is \"dots\""},
      {"marquill-cli", "rendr x.hd", 2, "the nearest is \"render\""},
      {"marquill-cli", "", 2, "a subcommand is needed: dots, download,"},
      {"marquill-cli", "render", 2, "missing FILE (the .hd document)"},
      {"marquill-cli", "render x.hd --bogus", 2, "unknown option: --bogus"},
      {"marquill-cli", "render x.hd -o x.png --dpi abc", 2, "marquill-cli: --dpi: not a number: abc\n"},
      {"marquill-cli", "render x.hd -o x.png --dpi 100", 2, "--dpi: takes 96, 120 or 144, not 100"},
      {"marquill-cli", "dots x.hd -o p --prints 0", 2, "--prints: 0 is outside 1 to 100000"},
      {"marquill-cli", "dots x.hd -o p --prints 1.5", 2, "--prints: not a whole number: 1.5"},
      {"marquill-cli", "render x.hd -o", 2, "--output needs a value"},
      {"marquill-cli", "render a.hd b.hd -o x.png", 2, "one argument too many: \"b.hd\""},
      {"marquill-cli", "render --dpi 120 -o x.png /nonexistent/x.hd", 1, "/nonexistent/x.hd"},
      {"marquill-cli", "--help", 0, "\"--\" ends the options"},
      {"marquill-cli", "--version", 0, "marquill-cli "},
      {"barvel", "3 HELLO extra", 2, "barvel: one argument too many: \"extra\""},
      {"barvel", "--height x 3 A", 2, "barvel: --height: not a number: x"},
      {"barvel", "nosuch A", 2, "unknown symbology"},
      {"barvel", "-o - 23 -- -abc", 0, "BM"},  // a TEXT that begins with "-" after "--"
      {"barvel", "-o - 0 \"a b\"", 1, "barvel: "},
      {"barvel", "--help", 0, "\"--\" ends the options"},
      {"marquill-sim", "--machines 9", 2, "marquill-sim: --machines: 9 is outside 1 to 8"},
      {"marquill-sim", "--bogus", 2, "unknown option: --bogus"},
      {"marquill-sim", "--ports 1,x", 2, "marquill-sim: --ports: not a whole number: x"},
      {"marquill-cli", "fontlib-preview x.png --size 17", 2, "the English library has no size 17"},
      {"marquill-sim", "--version", 0, "marquill-sim "},
  };
  for (const Case& c : cases) {
    if (!std::filesystem::exists(bin(c.program))) continue;
    const test::CliRun r = run(c.program, c.args);
    EXPECT_EQ(r.status, c.status) << c.program << " " << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.program << " " << c.args << "\n" << r.out;
    if (c.status == 2 && r.out.find("barvel --list") == std::string::npos) {
      EXPECT_NE(r.out.find("--help\" for the options"), std::string::npos) << c.args << "\n" << r.out;
    }
  }
}

// The editor answers --help and --version before its toolkit starts: with no display at all,
// and with a platform that would abort the program had it been loaded.
TEST(CommandLine, TheEditorAnswersHelpAndVersionWithoutADisplayAndRefusesWhatItDoesNotTake) {
  if (!std::filesystem::exists(bin("marquill"))) GTEST_SKIP() << "the editor is not built";
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb";
  struct Case {
    const char* env;
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"", "--help", 0, "Usage: marquill [OPTIONS] [FILE.hd]"},
      {"", "-h", 0, "\"--\" ends the options"},
      {"", "--version", 0, "marquill 0."},
      {"QT_QPA_PLATFORM=offscreen", "a.hd b.hd c.hd", 2, "marquill: one document at a time; left over: b.hd c.hd"},
      {"QT_QPA_PLATFORM=offscreen", "--dpi abc", 2, "marquill: --dpi: not a number: abc"},
      {"QT_QPA_PLATFORM=offscreen", "--dpi 100", 2, "marquill: --dpi: takes 96, 120 or 144, not 100"},
      {"QT_QPA_PLATFORM=offscreen", "--bogus", 2, "marquill: "},
  };
  for (const Case& c : cases) {
    const test::CliRun r = run("marquill", c.args, *c.env ? c.env : noDisplay.c_str());
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
}

// Every help text, down to the subcommands' own, says what a value is in words.
TEST(CommandLine, HelpTextsSayWhatIsExpectedInWords) {
  const std::regex subcommand(R"(^  ([a-z][a-z0-9-]*) )");
  std::vector<std::string> helps = {"", "--help"};
  for (std::size_t i = 1; i < helps.size(); ++i) {
    const test::CliRun r = run("marquill-cli", helps[i]);
    ASSERT_EQ(r.status, 0) << helps[i];
    for (const char* raw : {"REQUIRED", "TEXT", "INT", "FLOAT", " in [", "Value "})
      EXPECT_EQ(r.out.find(raw), std::string::npos) << helps[i] << ": " << raw << "\n" << r.out;
    std::istringstream lines(r.out);
    bool listing = false;
    for (std::string line; std::getline(lines, line);) {
      if (line == "Subcommands:") listing = true;
      std::smatch m;
      if (listing && std::regex_search(line, m, subcommand))
        helps.push_back(helps[i].substr(0, helps[i].size() - 6) + m[1].str() + " --help");
    }
  }
  EXPECT_GT(helps.size(), 12u);
  const test::CliRun dots = run("marquill-cli", "dots --help");
  EXPECT_NE(dots.out.find("--prints N"), std::string::npos) << dots.out;
  EXPECT_NE(dots.out.find("(1 to 100000)"), std::string::npos) << dots.out;
  EXPECT_NE(dots.out.find("(required)"), std::string::npos) << dots.out;
}

TEST(CommandLine, BashCompletionKnowsTheSubcommandsAndTheirOptions) {
  if (::system("command -v bash >/dev/null") != 0) GTEST_SKIP() << "no bash";
  const std::string script = testing::TempDir() + "marquill-cli.bash";
  ASSERT_EQ(run("marquill-cli", "--completion bash > '" + script + "'").status, 0);
  auto complete = [&](const std::string& words) {
    return test::runCommandLine("bash -c 'source \"" + script + "\"; COMP_WORDS=(" + words +
                                "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _marquill_cli; echo \"${COMPREPLY[*]}\"'")
        .out;
  };
  EXPECT_EQ(complete("marquill-cli ren"), "render\n");
  EXPECT_EQ(complete("marquill-cli render x.hd --d"), "--dpi\n");
  EXPECT_EQ(complete("marquill-cli pool i"), "import\n");
  EXPECT_EQ(complete("marquill-cli --completion").find("--completion"), std::string::npos);  // hidden
}

// The zsh function, called as zsh's completion calls it, with the builtin that offers the words
// standing in: zsh itself keeps those that start as the word typed.
TEST(CommandLine, ZshCompletionOffersTheSameWords) {
  if (::system("command -v zsh >/dev/null") != 0) GTEST_SKIP() << "no zsh (Debian zsh)";
  const std::string script = testing::TempDir() + "_marquill-cli";
  ASSERT_EQ(run("marquill-cli", "--completion zsh > '" + script + "'").status, 0);
  auto offered = [&](const std::string& words) {
    return test::runCommandLine("zsh -c 'compadd() { [[ $1 == -- ]] && shift; print -r -- \"$*\"; }; "
                                "_files() { print FILES; }; words=(" + words +
                                "); CURRENT=${#words}; source \"" + script + "\"'")
        .out;
  };
  EXPECT_NE(offered("marquill-cli ren").find(" render "), std::string::npos);
  EXPECT_NE(offered("marquill-cli render x.hd --d").find("--dpi"), std::string::npos);
  EXPECT_EQ(offered("marquill-cli pool i"), "import status list\n");
  EXPECT_EQ(offered("marquill-cli render -o out"), "FILES\n");  // the value of -o is a file
}

}  // namespace
}  // namespace mq
