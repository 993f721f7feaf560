#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PrintFile.h"
#include "print/PrintJob.h"
#include "app/Application.h"
#include "tests/support/Labels.h"

namespace mq {
namespace {

class PrintFileTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_hdx_" + std::to_string(::getpid()));
  RecordingUi ui;
  FixedClock clock{{2026, 3, 1, 8, 30, 0}};
  PollEventLoop loop;
  DotBuffer dots;
  std::unique_ptr<Application> app;
  std::unique_ptr<PrintJob> job;

  void SetUp() override {
    std::filesystem::create_directories(dir);
    app = std::make_unique<Application>(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
    app->initInstance({});
    job = std::make_unique<PrintJob>(loop, doc(), app->renderer(), dots, clock, ui);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  CMarquillDoc& doc() { return app->document(); }
  void add(std::unique_ptr<CText> e) { test::addElement(doc(), app->renderer(), std::move(e)); }
  std::string write(std::string* why = nullptr) {
    PrintFile f(*job, doc(), ui);
    const std::string path = (dir / "out.hdx").string();
    EXPECT_TRUE(f.begin());
    EXPECT_TRUE(f.finish(path, why));
    return readFile(path, 1 << 24).value_or("");
  }
  std::vector<std::string> texts(const std::vector<std::string>& gbkLines) const {
    std::vector<std::string> t;
    for (auto& l : gbkLines) t.push_back(gbkToUtf8Lossy(l));
    return t;
  }
};

TEST_F(PrintFileTest, OneHeadIsTheFirstMachinesPayload) {
  add(test::textElement(app->renderer(), kKindText, "HDX 1", test::kAreaOrigin + 4, test::kAreaOrigin + 10, -40));
  doc().heads[0].mirror = 1;
  const std::string bytes = write();
  ASSERT_EQ(bytes.size(), 7856u);
  const auto frame = DataFrame(dots, doc().options, doc().heads, *job->currentPrint(), 0);
  EXPECT_EQ(bytes, std::string(frame.begin() + 2, frame.end() - 1));
  EXPECT_NE(bytes.find_first_not_of('\0'), std::string::npos);
  EXPECT_EQ(texts(doc().statusLines), (std::vector<std::string>{"正在保存文件。。。", "文件保存完毕！"}));
}

TEST_F(PrintFileTest, TwoHeadsKeepOnlyHeadOnesBand) {
  // Something in both bands, and the machines' head order reversed: the file is still head 1's.
  add(test::textElement(app->renderer(), kKindText, "TOP", test::kAreaOrigin + 4, test::kAreaOrigin + 10, -40));
  add(test::textElement(app->renderer(), kKindText, "LOW", test::kAreaOrigin + 4, test::kAreaOrigin + 150, -40));
  doc().options.headCount = 2;
  doc().options.reverseHeadOrder = 1;
  const std::string bytes = write();
  ASSERT_EQ(bytes.size(), 15712u);
  EXPECT_NE(bytes.substr(0, 7856).find_first_not_of('\0'), std::string::npos);
  EXPECT_EQ(bytes.substr(7856).find_first_not_of('\0'), std::string::npos);
  const auto frame = DataFrame(dots, doc().options, doc().heads, *job->currentPrint(), 1);  // machine 1 prints band 0
  EXPECT_EQ(bytes.substr(0, 7856), std::string(frame.begin() + 2, frame.begin() + 2 + 7856));
}

TEST_F(PrintFileTest, WhiteLabelIsZeros) {
  add(test::textElement(app->renderer(), kKindText, "    ", test::kAreaOrigin + 4, test::kAreaOrigin + 10));
  const std::string bytes = write();
  ASSERT_EQ(bytes.size(), 7856u);
  EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos);
}

TEST_F(PrintFileTest, AdvancesLikeAJobsFirstPrintOnCopies) {
  add(test::counterElement(app->renderer(), 5, 1, 100, test::kAreaOrigin + 4, test::kAreaOrigin + 10));
  doc().printList[0]->counterRepeatCount = 1;  // printed once already: the next print steps
  write();
  EXPECT_EQ(job->elements()[0]->text.str(), "000006 ");
  EXPECT_EQ(doc().printList[0]->counterValue, 5);  // the document is untouched
}

TEST_F(PrintFileTest, Refusals) {
  struct Case {
    const char* what;
    int32_t width;
    bool withElement;
    const char* message;
  } cases[] = {
      {"no width", 0, true, "没有数据可以喷印"},
      {"no elements", 65, false, "没有数据可以打印"},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    doc().newDocument();
    if (c.withElement) add(test::textElement(app->renderer(), kKindText, "x", 90, 90));
    doc().options.editWidthMm = c.width;
    PrintFile f(*job, doc(), ui);
    EXPECT_FALSE(f.begin()) << c.what;
    ASSERT_EQ(ui.messages.size(), 1u) << c.what;
    EXPECT_EQ(gbkToUtf8Lossy(ui.messages[0].text), c.message);
    EXPECT_EQ(gbkToUtf8Lossy(ui.messages[0].caption), "提醒");
  }
  // A width the print command limits is limited here too, and a cancelled box writes nothing.
  add(test::textElement(app->renderer(), kKindText, "x", 90, 90));
  doc().options.editWidthMm = 2000;
  doc().statusLines.push_back("old");
  PrintFile f(*job, doc(), ui);
  EXPECT_TRUE(f.begin());
  EXPECT_EQ(doc().options.editWidthMm, 1040);
  EXPECT_FALSE(f.finish(std::nullopt));
  EXPECT_TRUE(doc().statusLines.empty());
  EXPECT_FALSE(fileExists((dir / "out.hdx").string()));
}

}  // namespace
}  // namespace mq
