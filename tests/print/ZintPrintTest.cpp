#include <gtest/gtest.h>
#include <ZXing/ReadBarcode.h>

#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PreparePrint.h"
#include "print/PrintData.h"
#include "app/Application.h"
#include "render/Compose.h"
#include "render/Gs1.h"
#include "render/Parts.h"
#include "render/ZintSymbol.h"
#include "tests/support/Labels.h"

namespace mq {
namespace {

// The dots of a print as a scanner sees them: dot rows as pixel rows, each dot 3 x 3, with white round.
ZXing::Result scanDots(const DotBuffer& dots, int32_t rows, int32_t columns) {
  const int s = 3, pad = 20, w = (columns + 2 * pad) * s, h = (rows + 2 * pad) * s;
  std::vector<uint8_t> lum(static_cast<std::size_t>(w) * h, 255);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x)
      if (dots.at(y, x))
        for (int dy = 0; dy < s; ++dy)
          for (int dx = 0; dx < s; ++dx) lum[static_cast<std::size_t>((y + pad) * s + dy) * w + (x + pad) * s + dx] = 0;
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  return ZXing::ReadBarcode({lum.data(), w, h, ZXing::ImageFormat::Lum}, hints);
}

std::string bracketed(const ZXing::Result& r) {
  const std::string t = r.text();
  return t.empty() || t[0] == '(' ? t : gs1Bracketed(t);
}

class ZintPrint : public ::testing::Test {
 protected:
  RecordingUi ui;
  FixedClock clock{{2026, 12, 25, 10, 0, 0}};
  std::unique_ptr<Application> app;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_zint_" + std::to_string(::getpid()));

  void SetUp() override {
    std::filesystem::create_directories(dir);
    app = std::make_unique<Application>(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
    app->initInstance({});
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  Renderer& r() { return app->renderer(); }

  // A caption of three parts and its barcode of `symbology` right above it.
  void addSymbol(ElementList& list, int32_t symbology, std::array<int32_t, 3> kinds, std::array<const char*, 3> texts,
                 ZintOptions options, int32_t x, int32_t y) {
    auto caption = test::textElement(r(), kKindCaption, "", x, y + 100, -12);
    caption->partKind = kinds;
    for (int i = 0; i < 3; ++i) caption->partText[static_cast<std::size_t>(i)] = texts[static_cast<std::size_t>(i)];
    composeParts(*caption, clock);
    r().renderText(*caption, x, y + 100);
    auto bar = std::make_unique<CText>();
    bar->kind = kKindBarcode;
    bar->barcodeSymbology = symbology;
    bar->barcodeHeight = 40;
    bar->filePath = kBarcodeFileName;
    bar->text = barcodeDataFromCaption(*caption);
    setZintOptions(*bar, options);
    r().renderBarcode(*bar, x, y);
    list.push_back(std::move(caption));
    list.push_back(std::move(bar));
  }
};

TEST_F(ZintPrint, EveryModuleIsWholeDotsOnThePrint) {
  // At 96 dpi 133 drawing rows fall on a head's 128 dot rows: a module drawn as whole drawing rows
  // would print 1 or 2 rows thinner here and there. Drawn for the print's rows, each is exact.
  const LabelGeometry g;
  PrintOptions o;
  o.editWidthMm = 65;
  for (int32_t dots : {2, 3, 4}) {
    for (int32_t top : {test::kAreaOrigin + 3, test::kAreaOrigin + 17}) {
      SCOPED_TRACE("module " + std::to_string(dots) + " at row " + std::to_string(top));
      ElementList list;
      r().setDotRows(dotRowGrid(o, g));
      addSymbol(list, kSymbologyQrCode, {1, 0, 0}, {"LOT42-0815", "", ""}, {dots, 2}, test::kAreaOrigin + 40, top);
      auto p = printGeometry(o, g);
      ASSERT_TRUE(p);
      DotBuffer dots_;
      PrintComposer().compose(list, o, g, *p, dots_);
      const ZintSymbol want = encodeZint(kSymbologyQrCode, "LOT42-0815", {dots, 2});
      ASSERT_TRUE(want.ok());
      // The symbol's top-left dot: the first dark module is its finder pattern's corner.
      int32_t y0 = -1, x0 = -1;
      for (int32_t y = 0; y < 128 && y0 < 0; ++y)
        for (int32_t x = 0; x < p->columns; ++x)
          if (dots_.at(y, x)) {
            y0 = y, x0 = x;
            break;
          }
      ASSERT_GE(y0, 0);
      const int32_t n = static_cast<int32_t>(want.rowHeight.size());
      ASSERT_LE(y0 + n * dots, 128);
      for (int32_t y = 0; y < n * dots; ++y)
        for (int32_t x = 0; x < want.columns * dots; ++x)
          ASSERT_EQ(dots_.at(y0 + y, x0 + x) != 0, want.at(y / dots, x / dots)) << "dot " << x << "," << y;
      EXPECT_EQ(scanDots(dots_, 128, p->columns).text(), "LOT42-0815");
    }
  }
}

TEST_F(ZintPrint, Gs1DataMatrixTakesExpiryAndSerialFromItsPartsEveryPrint) {
  ElementList list;
  // (01) GTIN, (21) the serial counter with "(17)" joined after it, (17) the expiry: today + 6 months
  // by the plant's calendar months.
  PlantCalendar cal;
  cal.calendarMonths = true;
  clock.setCalendar(cal);
  auto caption = test::textElement(r(), kKindCaption, "", 100, 200, -12);
  caption->partKind = {1, 2, 3};
  caption->partText[0] = "(01)09501101530003(21)";
  caption->partDigits[1] = 6;
  caption->partValue[1] = 41;
  caption->partSuffix[1] = "(17)";
  caption->partStep[1] = 1;
  caption->partMin[1] = 1;
  caption->partMax[1] = 999999;
  caption->partDateFormat[2] = 24;
  caption->partMonthOffset[2] = 6;
  caption->text = " ";
  list.push_back(std::move(caption));
  auto bar = std::make_unique<CText>();
  bar->kind = kKindBarcode;
  bar->barcodeSymbology = kSymbologyGs1DataMatrix;
  bar->filePath = kBarcodeFileName;
  bar->rect = {100, 120, 100, 120};
  setZintOptions(*bar, {3});
  list.push_back(std::move(bar));

  const LabelGeometry g;
  PrintOptions o;
  o.editWidthMm = 65;
  auto p = printGeometry(o, g);
  ASSERT_TRUE(p);
  PrintPreparer preparer(r(), clock, ui);
  r().setDotRows(dotRowGrid(o, g));
  std::vector<std::string> printed;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(preparer.prepare(list).made());
    DotBuffer dots;
    PrintComposer().compose(list, o, g, *p, dots);
    const ZXing::Result res = scanDots(dots, 128, p->columns);
    EXPECT_EQ(res.contentType(), ZXing::ContentType::GS1);
    printed.push_back(bracketed(res));
  }
  EXPECT_EQ(printed, (std::vector<std::string>{"(01)09501101530003(21)000041(17)270625",
                                               "(01)09501101530003(21)000042(17)270625",
                                               "(01)09501101530003(21)000043(17)270625"}));
  EXPECT_EQ(gbkToUtf8Lossy(list[0]->text.str()), "(01)09501101530003(21)000043(17)270625 ");  // the caption shows it
  EXPECT_TRUE(ui.messages.empty());

  // Data the symbol cannot hold ends the job before the print, with the reason: never the old symbol.
  list[0]->partText[0] = "(01)09501101530004(21)";
  const PrepareResult end = preparer.prepare(list);
  EXPECT_EQ(end.end, PrintEnd::BarcodeRefused);
  EXPECT_EQ(end.element, 1);
  EXPECT_FALSE(end.finishes());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(gbkToUtf8Lossy(ui.messages[0].text), "第2个元素（条码）：输入的数据格式不对：(01) 09501101530004：校验位应为3");
}

// What the head prints for a caption and its barcode, decoded from the dots, print after print: the
// symbol carries the data as the parts compose it, and the caption shows what the symbol carries.
TEST_F(ZintPrint, PrintedBarcodesCarryTheirCaptionsData) {
  struct Case {
    int32_t symbology;
    std::array<int32_t, 3> kinds;  // 1 fixed, 2 counter (5 digits from 1)
    std::array<const char*, 3> texts;
    const char* loneText;                // a caption without parts: its text
    std::vector<std::string> scans;      // print after print (GS1 data bracketed)
    const char* caption;                 // the caption after the last print, without its blank
  } cases[] = {
      {14, {1, 0, 0}, {"690123456789", "", ""}, nullptr, {"6901234567892"}, "6901234567892"},
      {13, {0, 2, 0}, {"", "", ""}, nullptr, {"00000017", "00000024"}, "00000024"},
      {0, {1, 0, 0}, {"12345", "", ""}, nullptr, {"012345"}, "012345"},
      {23, {0, 2, 0}, {"", "", ""}, nullptr, {"00001", "00002"}, "00002"},
      {23, {1, 0, 0}, {"AB12  ", "", ""}, nullptr, {"AB12  "}, "AB12  "},
      {6, {0, 0, 0}, {"", "", ""}, "SN-0042 ", {"SN-0042", "SN-0042"}, "SN-0042"},
      {kSymbologyGs1_128, {1, 0, 0}, {"(235)ABC123(10)LOT1", "", ""}, nullptr, {"(235)ABC123(10)LOT1"}, "(235)ABC123(10)LOT1"},
      {21, {1, 2, 0}, {"(00)00614141000000", "", ""}, nullptr, {"(00)006141410000000012"}, nullptr},  // an SSCC from a counter
      {22, {1, 0, 0}, {"(01)09501101530003(21)12345", "", ""}, nullptr, {"(01)09501101530003(21)12345"}, nullptr},
  };
  const LabelGeometry g;
  PrintOptions o;
  o.editWidthMm = 80;  // the longest GS1-128 here and its quiet zones fit
  auto p = printGeometry(o, g);
  ASSERT_TRUE(p);
  r().setDotRows(dotRowGrid(o, g));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.symbology) + " " + c.texts[0]);
    ElementList list;
    const int32_t x = test::kAreaOrigin + 40, y = test::kAreaOrigin + 10;
    auto caption = test::textElement(r(), kKindCaption, c.loneText ? c.loneText : "", x, y + 60, -12);
    caption->partKind = c.kinds;
    for (std::size_t i = 0; i < 3; ++i) caption->partText[i] = c.texts[i];
    caption->partDigits[1] = c.symbology == 21 ? 3 : 5;
    caption->partValue[1] = 1;
    caption->partStep[1] = 1;
    caption->partMin[1] = 1;
    caption->partMax[1] = 99999;
    list.push_back(std::move(caption));
    auto bar = std::make_unique<CText>();
    bar->kind = kKindBarcode;
    bar->barcodeSymbology = c.symbology;
    bar->barcodeHeight = 40;
    bar->filePath = kBarcodeFileName;
    bar->rect = {x, y, x, y};
    if (isZintSymbology(c.symbology)) setZintOptions(*bar, {2});
    list.push_back(std::move(bar));
    PrintPreparer preparer(r(), clock, ui);
    std::vector<std::string> printed;
    for (std::size_t i = 0; i < c.scans.size(); ++i) {
      const PrepareResult made = preparer.prepare(list);
      ASSERT_TRUE(made.made()) << made.reason;
      DotBuffer dots;
      PrintComposer().compose(list, o, g, *p, dots);
      const ZXing::Result res = scanDots(dots, 128, p->columns);
      printed.push_back(res.contentType() == ZXing::ContentType::GS1 ? bracketed(res) : res.text());
    }
    const std::vector<std::string>& want = c.scans;
    EXPECT_EQ(printed, want);
    EXPECT_EQ(barcodeDataFromCaption(*list[0]), c.caption ? c.caption : want.back());
    EXPECT_TRUE(ui.messages.empty());
  }
}

// A code pool's trace code printed as text and, through a caption part that shows the pool's
// element, as a barcode: both carry the code of the print, whether the element comes before the
// barcode in the list or after it.
TEST_F(ZintPrint, ACaptionPartTakesThePoolsCodeForTheBarcode) {
  struct Pool : CodeSource {
    int next = 1;
    Code take(const std::string&) override {
      char code[16];
      std::snprintf(code, sizeof code, "TRACE%04d", next++);
      return {true, false, code};
    }
    void giveBack() override {}
  } pool;
  const LabelGeometry g;
  PrintOptions o;
  o.editWidthMm = 65;
  auto p = printGeometry(o, g);
  ASSERT_TRUE(p);
  r().setDotRows(dotRowGrid(o, g));
  for (bool poolFirst : {true, false}) {
    SCOPED_TRACE(poolFirst ? "pool element first" : "pool element last");
    ElementList list;
    const int32_t x = test::kAreaOrigin + 40, y = test::kAreaOrigin + 10;
    auto code = test::textElement(r(), kKindExternal, "", x + 200, y, -12);
    code->filePath = "pool:trace";
    code->counterValue = 1;
    auto caption = test::textElement(r(), kKindCaption, "", x, y + 60, -12);
    caption->partKind = {1, kPartExternal, 0};
    caption->partText[0] = "SN";
    caption->partSuffix[1] = "pool:trace";
    caption->partValue[1] = 1;
    auto bar = std::make_unique<CText>();
    bar->kind = kKindBarcode;
    bar->barcodeSymbology = 23;
    bar->barcodeHeight = 40;
    bar->filePath = kBarcodeFileName;
    bar->rect = {x, y, x, y};
    if (poolFirst) list.push_back(std::move(code));
    list.push_back(std::move(caption));
    list.push_back(std::move(bar));
    if (!poolFirst) list.push_back(std::move(code));
    const std::size_t codeAt = poolFirst ? 0 : 2, barAt = poolFirst ? 2 : 1;
    PrintPreparer preparer(r(), clock, ui);
    preparer.setCodeSource(&pool);
    for (int print = 0; print < 2; ++print) {
      ASSERT_TRUE(preparer.prepare(list).made());
      const std::string traced = barcodeDataFromCaption(*list[codeAt]);
      EXPECT_EQ(list[barAt]->text.str(), "SN" + traced);
      DotBuffer dots;
      PrintComposer().compose(list, o, g, *p, dots);
      EXPECT_EQ(scanDots(dots, 128, p->columns).text(), "SN" + traced);
    }
    // Without the pool the element is left out, and so are the barcode and its caption.
    PrintPreparer offline(r(), clock, ui);
    ASSERT_TRUE(offline.prepare(list).made());
    EXPECT_EQ(offline.leftOut()[codeAt], 1);
    EXPECT_EQ(offline.leftOut()[barAt], 1);
    EXPECT_EQ(offline.leftOut()[barAt - 1], 1);
  }
  EXPECT_EQ(pool.next, 5);
  // A part that names no external-data element refuses the print.
  ElementList list;
  auto caption = test::textElement(r(), kKindCaption, "", 100, 160, -12);
  caption->partKind = {kPartExternal, 0, 0};
  caption->partSuffix[0] = "pool:other";
  list.push_back(std::move(caption));
  auto bar = std::make_unique<CText>();
  bar->kind = kKindBarcode;
  bar->barcodeSymbology = 23;
  bar->barcodeHeight = 40;
  list.push_back(std::move(bar));
  PrintPreparer preparer(r(), clock, ui);
  const PrepareResult refused = preparer.prepare(list);
  EXPECT_EQ(refused.end, PrintEnd::BarcodeRefused);
  EXPECT_EQ(refused.element, 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(gbkToUtf8Lossy(ui.messages[0].text), "第1个元素（条码说明）的外部数据部分没有对应的外部数据元素");
}

}  // namespace
}  // namespace mq
