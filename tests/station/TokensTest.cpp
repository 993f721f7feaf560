// Tokens: handed out once, kept only as hashes in a file readable by its owner alone, found by
// role, and a running station sees a token added or removed by another process.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "station/Tokens.h"
#include "tests/support/CliRun.h"

namespace mq::station {
namespace {

namespace fs = std::filesystem;

class TokensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("mq-tokens-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "tokens").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string path_;
};

TEST_F(TokensTest, AddedTokensAreFoundByRoleAndOnlyTheirHashesAreKept) {
  Tokens tokens(path_);
  ASSERT_TRUE(tokens.load(nullptr));  // no file yet: no tokens
  std::string error;
  const auto plc = tokens.add("line3-plc", Role::Operator, &error);
  ASSERT_TRUE(plc) << error;
  const auto lead = tokens.add("lead", Role::Admin, &error);
  ASSERT_TRUE(lead) << error;
  EXPECT_NE(*plc, *lead);
  EXPECT_GE(plc->size(), 43u);

  const auto who = tokens.check(*plc);
  ASSERT_TRUE(who);
  EXPECT_EQ(who->name, "line3-plc");
  EXPECT_EQ(who->role, Role::Operator);
  EXPECT_EQ(tokens.check(*lead)->role, Role::Admin);
  for (const std::string& wrong : std::vector<std::string>{std::string(), plc->substr(1), *plc + "x", std::string(plc->size(), 'A')})
    EXPECT_FALSE(tokens.check(wrong)) << wrong;

  const std::string text = test::readAll(path_);
  EXPECT_EQ(text.find(*plc), std::string::npos);
  EXPECT_EQ(text.find(*lead), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(TokensTest, NamesAreUniqueAndWellFormedAndRemovingOneKeepsTheOthers) {
  Tokens tokens(path_);
  std::string error;
  const auto a = tokens.add("a", Role::Designer, &error);
  const auto b = tokens.add("b", Role::Viewer, &error);
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(tokens.add("a", Role::Admin, &error));
  EXPECT_NE(error.find("exists"), std::string::npos);
  for (const std::string& bad : std::vector<std::string>{"", "a b", "../x", "x/y", std::string(65, 'n'), "名字"})
    EXPECT_FALSE(tokens.add(bad, Role::Operator, &error)) << bad;

  EXPECT_FALSE(tokens.remove("nobody", &error));
  ASSERT_TRUE(tokens.remove("a", &error)) << error;
  EXPECT_FALSE(tokens.check(*a));
  EXPECT_TRUE(tokens.check(*b));
  const auto all = tokens.list();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].name, "b");
  EXPECT_EQ(all[0].role, Role::Viewer);
}

TEST_F(TokensTest, ARunningStationSeesTokensAnotherProcessAddsOrRemoves) {
  Tokens station(path_);
  ASSERT_TRUE(station.load(nullptr));
  Tokens command(path_);  // what "marquill-station token add" does in a process of its own
  std::string error;
  const auto t = command.add("mes", Role::Operator, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_TRUE(station.check(*t));
  ASSERT_TRUE(command.remove("mes", &error));
  EXPECT_FALSE(station.check(*t));
}

TEST_F(TokensTest, ABrokenFileIsRefusedLineByLineAndKeepsWhatWasReadBefore) {
  Tokens tokens(path_);
  std::string error;
  const auto t = tokens.add("ok", Role::Operator, &error);
  ASSERT_TRUE(t);
  const std::string good = test::readAll(path_);
  const std::string hash(64, 'a');
  struct Case {
    std::string line;
    std::string why;
  };
  const Case cases[] = {
      {"x operator", "expected NAME ROLE HASH"},
      {"x operator " + hash + " more", "expected NAME ROLE HASH"},
      {"x boss " + hash, "unknown role"},
      {"x operator abc", "hex digits"},
      {"x operator " + std::string(64, 'g'), "hex digits"},
      {"ok operator " + hash, "used twice"},
      {"a/b operator " + hash, "name"},
  };
  for (const auto& c : cases) {
    std::ofstream(path_) << good << c.line << "\n";
    Tokens fresh(path_);  // two lines of comment, the good token, then the bad line
    EXPECT_FALSE(fresh.load(&error)) << c.line;
    EXPECT_NE(error.find("line 4: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.line << " -> " << error;
    // The one already running keeps the tokens it had.
    EXPECT_TRUE(tokens.check(*t)) << c.line;
  }
}

TEST(TokenRoles, EachRoleAllowsWhatTheRolesBelowItAllow) {
  const Role order[] = {Role::Viewer, Role::Operator, Role::Designer, Role::Admin};
  for (int have = 0; have < 4; ++have) {
    EXPECT_EQ(roleFromName(roleName(order[have])), order[have]);
    for (int need = 0; need < 4; ++need) EXPECT_EQ(allows(order[have], order[need]), have >= need);
  }
  EXPECT_FALSE(roleFromName("root"));
}

}  // namespace
}  // namespace mq::station
