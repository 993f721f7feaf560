// marquill-cli rows: what a user sees when checking a data file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "TestFiles.h"

namespace {

struct Run {
  int status;
  std::string out;
};

Run cli(const std::string& args) {
  std::string cmd = std::string(MARQUILL_BIN_DIR) + "/marquill-cli rows " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

std::string q(const std::string& s) { return "'" + s + "'"; }

TEST(CliRows, PrintsRowsAsJsonLines) {
  auto r = cli(q(mq::test::fixture("ten_rows.xls")) + " --from 3 --to 4");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "[\"item3\",\"300\",\"3.25\",\"\",\"批号3\"]\n[\"item4\",\"400\",\"4.25\",\"\",\"批号4\"]\n");
  r = cli(q(mq::test::fixture("ten_rows.xlsx")) + " --sheet Wide --count");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "2\n");
  r = cli(q(mq::test::fixture("UPPER.XLS")) + " --sheet 数据 --to 1");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("row 1 column 8"), std::string::npos);  // the replaced character is reported
  EXPECT_NE(r.out.find("[\"0.1\","), std::string::npos);
}

TEST(CliRows, UnreadableInputExitsWithTheReason) {
  mq::test::ScratchDir dir;
  struct Case {
    std::string args, says;
  } cases[] = {
      {q(mq::test::fixture("ten_rows.xls")) + " --sheet Nope", "no sheet named \"Nope\""},
      {q(dir.write("bad.xls", "garbage")), "not an .xls workbook"},
      {q(dir.path("missing.csv")), "no such file"},
      {q(mq::test::fixture("ten_rows.xls")) + " --to 11", "past the last row (10)"},
  };
  for (const auto& c : cases) {
    auto r = cli(c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

}  // namespace
