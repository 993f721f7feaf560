// The barvel command-line tool, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BarcodeTestSupport.h"

using namespace barvel_test;

namespace {

struct ToolRun {
  int status;
  std::string out;
};

ToolRun run(const std::string& args) {
  const std::string cmd = std::string(MARQUILL_BIN_DIR) + "/barvel " + args;
  std::FILE* p = popen(cmd.c_str(), "r");
  ToolRun r{-1, {}};
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class BarvelTool : public ScratchDir {};

TEST_F(BarvelTool, WritesWhatMakeWritesBySymbologyIndexOrName) {
  const std::string a = file("a.bmp"), b = file("b.bmp"), c = file("c.bmp");
  EXPECT_EQ(run("--height 30 -o " + a + " 14 5901234123457").status, 0);
  EXPECT_EQ(run("--height 30 -o " + b + " ean13 5901234123457").status, 0);
  ASSERT_EQ(Library::get().make("5901234123457", 14, 30, c.c_str()), 30);
  EXPECT_EQ(readFile(a), readFile(c));
  EXPECT_EQ(readFile(b), readFile(c));
  const ToolRun piped = run("--height 30 -o - 'Code93 Extended' 'a b'");
  EXPECT_EQ(piped.status, 0);
  ASSERT_EQ(Library::get().make("a b", 9, 30, c.c_str()), 30);
  EXPECT_EQ(std::vector<uint8_t>(piped.out.begin(), piped.out.end()), readFile(c));
}

TEST_F(BarvelTool, RefusalsExitNonZeroAndSayWhy) {
  const std::string out = file("x.bmp");
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"Code93 hello", "barvel: Code93 只能编码大写字母、数字和 - . 空格 $ / + %：第1个字符 'h'\n"},
      {"13 123456789", "barvel: EAN8 要7位数字（自动加校验位）或8位数字（含校验位）：现在有9位\n"},
      {"Code128C 12a4", "barvel: Code128C 只能编码数字：第3个字符 'a'\n"},
      {"--height 0 0 12", "barvel: 条码高度要大于0\n"},
  };
  for (const auto& [args, says] : refusals) {
    const ToolRun refused = run("-o " + out + " " + args + " 2>&1");
    EXPECT_EQ(refused.status, 1) << args;
    EXPECT_EQ(refused.out, says) << args;
  }
  ToolRun r = run("-o " + out + " 24 12 2>&1");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("unknown symbology"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(out));

  r = run("--list");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("23  Code128Auto\n"), std::string::npos) << r.out;
}

}  // namespace
