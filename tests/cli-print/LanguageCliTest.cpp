// marquill-cli speaks the language of the locale's environment, one language a sentence, and its
// --json lines carry each message's identifier beside its text.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "Serial/PortMap.h"
#include "Serial/cnComm.h"
#include "tests/cli-print/CliFixture.h"
#include "tests/support/CliRun.h"
#include "tests/support/Labels.h"
#include "tests/support/SimProcess.h"

namespace mq {
namespace {

using test::Json;
using test::SimProcess;

struct Locale {
  const char* env;
  bool chinese;
};
constexpr Locale kLocales[] = {
    {"LANG=en_US.UTF-8", false},
    {"LANG=zh_CN.UTF-8", true},
    {"LANG=C", false},
    {"LANG=en_US.UTF-8 LC_ALL=zh_CN.UTF-8", true},
    {"LANG=zh_CN.UTF-8 LANGUAGE=en_GB:zh", false},
};

class LanguageCli : public test::CliFixture {
 protected:
  // A label of one text on the simulator's first machine.
  std::string label(const SimProcess& sim) {
    CMarquillDoc& doc = app->document();
    doc.newDocument();
    test::addElement(doc, r(), test::textElement(r(), kKindText, "SIM", test::kAreaOrigin + 4, test::kAreaOrigin + 4, -30));
    doc.options.headCount = 1;
    doc.heads[0].port = sim.machine(1).port;
    EXPECT_TRUE(doc.saveFile(p("label.hd")));
    return p("label.hd");
  }

  // What a run printed in words, its JSON lines left out, with the names the test made (paths,
  // which are neither language) taken out.
  static std::string prose(std::string out, const std::vector<std::string>& names) {
    std::string kept;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.empty() || line[0] != '{') kept += line + "\n";
    for (const auto& n : names)
      for (std::size_t at; (at = kept.find(n)) != std::string::npos;) kept.erase(at, n.size());
    return kept;
  }

  // One language throughout: Chinese text holds no English word (the program's own name, the
  // options and frames it quotes aside); English text holds no character outside ASCII.
  static void expectOneLanguage(const std::string& text, bool chinese) {
    if (chinese) {
      static const std::regex word("[A-Za-z]{3,}");
      std::string rest = std::regex_replace(text, std::regex("marquill-cli|\\$S0!|--[a-z-]+|\\.hd"), "");
      std::smatch m;
      EXPECT_FALSE(std::regex_search(rest, m, word)) << "an English word \"" << m.str() << "\" in:\n" << text;
      EXPECT_NE(text.find_first_of("\x80\xE4\xE5\xE6\xE7\xE8\xE9"), std::string::npos) << text;
    } else {
      for (unsigned char c : text) ASSERT_LT(c, 0x80) << "not English:\n" << text;
    }
  }
};

TEST_F(LanguageCli, FileErrorsInTheLocalesLanguage) {
  const std::string missing = p("none.hd"), sheet = p("t.hd");
  std::ofstream(sheet) << "a,b\n1,2\n";
  struct Case {
    std::string args, en, zh;
  } cases[] = {
      {"info " + missing, "marquill-cli: cannot read " + missing + ": no such file or folder",
       "marquill-cli: 不能读取 " + missing + "：文件或文件夹不存在"},
      {"dots -o " + p("out") + " " + missing, "marquill-cli: cannot read " + missing + ": no such file or folder",
       "marquill-cli: 不能读取 " + missing + "：文件或文件夹不存在"},
      {"info " + sheet, "marquill-cli: " + sheet + " is not a label (.hd) document, or it is damaged",
       "marquill-cli: " + sheet + " 不是标签（.hd）文档，或者已经损坏"},
      {"render -o " + p("out.png") + " " + sheet, "marquill-cli: " + sheet + " is not a label (.hd) document, or it is damaged",
       "marquill-cli: " + sheet + " 不是标签（.hd）文档，或者已经损坏"},
  };
  for (const auto& locale : kLocales)
    for (const auto& c : cases) {
      const test::CliRun run = test::cli(c.args, locale.env);
      EXPECT_EQ(run.status, 1) << locale.env << " " << c.args;
      EXPECT_EQ(run.out, (locale.chinese ? c.zh : c.en) + "\n") << locale.env << " " << c.args;
    }
}

TEST_F(LanguageCli, ABusyPortInTheLocalesLanguageAndEveryJsonLineNamesItsMessage) {
  SimProcess sim({});
  const std::string hd = label(sim);
  PortMap map;
  map.addList(sim.portsLine(), "test");
  cnComm other;  // another program holds the line
  other.SetPort(sim.machine(1).port, map);
  ASSERT_TRUE(other.Open());
  const std::string device = *map.device(sim.machine(1).port);
  const std::string port = std::to_string(sim.machine(1).port);
  for (const auto& locale : kLocales) {
    const std::string env = std::string(locale.env) + " MARQUILL_PORTS='" + sim.portsLine() + "'";
    const test::CliRun run = test::cli("print " + hd + " --prints 1", env);
    EXPECT_EQ(run.status, 1) << run.out;
    const std::string why = locale.chinese ? "第1台机器：串口" + port + "打不开：" + device + "，被其他程序占用"
                                           : "machine 1: port " + port + " does not open: " + device + ", in use by another program";
    EXPECT_NE(run.out.find(why + "\n"), std::string::npos) << locale.env << "\n" << run.out;
    const std::string end = locale.chinese ? "marquill-cli: 喷印提前结束：串口没有打开；" + why
                                           : "marquill-cli: the run ended early: port not opened; " + why;
    EXPECT_NE(run.out.find(end + "\n"), std::string::npos) << locale.env << "\n" << run.out;
    expectOneLanguage(prose(run.out, {hd, device}), locale.chinese);

    // The same run for a program: each text of the catalogue comes with its message's name.
    const test::CliRun json = test::cliStdout("print " + hd + " --prints 1 --json", env);
    EXPECT_EQ(json.status, 1);
    std::vector<std::string> ids;
    std::istringstream lines(json.out);
    for (std::string line; std::getline(lines, line);) {
      const Json j = Json::parse(line);
      if (j["event"] != "status" && j["event"] != "error") continue;
      ASSERT_TRUE(j.contains("id") && j["id"].is_string() && j.contains("text")) << line;
      EXPECT_TRUE(std::regex_match(j["id"].get<std::string>(), std::regex("[a-z]+(\\.[a-z-]+)+"))) << line;
      ids.push_back(j["id"]);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"job.machine-says", "job.ports-not-opened", "cli.run-ended-early"}))
        << json.out;
  }
}

}  // namespace
}  // namespace mq
