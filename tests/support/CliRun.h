#pragma once
// marquill-cli and shell command lines as the tests run them: what they print and their exit status.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace mq::test {

struct CliRun {
  int status;  // the exit status; 128 + N for a program that signal N ended
  std::string out;
};

// Runs a shell command line and keeps what it prints on standard output.
inline CliRun runCommandLine(const std::string& line) {
  FILE* p = ::popen(line.c_str(), "r");
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = ::pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), out};
}

// Runs a shell command line and returns what it printed (standard error too).
inline std::string runShell(const std::string& command) { return runCommandLine("(" + command + ") 2>&1").out; }

// marquill-cli with `args`, standard output and error together. `env` goes before the command
// ("NAME=value ..."), `args` after it, both as the shell reads them.
inline CliRun cli(const std::string& args, const std::string& env = "") {
  return runCommandLine(env + " " + std::string(MARQUILL_BIN_DIR) + "/marquill-cli " + args + " 2>&1");
}

// marquill-cli with `args`: its standard output alone; `env` as for cli().
inline CliRun cliStdout(const std::string& args, const std::string& env = "") {
  return runCommandLine(env + " " + std::string(MARQUILL_BIN_DIR) + "/marquill-cli " + args + " 2>/dev/null");
}

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace mq::test
