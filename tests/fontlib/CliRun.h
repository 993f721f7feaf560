#pragma once
// marquill-cli as the tests run it: standard output and error together, and the exit status.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace mq::test {

struct CliRun {
  int status;
  std::string out;
};

// `env` goes before the command ("NAME=value ..."), `args` after it, both as the shell reads them.
inline CliRun cli(const std::string& args, const std::string& env = "") {
  std::string cmd = env + " " + std::string(MARQUILL_BIN_DIR) + "/marquill-cli " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = ::pclose(p);
  return {WEXITSTATUS(st), out};
}

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace mq::test
