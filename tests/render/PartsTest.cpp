#include <gtest/gtest.h>

#include "model/CText.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Gs1.h"
#include "render/Parts.h"
#include "tests/render/FakeFont.h"

namespace mq {
namespace {

CText caption() {
  CText e;
  e.kind = kKindCaption;
  e.font = std::make_shared<test::FakeFont>(1, 7);
  return e;
}

TEST(Parts, CaptionOfFixedCounterAndDate) {
  FixedClock clock({2009, 10, 1, 8, 30, 0});
  CText e = caption();
  e.partKind = {1, 2, 3};
  e.partText[0] = "LOT";
  e.partValue[1] = 41;
  e.partDigits[1] = 6;
  e.partStep[1] = 1;
  e.partMax[1] = 999999;
  e.partDateFormat[2] = 10;
  e.partDayOffset[2] = 1;
  composeParts(e, clock);
  EXPECT_EQ(e.text, "LOT00004109-10-02 ");
  composeParts(e, clock);  // every compose is one print of the counter part
  EXPECT_EQ(e.text, "LOT00004209-10-02 ");
  EXPECT_EQ(barcodeDataFromCaption(e), "LOT00004209-10-02");
}

TEST(Parts, EmptyPartsAndTheBarcodeData) {
  FixedClock clock({2009, 10, 1});
  CText e = caption();
  e.partKind = {1, 2, 0};
  e.partText[0] = "LOT";
  e.partText[2] = "stale";
  e.partValue[1] = 41;
  e.partDigits[1] = 6;
  e.partRepeat[1] = 5;
  e.partRepeatCount[1] = 0;
  composeParts(e, clock);
  EXPECT_EQ(e.text, "LOT000041 ");
  EXPECT_EQ(barcodeDataFromCaption(e), "LOT000041");
  EXPECT_EQ(e.partText[2], "");

  CText none = caption();
  none.partText[0] = "a", none.partText[1] = "b", none.partText[2] = "c";
  composeParts(none, clock);
  EXPECT_EQ(none.text, " ");
  EXPECT_EQ(barcodeDataFromCaption(none), "");

  CText kept = caption();
  kept.partKind = {7, 1, 0};
  kept.partText[0] = "X", kept.partText[1] = "Y", kept.partText[2] = "Z";
  composeParts(kept, clock);
  EXPECT_EQ(kept.text, "XY ");  // kinds other than 0, 2, 3 are left as typed
}

TEST(Parts, TheCaptionShowsWhatTheSymbolCarries) {
  struct Case {
    int32_t symbology;
    const char* data;
    const char* carried;
  } cases[] = {
      {14, "690123456789", "6901234567892"},  {14, "6901234567892", "6901234567892"}, {14, "12", "0000000000123"},
      {14, " 690123456789 ", "6901234567892"}, {14, "69012345678x", "69012345678x"},  // refused by the library
      {13, "9638507", "96385074"},            {13, "1", "00000017"},                 {15, "03600029145", "036000291452"},
      {16, "123456", "01234565"},             {16, "0123456", "01234565"},           {16, "01234565", "01234565"},
      {17, "123456", "11234562"},             {16, "1234565", "1234565"},            // wrong number system: as given
      {0, "12345", "012345"},                 {0, "1234", "1234"},                   {7, "123", "0123"},
      {23, "12345", "12345"},                 {22, "123", "123"},                    {6, " AB ", " AB "},
  };
  for (const auto& c : cases) EXPECT_EQ(symbolData(c.symbology, c.data), c.carried) << c.symbology << " " << c.data;

  FixedClock clock({2009, 10, 1});
  CText e = caption();
  e.partKind = {1, 2, 0};
  e.partText[0] = "69012345";
  e.partValue[1] = 678;
  e.partDigits[1] = 4;
  e.partStep[1] = 1;
  e.partMax[1] = 9999;
  composeParts(e, clock, 14);
  EXPECT_EQ(e.text, "6901234506785 ");
  EXPECT_EQ(barcodeDataFromCaption(e), "6901234506785");
  composeParts(e, clock);  // no symbology: as composed
  EXPECT_EQ(e.text, "690123450679 ");
}

TEST(Parts, TheDataKeepsItsOwnBlanksAndACaptionWithoutPartsItsText) {
  FixedClock clock({2009, 10, 1});
  CText e = caption();
  e.partKind = {1, 0, 0};
  e.partText[0] = "AB12  ";
  composeParts(e, clock, 23);
  EXPECT_EQ(e.text, "AB12   ");
  EXPECT_EQ(barcodeDataFromCaption(e), "AB12  ");

  // Text but no part: the text is the caption's one fixed part, at every print.
  CText lone = caption();
  lone.text = "SN-0042 ";
  for (int print = 0; print < 2; ++print) {
    composeParts(lone, clock, 23);
    EXPECT_EQ(lone.text, "SN-0042 ");
    EXPECT_EQ(barcodeDataFromCaption(lone), "SN-0042");
  }
  CText digits = caption();
  digits.text = "590123412345";
  composeParts(digits, clock, 14);
  EXPECT_EQ(digits.text, "5901234123457 ");
}

TEST(Parts, AnSsccFromACounterGetsItsCheckDigit) {
  FixedClock clock({2009, 10, 1});
  CText e = caption();
  e.partKind = {1, 2, 1};
  e.partText[0] = "(00)006141411";
  e.partValue[1] = 1234566;
  e.partDigits[1] = 8;
  e.partStep[1] = 1;
  e.partMax[1] = 99999999;
  e.partText[2] = "(01)0950110153000(10)L1";
  const char* want[] = {"(00)006141411012345665(01)09501101530003(10)L1", "(00)006141411012345672(01)09501101530003(10)L1", "(00)006141411012345689(01)09501101530003(10)L1"};
  int print = 0;
  for (int32_t gs1 : {103, 102, 21}) {
    composeParts(e, clock, gs1);
    EXPECT_EQ(barcodeDataFromCaption(e), want[print++]) << gs1;
    EXPECT_TRUE(checkGs1(barcodeDataFromCaption(e)).ok()) << gs1;
  }
  // Without a counter part, or for another symbology, the data stays as typed.
  composeParts(e, clock, 23);
  EXPECT_EQ(barcodeDataFromCaption(e), "(00)00614141101234569(01)0950110153000(10)L1");
}

TEST(Parts, ExternalDataCellOfTheRow) {
  SilentUi ui;
  CText e;
  e.kind = kKindExternal;
  e.font = std::make_shared<test::FakeFont>(2, 7);
  e.rect = {10, 20, 11, 21};
  e.scaleX = 2.0;
  const std::vector<std::string> row = {"a", gbk("批号"), "ccc"};
  struct Case {
    int32_t column;
    const char* want;
  } cases[] = {{1, "a "}, {3, "ccc "}, {5, " "}, {0, " "}, {-2, " "}};
  for (auto c : cases) {
    e.counterValue = c.column;
    EXPECT_EQ(externalDataText(e, row), c.want) << c.column;
  }
  e.counterValue = 3;
  applyExternalRow(e, row, ui);
  EXPECT_EQ(e.naturalRect, (Rect{10, 20, 18, 27}));  // laid out again at its place: 4 bytes of 2 pixels
  EXPECT_EQ(e.rect, (Rect{10, 20, 26, 27}));         // and stretched
}

TEST(Parts, MeasureStartsAsSpaces) {
  SilentUi ui;
  CText e;
  e.kind = kKindMeasure;
  e.font = std::make_shared<test::FakeFont>(1, 7);
  initMeasureText(e, 5, gbk("米"), 3, 4, ui);
  EXPECT_EQ(e.measureText, "     ");
  EXPECT_EQ(e.measureUnit, gbk("米 "));
  EXPECT_EQ(e.text, "     ");
  EXPECT_EQ(e.rect, (Rect{3, 4, 8, 11}));
  e.measureText = "12.50";
  e.fillMeasureText();
  EXPECT_EQ(e.text, "12.50");
}

}  // namespace
}  // namespace mq
