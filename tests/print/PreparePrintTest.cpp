#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PreparePrint.h"
#include "app/Application.h"
#include "render/Date.h"
#include "render/LabelBounds.h"
#include "tests/support/Labels.h"

namespace mq {
namespace {

std::string fixture(const std::string& name) {
  return std::string(MARQUILL_SOURCE_DIR) + "/tests/exceldata/fixtures/" + name;
}

class Prepare : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_prep_" + std::to_string(::getpid()));
  RecordingUi ui;
  FixedClock clock{{2026, 3, 1, 8, 30, 0}};
  std::unique_ptr<Application> app;
  std::unique_ptr<PrintPreparer> preparer;
  ElementList list;

  void SetUp() override {
    std::filesystem::create_directories(dir);
    app = std::make_unique<Application>(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
    app->initInstance({});
    preparer = std::make_unique<PrintPreparer>(app->renderer(), clock, ui);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  Renderer& r() { return app->renderer(); }

  CText& external(const std::string& path, const char* sheet, int32_t column, int32_t first, int32_t last) {
    list.push_back(test::externalElement(r(), path, sheet, column, first, last, 100, 100));
    return *list.back();
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> t;
    for (auto& m : ui.messages) t.push_back(gbkToUtf8Lossy(m.text));
    return t;
  }
  // Prepares until the job ends (at most `limit` prints); the element's text after each print.
  std::vector<std::string> run(std::size_t element, PrepareResult* last = nullptr, int limit = 20) {
    std::vector<std::string> texts;
    for (int i = 0; i < limit; ++i) {
      PrepareResult res = preparer->prepare(list);
      if (!res.made()) {
        if (last) *last = res;
        break;
      }
      texts.push_back(list[element]->text.str());
    }
    return texts;
  }
};

TEST_F(Prepare, SpreadsheetRowsFromStartToEndRow) {
  external(fixture("ten_rows.xls"), "Sheet1", 1, 8, 10);
  PrepareResult end;
  EXPECT_EQ(run(0, &end), (std::vector<std::string>{"item8 ", "item9 ", "item10 "}));
  EXPECT_EQ(end.end, PrintEnd::DataExhausted);
  EXPECT_TRUE(end.finishes());
  EXPECT_EQ(list[0]->counterDigits, 11);
  EXPECT_TRUE(messages().empty());
}

TEST_F(Prepare, SheetEndingBeforeTheEndRowEndsTheJob) {
  external(fixture("ten_rows.xls"), "Sheet1", 2, 9, 50);
  PrepareResult end;
  EXPECT_EQ(run(0, &end), (std::vector<std::string>{"900 ", "1000 "}));
  EXPECT_EQ(end.end, PrintEnd::DataExhausted);
  EXPECT_EQ(end.element, -1);
}

// Rows count from 1: a stored start row of 0 or below is row 1, said once with the element; a
// start row past the sheet's end is the end of the data, with no print made.
TEST_F(Prepare, StartRowsOutsideTheSheet) {
  struct Case {
    int32_t first, last;
    std::vector<std::string> texts;
    const char* message;  // null: none
  } cases[] = {
      {0, 3, {"item1 ", "item2 ", "item3 "}, "第1个元素（外部数据）的起始行是0，行从1数起，从第1行喷印"},
      {-4, 2, {"item1 ", "item2 "}, "第1个元素（外部数据）的起始行是-4，行从1数起，从第1行喷印"},
      {12, 15, {}, nullptr},
  };
  for (const Case& c : cases) {
    list.clear();
    ui.messages.clear();
    preparer->closeSource();
    external(fixture("ten_rows.xls"), "Sheet1", 1, c.first, c.last);
    PrepareResult end;
    EXPECT_EQ(run(0, &end), c.texts) << c.first;
    EXPECT_EQ(end.end, PrintEnd::DataExhausted) << c.first;
    EXPECT_EQ(messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.first;
    if (c.texts.empty()) {
      EXPECT_EQ(describeEnd(end, list), "element 1: the sheet has no row 12");
    }
  }
}

TEST_F(Prepare, CounterUpToItsLimit) {
  list.push_back(test::counterElement(r(), 98, 1, 100, 100, 100));
  PrepareResult end;
  EXPECT_EQ(run(0, &end), (std::vector<std::string>{"000098 ", "000099 ", "000100 "}));
  EXPECT_EQ(end.end, PrintEnd::CounterPastLimit);
  EXPECT_EQ(describeEnd(end, list), "element 1: the counter reached 101, past its upper limit 100");
}

TEST_F(Prepare, CounterAtTheEndOfTheRangeNeverRepeats) {
  auto c = test::counterElement(r(), INT32_MAX - 1, 1, INT32_MAX, 100, 100);
  list.push_back(std::move(c));
  PrepareResult end;
  EXPECT_EQ(run(0, &end).size(), 2u);  // 2147483646, 2147483647, then no number is left
  EXPECT_EQ(end.end, PrintEnd::CounterExhausted);
}

TEST_F(Prepare, CaptionCounterPartEndsTheJob) {
  test::addBarcode(list, r(), 98, 100, 100, 100);
  list[0]->partRepeatCount[1] = 1;  // shown once already, as the editor leaves a new caption
  PrepareResult end;
  EXPECT_EQ(run(1, &end), (std::vector<std::string>{"LOT000099", "LOT000100"}));
  EXPECT_EQ(end.end, PrintEnd::CaptionPastLimit);
  EXPECT_EQ(end.element, 0);
  // A caption already past its limit ends the first print.
  list.clear();
  test::addBarcode(list, r(), 101, 100, 100, 100);
  EXPECT_EQ(preparer->prepare(list).end, PrintEnd::CaptionPastLimit);
}

TEST_F(Prepare, DataTheBarcodeCannotHoldEndsTheJobBeforeItsPrint) {
  test::addCounterEan8(list, r(), 9999998, 100, 100);
  PrepareResult end;
  // The first print's bars carry the check digit its caption shows.
  EXPECT_EQ(run(1, &end), (std::vector<std::string>{"99999995"}));
  EXPECT_EQ(end.end, PrintEnd::BarcodeRefused);
  EXPECT_EQ(end.element, 1);
  EXPECT_FALSE(end.finishes());
  const std::string why = "EAN8 的校验位不对：第8位是 0，应为 7";
  EXPECT_EQ(end.reason, why);
  EXPECT_EQ(messages(), std::vector<std::string>{"第2个元素（条码）：输入的数据格式不对：" + why});
  EXPECT_EQ(describeEnd(end, list), "element 2: the barcode cannot be drawn: " + why);

  // A barcode without a caption is printed as it stands, unless the library refuses its data.
  list.clear();
  ui.messages.clear();
  auto bar = std::make_unique<CText>();
  bar->kind = kKindBarcode;
  bar->text = "lot";
  bar->barcodeSymbology = 3;  // Code 39 has no lower case
  bar->barcodeHeight = 40;
  bar->rect = {test::kAreaOrigin + 20, test::kAreaOrigin + 10, test::kAreaOrigin + 20, test::kAreaOrigin + 10};
  list.push_back(std::move(bar));
  end = preparer->prepare(list);
  EXPECT_EQ(end.end, PrintEnd::BarcodeRefused);
  EXPECT_EQ(end.element, 0);
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "第1个元素（条码）：输入的数据格式不对：Code39 只能编码大写字母、数字和 - . 空格 $ / + %：第1个字符 'l'"});
  list[0]->text = "LOT";
  EXPECT_TRUE(preparer->prepare(list).made());
}

TEST_F(Prepare, WorkbookGoneLeavesTheElementOut) {
  list.push_back(test::textElement(r(), kKindText, "fixed", 100, 40));
  external((dir / "moved.xls").string(), "Sheet1", 1, 1, 10);
  PrepareResult res = preparer->prepare(list);
  EXPECT_TRUE(res.made());
  EXPECT_TRUE(res.hideWindow);
  EXPECT_EQ(preparer->leftOut(), (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(messages(), std::vector<std::string>{"原文件已经被移走或者删除"});
}

// A pool that hands out the codes it was given, and knows which went back.
class ListedCodes : public CodeSource {
 public:
  explicit ListedCodes(std::vector<std::string> codes) : codes_(std::move(codes)) {}
  Code take(const std::string&) override {
    if (next_ >= codes_.size()) return {true, true, {}};
    taken_.push_back(codes_[next_]);
    return {true, false, codes_[next_++]};
  }
  void giveBack() override {
    given_.insert(given_.end(), taken_.begin(), taken_.end());
    taken_.clear();
  }
  void printed() { taken_.clear(); }
  std::vector<std::string> given_;

 private:
  std::vector<std::string> codes_, taken_;
  std::size_t next_ = 0;
};

TEST_F(Prepare, APoolCodeThatWouldPrintCutIsRefusedBeforeThePrint) {
  list.push_back(test::textElement(r(), kKindText, "LOT", test::kAreaOrigin + 4, test::kAreaOrigin + 4, -30));
  list.push_back(test::externalElement(r(), "pool:gs1", "", 1, 1, 1, test::kAreaOrigin + 100, test::kAreaOrigin + 4));
  const std::string tooLong(64, '7');
  ListedCodes pool({"0104012345", tooLong, "0104012347"});
  preparer->setCodeSource(&pool);
  preparer->setLabelArea(labelArea(app->document().options, LabelGeometry{96, 96}));
  PrepareResult first = preparer->prepare(list);
  ASSERT_TRUE(first.made());
  pool.printed();
  PrepareResult second = preparer->prepare(list);
  EXPECT_EQ(second.end, PrintEnd::CodeDoesNotFit);
  EXPECT_FALSE(second.finishes()) << "a refusal, not the end of the data";
  EXPECT_EQ(second.element, 1);
  EXPECT_NE(describeEnd(second, list).find("element 2: the code " + tooLong + " of pool gs1 reaches past the label's edge"),
            std::string::npos)
      << describeEnd(second, list);
  EXPECT_EQ(pool.given_, std::vector<std::string>{tooLong}) << "the code goes back to its pool";
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "第2个元素（外部数据）：代码池 gs1 的代码“" + tooLong + "”超出标签边缘，不能喷印");
}

TEST_F(Prepare, SheetGoneLeavesTheElementOut) {
  external(fixture("ten_rows.xls"), "Renamed", 1, 1, 10);
  PrepareResult res = preparer->prepare(list);
  EXPECT_TRUE(res.made());
  EXPECT_TRUE(res.hideWindow);
  EXPECT_EQ(preparer->leftOut(), std::vector<uint8_t>{1});
  EXPECT_FALSE(preparer->sourceOpen());
  EXPECT_EQ(messages(), std::vector<std::string>{"表单已被删除或者改名"});
}

TEST_F(Prepare, UnreadableWorkbookMakesNoPrint) {
  const std::string bad = (dir / "bad.xls").string();
  std::ofstream(bad, std::ios::binary) << "this is not a workbook";
  external(bad, "Sheet1", 1, 1, 10);
  PrepareResult res = preparer->prepare(list);
  EXPECT_EQ(res.end, PrintEnd::WorkbookUnreadable);
  EXPECT_FALSE(res.finishes());
  EXPECT_EQ(messages(), std::vector<std::string>{"不能打开选择的文件，请核对是不是Ｅｘｃｅｌ文件"});
}

TEST_F(Prepare, DatesFromTheClockAndMeasuredValues) {
  auto date = test::textElement(r(), kKindDate, "2000-01-01 ", 100, 100);
  date->dateFormat = 2;
  date->dayOffset = 1;
  list.push_back(std::move(date));
  auto measure = test::textElement(r(), kKindMeasure, "     ", 100, 150);
  measure->frameWidth = 5;
  measure->measureText = "12.50";
  list.push_back(std::move(measure));
  ASSERT_TRUE(preparer->prepare(list).made());
  EXPECT_EQ(list[0]->text.str(), "2026-03-02 ");
  EXPECT_EQ(list[1]->text.str(), "12.50");
  clock.set({2026, 3, 2, 23, 59, 0});
  ASSERT_TRUE(preparer->prepare(list).made());
  EXPECT_EQ(list[0]->text.str(), "2026-03-03 ");
}

}  // namespace
}  // namespace mq
