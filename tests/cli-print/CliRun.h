#pragma once
// Runs marquill-cli (and the other tools) as programs and keeps what they print.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace mq::test {

struct Run {
  int status;
  std::string out;
};

// Runs a tool of the build with `args` (a shell command line); standard error is kept too unless
// `stderrToo` is false.
inline Run runTool(const std::string& tool, const std::string& args, bool stderrToo = true) {
  std::string cmd = std::string(MARQUILL_BIN_DIR) + "/" + tool + " " + args + (stderrToo ? " 2>&1" : " 2>/dev/null");
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = ::pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), out};
}

// Runs a shell command line and returns what it printed (standard error too).
inline std::string runShell(const std::string& command) {
  FILE* p = ::popen(("(" + command + ") 2>&1").c_str(), "r");
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

inline Run cli(const std::string& args, bool stderrToo = true) { return runTool("marquill-cli", args, stderrToo); }

}  // namespace mq::test
