// The barcode dialogs' logic: defaults, field clamps, the data built from three segments, the
// preview drawn by the real barcode library, and what OK refuses and stores.
#include "editor/dialogs/BarcodeDialogs.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "model/CText.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Barvel.h"
#include "render/Date.h"
#include "render/Parts.h"
#include "render/Renderer.h"
#include "render/ZintSymbol.h"

namespace mq {
namespace {

using Messages = std::vector<RecordingUi::Message>;
using Field = BarcodeDialog::Field;

const BarvelBinding& library() {
  static BarvelBinding b;
  static bool bound = b.bind();
  EXPECT_TRUE(bound) << b.error();
  return b;
}

// Answers the segment dialogs as a user would fill them.
struct Script : SegmentDialogRunner {
  std::function<bool(TextSegmentDialog&)> text = [](TextSegmentDialog&) { return false; };
  std::function<bool(CounterSegmentDialog&)> counter = [](CounterSegmentDialog&) { return false; };
  std::function<bool(DateSegmentDialog&)> date = [](DateSegmentDialog&) { return false; };
  std::function<bool(ExternalPartDialog&)> external = [](ExternalPartDialog&) { return false; };
  bool runText(TextSegmentDialog& d) override { return text(d); }
  bool runCounter(CounterSegmentDialog& d) override { return counter(d); }
  bool runDate(DateSegmentDialog& d) override { return date(d); }
  bool runExternal(ExternalPartDialog& d) override { return external(d); }
};

BarcodeDialog newDialog() {
  CText barcode, caption;
  BarcodeDialog d;
  d.open(barcode, caption, DialogUse::Create);
  return d;
}

TEST(BarcodeDialog, NewBarcodeDefaults) {
  BarcodeDialog d = newDialog();
  EXPECT_EQ(d.symbology, 3);
  EXPECT_STREQ(BarcodeDialog::symbologyName(d.symbology), "Code39");
  EXPECT_EQ(d.value(Field::Height), 40);
  EXPECT_EQ(d.value(Field::FrameWidth), 0);
  EXPECT_EQ(d.value(Field::Width), 0);
  EXPECT_EQ(d.controls.checkedRotation, 0);
  EXPECT_FALSE(d.controls.vertical || d.controls.horizontal || d.controls.lock);
  EXPECT_EQ(d.data, "");
  EXPECT_EQ(d.captionFont.faceName, gbk("宋体"));
  EXPECT_EQ(d.captionFont.height, -15);

  // Empty data: no preview, and OK is accepted (the flows then discard the barcode).
  RecordingUi ui;
  Renderer r(ui);
  r.setBarvel(&library());
  EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::Empty);
  EXPECT_FALSE(d.previewPicture());
  EXPECT_TRUE(d.ok(ui));
  EXPECT_TRUE(ui.messages.empty());
}

TEST(BarcodeDialog, OffersEverySymbologyOfTheLibrary) {
  // The example label's barcode is automatic Code 128: it opens with its entry, which draws.
  CText barcode, caption;
  barcode.kind = kKindBarcode;
  barcode.barcodeSymbology = 23;
  barcode.barcodeHeight = 40;
  barcode.text = "AB1234CD";
  BarcodeDialog d;
  d.open(barcode, caption, DialogUse::Edit);
  EXPECT_EQ(BarcodeDialog::kSymbologyCount, 24);
  EXPECT_EQ(d.symbology, 23);
  EXPECT_STREQ(BarcodeDialog::symbologyName(23), "Code128Auto");
  RecordingUi ui;
  Renderer r(ui);
  r.setBarvel(&library());
  EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::Shown);
  EXPECT_TRUE(d.ok(ui));
  EXPECT_TRUE(ui.messages.empty());
}

TEST(BarcodeDialog, FieldsClampAsTheyAreTyped) {
  struct Case {
    Field field;
    const char* typed;
    bool accepted;
    const char* shown;
    int32_t value;
  } cases[] = {
      {Field::Height, "450", true, "400", 400}, {Field::Height, "400", true, "400", 400},
      {Field::Height, "399", true, "399", 399}, {Field::Height, "99999999999", true, "400", 400},
      {Field::FrameWidth, "7", true, "4", 4},   {Field::FrameWidth, "3", true, "3", 3},
      {Field::Width, "12", true, "10", 10},     {Field::Width, "9", true, "9", 9},
      {Field::Height, "", true, "", 0},         {Field::Height, "4a", false, "40", 40},
      {Field::Height, "-5", false, "40", 40},
  };
  for (const Case& c : cases) {
    BarcodeDialog d = newDialog();
    EXPECT_EQ(d.typed(c.field, c.typed), c.accepted) << c.typed;
    if (c.accepted || c.field == Field::Height) {
      EXPECT_EQ(d.fieldText(c.field), c.shown) << c.typed;
      EXPECT_EQ(d.value(c.field), c.value) << c.typed;
    }
  }
}

TEST(BarcodeDataDialog, ThreeSegmentsJoinIntoTheData) {
  FixedClock clock({2009, 1, 31, 8, 5, 0});
  BarcodeDialog d = newDialog();
  BarcodeDataDialog data = d.dataDialog();
  EXPECT_EQ(data.listKind, (std::array<int, 3>{0, 0, 0}));

  Script script;
  script.text = [](TextSegmentDialog& t) {
    EXPECT_EQ(t.text, "");
    t.text = "AB";
    return true;
  };
  script.counter = [](CounterSegmentDialog& c) {
    EXPECT_EQ(c.counter.digits, 6);  // a new segment starts from the defaults
    c.counter.digits = 3;
    c.counter.current = "005";
    c.counter.suffix = "-";
    return true;
  };
  script.date = [](DateSegmentDialog& t) {
    t.date.expiry = true;
    t.date.amount = 1;
    t.date.unit = DateFields::Months;
    return true;
  };
  data.kindChosen(0, 1);
  data.pressRow(0, script, clock);
  data.kindChosen(1, 2);
  data.pressRow(1, script, clock);
  data.kindChosen(2, 3);
  data.pressRow(2, script, clock);
  d.dataAccepted(data);
  // A month counts as 30 days: 31 January gives 2 March in a year that is not a leap year.
  EXPECT_EQ(d.data, "AB005-2009/03/02");
  EXPECT_EQ(d.segments[1].kind, 2);
  EXPECT_EQ(d.segments[1].value, 5);
  EXPECT_EQ(d.segments[1].digits, 3);
  EXPECT_EQ(d.segments[2].monthOffset, 1);

  // Opening again copies the rows in; the counter segment opens prefilled; "无" empties a row.
  BarcodeDataDialog again = d.dataDialog();
  EXPECT_EQ(again.listKind, (std::array<int, 3>{1, 2, 3}));
  Script prefilled;
  prefilled.counter = [](CounterSegmentDialog& c) {
    EXPECT_EQ(c.counter.current, "005");
    EXPECT_EQ(c.counter.minimum, "001");
    EXPECT_EQ(c.counter.suffix, "-");
    return false;  // cancel keeps the row
  };
  again.pressRow(1, prefilled, clock);
  EXPECT_EQ(again.rows[1].text, "005-");
  again.kindChosen(1, 0);
  EXPECT_EQ(again.rows[1].kind, 0);
  EXPECT_EQ(again.rows[1].text, "");
  d.dataAccepted(again);
  EXPECT_EQ(d.data, "AB2009/03/02");
}

TEST(BarcodeDataDialog, KindWaitsForTheButtonAndCounterTextIsPadded) {
  FixedClock clock({2024, 5, 1, 0, 0, 0});
  BarcodeDataDialog data;
  data.rows[0].kind = 1;
  data.rows[0].text = "X";
  data = BarcodeDataDialog(data.rows);
  // Choosing another kind changes nothing until "..." is pressed, and cancel keeps the row.
  data.kindChosen(0, 2);
  EXPECT_EQ(data.rows[0].kind, 1);
  EXPECT_EQ(data.rows[0].text, "X");
  Script script;
  data.pressRow(0, script, clock);
  EXPECT_EQ(data.rows[0].kind, 1);
  // A value typed shorter than the digit count is in the data as the counter prints it.
  script.counter = [](CounterSegmentDialog& c) {
    c.counter.current = "7";
    return true;
  };
  data.pressRow(0, script, clock);
  EXPECT_EQ(data.rows[0].kind, 2);
  EXPECT_EQ(data.rows[0].text, "000007");
  EXPECT_EQ(data.rows[0].repeatCount, 0);
}

TEST(BarcodeDialog, PreviewAndOkRefuseDataTheSymbologyCannotEncode) {
  RecordingUi ui;
  Renderer r(ui);
  r.setBarvel(&library());
  BarcodeDialog d = newDialog();
  d.symbology = 14;  // EAN-13
  d.data = "12345678901234";
  // The refusal says why, in the library's words.
  const std::string why = gbk("输入的数据格式不对：EAN13 要12位数字（自动加校验位）或13位数字（含校验位）：现在有14位");
  const Messages refused{{why, gbk("提醒")}};
  EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::BadData);
  EXPECT_EQ(ui.messages, refused);
  EXPECT_EQ(d.refusal(), why);
  EXPECT_FALSE(d.previewPicture());
  ui.messages.clear();
  EXPECT_FALSE(d.ok(ui));
  EXPECT_EQ(ui.messages, refused);

  // Data that encodes: the preview shows bars, and OK is accepted again.
  ui.messages.clear();
  d.data = "123456789012";
  EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::Shown);
  ASSERT_TRUE(d.previewPicture());
  const ColorBitmap& p = *d.previewPicture();
  EXPECT_EQ(p.width(), 310);
  EXPECT_EQ(p.height(), 94);
  int black = 0;
  for (int32_t x = 0; x < p.width(); ++x) black += p.at(x, 47) == kColorBlack;
  EXPECT_GT(black, 20);
  EXPECT_TRUE(d.ok(ui));
  EXPECT_TRUE(ui.messages.empty());

  // A quiet preview (while typing the height) refuses OK all the same, without telling.
  d.typed(Field::Height, "0");
  EXPECT_EQ(d.preview(r, ui, false), BarcodeDialog::Preview::BadData);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(d.ok(ui));
}

TEST(BarcodeDialog, TwoDimensionalCodesPreviewSquare) {
  RecordingUi ui;
  Renderer r(ui);
  for (int32_t symbology : {kSymbologyQrCode, kSymbologyDataMatrix}) {
    SCOPED_TRACE(symbology);
    BarcodeDialog d = newDialog();
    d.symbology = symbology;
    d.data = "MARQUILL 2027";
    ASSERT_EQ(d.preview(r, ui, false), BarcodeDialog::Preview::Shown);
    const ColorBitmap& p = *d.previewPicture();
    int32_t left = p.width(), right = -1, top = p.height(), bottom = -1;
    for (int32_t y = 0; y < p.height(); ++y)
      for (int32_t x = 0; x < p.width(); ++x)
        if (p.at(x, y) == kColorBlack) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0);
    // As wide as tall (the finder patterns reach every side) and in the middle of the area.
    EXPECT_EQ(right - left, bottom - top);
    EXPECT_LE(std::abs((left + right) - (p.width() - 1)), 2);
  }
}

TEST(BarcodeDialog, DataLongerThanTheLibraryTakesIsRefused) {
  RecordingUi ui;
  Renderer r(ui);
  r.setBarvel(&library());
  BarcodeDialog d = newDialog();
  d.data = std::string(256, 'A');
  EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::TooLong);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("255"), std::string::npos);
  EXPECT_FALSE(d.ok(ui));
  d.data.resize(255);
  EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::Shown);
  EXPECT_TRUE(d.ok(ui));

  // A 2D symbology takes what it holds: 700 bytes in a QR Code, stored whole; too much for it is
  // the symbology's refusal, not the library's limit.
  ui.messages.clear();
  d.symbology = kSymbologyQrCode;
  d.data = std::string(700, 'A');
  EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::Shown);
  EXPECT_TRUE(d.ok(ui));
  CText barcode, caption;
  d.store(barcode, caption);
  EXPECT_EQ(barcode.text.size(), 700u);
  d.data = std::string(5000, 'a');
  EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::BadData);
  EXPECT_TRUE(ui.messages.size() == 1 && ui.messages[0].text.find(gbk("放不进QR Code")) != std::string::npos);

  // Made of segments, each is kept in a part of 255 bytes that every print composes from: a longer
  // one is refused, never cut.
  ui.messages.clear();
  BarcodeDataDialog data;
  data.rows[0] = {1, std::string(255, 'A')};
  data.rows[1] = {1, std::string(255, 'B')};
  data.rows[2] = {1, std::string(190, 'C')};
  d.dataAccepted(data);
  EXPECT_EQ(d.data.size(), 700u);
  EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::Shown);
  data.rows[2].text.assign(256, 'C');
  d.dataAccepted(data);
  EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::TooLong);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(gbkToUtf8Lossy(ui.messages[0].text), "条码数据太长：第3段最多255个字节，现在有256个字节。请把它分成几段。");
  EXPECT_FALSE(d.ok(ui));
}

TEST(BarcodeDialog, Gs1DataLackingARequiredAiIsShownWithANoteOnly) {
  RecordingUi ui;
  Renderer r(ui);
  r.setBarvel(&library());
  BarcodeDialog d = newDialog();
  for (int32_t symbology : {kSymbologyGs1_128, int32_t{21}}) {
    d.symbology = symbology;
    d.data = "(10)LOT42";
    EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::Shown) << symbology;
    EXPECT_EQ(gbkToUtf8Lossy(d.note()), "(10)要求产品上还有(01)、(02)、(03)、(8006)或(8026)（可以在另一个条码中）");
    EXPECT_TRUE(d.ok(ui));
    d.data = "(01)09501101530003(10)LOT42";
    EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::Shown);
    EXPECT_EQ(d.note(), "");
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST(BarcodeDialog, WithoutTheLibraryThereIsNoPreviewButOkWorks) {
  RecordingUi ui;
  Renderer r(ui);
  BarcodeDialog d = newDialog();
  d.data = "ABC";
  EXPECT_EQ(d.preview(r, ui, true), BarcodeDialog::Preview::NoLibrary);
  EXPECT_TRUE(d.ok(ui));
  EXPECT_TRUE(ui.messages.empty());
}

TEST(BarcodeDialog, EditShowsTheElementsAndOkStoresIntoBoth) {
  CText barcode, caption;
  barcode.kind = kKindBarcode;
  barcode.text = "LOT7";
  barcode.barcodeSymbology = 6;
  barcode.frameWidth = 2;
  barcode.barcodeHeight = 52;
  barcode.rotation = 1800;
  barcode.mirror = 2;
  caption.kind = kKindCaption;
  caption.logFont.faceName = "Arial";
  caption.logFont.height = -18;
  // Segments kept only in the caption (as a label made elsewhere may have them) are found there.
  caption.partKind = {1, 0, 0};
  caption.partText[0] = "LOT7";

  BarcodeDialog d;
  d.open(barcode, caption, DialogUse::Edit);
  EXPECT_EQ(d.symbology, 6);
  EXPECT_EQ(d.data, "LOT7");
  EXPECT_EQ(d.value(Field::Height), 40);  // 52 - 6 x 2
  EXPECT_EQ(d.value(Field::FrameWidth), 2);
  EXPECT_EQ(d.controls.checkedRotation, 2);
  EXPECT_TRUE(d.controls.vertical);
  EXPECT_EQ(d.captionFont.faceName, "Arial");
  EXPECT_EQ(d.segments[0].kind, 1);

  d.typed(Field::Height, "60");
  d.controls.checkedRotation = 1;
  d.controls.lock = true;
  d.store(barcode, caption);
  EXPECT_EQ(barcode.barcodeHeight, 60);  // the bar height; the flows add the frame
  EXPECT_EQ(barcode.frameWidth, 2);
  EXPECT_EQ(barcode.rotation, 900);
  EXPECT_EQ(barcode.mirror, 2);
  EXPECT_EQ(barcode.locked, 1);
  EXPECT_EQ(barcode.partKind[0], 1);
  EXPECT_EQ(barcode.partText[0], "LOT7");
  EXPECT_EQ(caption.partKind[0], 1);
  EXPECT_EQ(caption.logFont.height, -18);

  // A frame wider than the field allows is shown clamped; a caption without a font gets the
  // caption font of a new barcode.
  barcode.frameWidth = 9;
  d.open(barcode, CText(), DialogUse::Edit);
  EXPECT_EQ(d.value(Field::FrameWidth), 4);
  EXPECT_EQ(d.captionFont.faceName, gbk("宋体"));
  EXPECT_EQ(d.captionFont.height, -15);
}


// A caption whose counter part a run advanced to 69 while the barcode's own copy of the parts
// still says 1, as a label saved after printing holds them.
void printedGs1(CText& barcode, CText& caption) {
  barcode.kind = kKindBarcode;
  barcode.barcodeSymbology = 3;
  barcode.barcodeHeight = 40;
  caption.kind = kKindCaption;
  caption.logFont.faceName = "Arial";
  caption.logFont.height = -14;
  for (CText* e : {&barcode, &caption}) {
    e->partKind = {1, 2, 0};
    e->partText[0] = "(21)";
    e->partDigits[1] = 6;
    e->partStep[1] = 1;
    e->partMin[1] = 1;
    e->partMax[1] = 999999;
  }
  barcode.partValue[1] = 1;
  barcode.partText[1] = "000001";
  caption.partValue[1] = 69;
  caption.partRepeatCount[1] = 1;
  caption.partRepeat[1] = 2;
  barcode.partRepeat[1] = 2;
  caption.partText[1] = "000069";
  barcode.text = "(21)000069";
}

TEST(BarcodeDialog, OkKeepsTheCaptionsCounterWhereTheRunsLeftIt) {
  CText barcode, caption;
  printedGs1(barcode, caption);
  BarcodeDialog d;
  d.open(barcode, caption, DialogUse::Edit);
  EXPECT_EQ(d.segments[1].value, 69);
  EXPECT_EQ(d.data, "(21)000069");

  // 数据格式, its 确定 and 确定: the parts as they were, repetitions included, and no question.
  BarcodeDataDialog data = d.dataDialog();
  EXPECT_EQ(data.rows[1].value, 69);
  d.dataAccepted(data);
  EXPECT_EQ(d.data, "(21)000069");
  EXPECT_EQ(d.setBackQuestion(), "");
  d.store(barcode, caption);
  for (const CText* e : {&barcode, &caption}) {
    EXPECT_EQ(e->partValue[1], 69);
    EXPECT_EQ(e->partRepeatCount[1], 1);
  }

  // The counter's dialog confirmed as it shows: the counter goes on where it is.
  Script same;
  same.counter = [](CounterSegmentDialog& c) {
    EXPECT_EQ(c.counter.values().value, 69);
    return true;
  };
  FixedClock clock({2027, 1, 3, 8, 0, 0});
  data = d.dataDialog();
  data.pressRow(1, same, clock);
  EXPECT_EQ(data.rows[1].repeatCount, 1);
  EXPECT_EQ(data.rows[1], d.segments[1]);

  // Set back (or, counting down, up) on purpose: OK asks first; forward needs no question.
  struct Case {
    const char* name;
    int32_t down, value;
    std::string question;
  };
  const Case cases[] = {
      {"back to 1", 0, 1, gbk("序列号将回到 000001，已打印的序号会重复。继续？")},
      {"back to 50", 0, 50, gbk("序列号将回到 000050，已打印的序号会重复。继续？")},
      {"on to 100", 0, 100, ""},
      {"counting down, up to 80", 1, 80, gbk("序列号将回到 000080，已打印的序号会重复。继续？")},
      {"counting down, on to 10", 1, 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CText b, cap;
    printedGs1(b, cap);
    b.partDown[1] = cap.partDown[1] = c.down;
    BarcodeDialog e;
    e.open(b, cap, DialogUse::Edit);
    Script set;
    set.counter = [&c](CounterSegmentDialog& s) {
      s.counter.typed(CounterFields::Field::Current, std::to_string(c.value));
      return true;
    };
    BarcodeDataDialog rows = e.dataDialog();
    rows.pressRow(1, set, clock);
    e.dataAccepted(rows);
    EXPECT_EQ(e.segments[1].value, c.value);
    EXPECT_EQ(e.setBackQuestion(), c.question);
  }
}

TEST(BarcodeDialog, ThePartsAreListedAndEachOpensItsOwnDialog) {
  CText barcode, caption;
  printedGs1(barcode, caption);
  caption.partKind[2] = 3;
  caption.partDateFormat[2] = 24;
  caption.partText[2] = "270703";
  BarcodeDialog d;
  d.open(barcode, caption, DialogUse::Edit);
  const auto rows = d.partRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].kind, gbk("固定文本"));
  EXPECT_EQ(rows[0].value, "(21)");
  EXPECT_EQ(rows[1].kind, gbk("计数器"));
  EXPECT_EQ(rows[1].value, "000069");
  EXPECT_EQ(gbkToUtf8Lossy(rows[1].format), "6位，步长1，1至999999，每个数值额外重复2次");
  EXPECT_EQ(rows[2].format, dateFormatLabel(24));
  // The counter's dialog straight from its row: the data is joined again.
  Script set;
  set.counter = [](CounterSegmentDialog& c) {
    EXPECT_EQ(c.counter.values().value, 69);
    c.counter.typed(CounterFields::Field::Current, "70");
    return true;
  };
  d.editPart(1, set, FixedClock({2027, 1, 3, 8, 0, 0}));
  EXPECT_EQ(d.segments[1].value, 70);
  EXPECT_EQ(d.data, "(21)000070270703");
  EXPECT_EQ(d.setBackQuestion(), "");
}

// An external-data element as a label holds it: file ("pool:NAME" for a code pool), sheet, column
// and what it shows now.
std::unique_ptr<CText> externalElement(const std::string& file, const std::string& sheet, int32_t column,
                                       const std::string& text) {
  auto e = std::make_unique<CText>();
  e->setKind(ElementKind::External);
  e->filePath = file;
  e->sheet() = sheet;
  e->column() = column;
  e->text = text + " ";
  return e;
}

// Chooses entry `pick` of the external-data list, after checking what it opened on.
std::function<bool(ExternalPartDialog&)> pickSource(int openedOn, int pick) {
  return [openedOn, pick](ExternalPartDialog& d) {
    EXPECT_EQ(d.chosen, openedOn);
    d.chosen = pick;
    return true;
  };
}

TEST(BarcodeDialog, AnExternalDataPartNamesItsElementAsThePrintFindsIt) {
  ElementList list;
  list.push_back(std::make_unique<CText>());
  list.back()->setKind(ElementKind::Text);
  list.push_back(externalElement("pool:trace", "", 1, "trace"));
  list.push_back(externalElement(gbk("D:\\数据.xls"), "Sheet1", 2, gbk("批号")));
  list.push_back(externalElement(gbk("D:\\数据.xls"), "Sheet1", 2, gbk("批号")));  // the same column again
  list.push_back(externalElement(gbk("D:\\数据.xls"), "Sheet1", 30, "Q"));
  const std::vector<ExternalSource> sources = externalSources(list);
  struct Listed {
    const char* caption;
    const char* text;
  };
  const std::vector<Listed> want = {
      {"代码池：trace", "trace"},
      {"表格文件：D:\\数据.xls，表单：Sheet1，第2列（B）", "批号"},
      {"表格文件：D:\\数据.xls，表单：Sheet1，第30列", "Q"},
  };
  ASSERT_EQ(sources.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(gbkToUtf8Lossy(sources[i].caption()), want[i].caption);
    EXPECT_EQ(gbkToUtf8Lossy(sources[i].text), want[i].text);
  }

  // A new barcode: "SN", then the pool's element.
  const FixedClock clock({2027, 1, 3, 8, 0, 0});
  BarcodeDialog d = newDialog();
  d.sources = sources;
  BarcodeDataDialog data = d.dataDialog();
  EXPECT_EQ(gbkToUtf8Lossy(BarcodeDataDialog::kindText(4)), "外部数据");
  Script script;
  script.text = [](TextSegmentDialog& t) {
    t.text = "SN";
    return true;
  };
  data.kindChosen(0, 1);
  data.pressRow(0, script, clock);
  data.kindChosen(1, 4);
  script.external = pickSource(-1, 0);  // more than one element: none chosen for the operator
  data.pressRow(1, script, clock);
  d.dataAccepted(data);
  EXPECT_EQ(d.data, "SNtrace");
  CText barcode, caption;
  d.store(barcode, caption);
  EXPECT_EQ(caption.partKindOf(1), PartKind::External);
  EXPECT_EQ(externalPartSource(caption, 1, list), 1);
  ASSERT_TRUE(fillExternalParts(caption, list));

  // Edited again: the part's dialog opens on its element, and another column is taken.
  BarcodeDialog again;
  again.open(barcode, caption, DialogUse::Edit);
  again.sources = sources;
  const auto rows = again.partRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(gbkToUtf8Lossy(rows[1].kind), "外部数据");
  EXPECT_EQ(gbkToUtf8Lossy(rows[1].format), "代码池：trace");
  script.external = pickSource(0, 2);
  again.editPart(1, script, clock);
  EXPECT_EQ(again.data, "SNQ");
  again.store(barcode, caption);
  EXPECT_EQ(externalPartSource(caption, 1, list), 4);

  // The element is gone: the list says so, and the part's dialog opens on nothing.
  again.sources.pop_back();
  EXPECT_EQ(gbkToUtf8Lossy(again.partRows()[1].format), "表格文件：D:\\数据.xls，第30列（标签上已没有这个外部数据元素）");
  script.external = pickSource(-1, -1);
  again.editPart(1, script, clock);
  EXPECT_EQ(again.data, "SNQ");  // cancelled, as nothing was chosen

  // A label with one element offers it; a label with none gets the dialog with no entries (its
  // window says why) and the row stays as it was.
  BarcodeDataDialog one(BarcodeSegments{}, {sources[0]});
  one.kindChosen(2, 4);
  script.external = pickSource(0, 0);
  one.pressRow(2, script, clock);
  EXPECT_EQ(one.rows[2].suffix, "pool:trace");
  EXPECT_EQ(one.rows[2].value, 1);
  BarcodeDataDialog none;
  none.kindChosen(0, 4);
  script.external = [](ExternalPartDialog& d) {
    EXPECT_TRUE(d.sources.empty());
    return false;
  };
  none.pressRow(0, script, clock);
  EXPECT_EQ(none.rows[0].kind, 0);
  EXPECT_NE(gbkToUtf8Lossy(ExternalPartDialog::emptyNote()).find("标签上没有外部数据元素"), std::string::npos);
}

TEST(BarcodeDialog, ARefusalOfAnExternalPartSaysWhatItEncoded) {
  RecordingUi ui;
  Renderer r(ui);
  r.setBarvel(&library());
  BarcodeDialog d = newDialog();
  d.symbology = 14;  // EAN-13: a pool's codes may be one, the pool's name as the element shows it is not
  d.segments[0] = {BarcodeDataDialog::kKindExternal, "trace"};
  d.segments[0].suffix = "pool:trace";
  d.data = "trace";
  EXPECT_EQ(d.preview(r, ui, false), BarcodeDialog::Preview::BadData);
  EXPECT_NE(gbkToUtf8Lossy(d.refusal()).find("（外部数据部分按它的元素现在显示的内容编码）"), std::string::npos);
  EXPECT_FALSE(d.ok(ui));
  d.segments[0].kind = 1;
  EXPECT_EQ(d.preview(r, ui, false), BarcodeDialog::Preview::BadData);
  EXPECT_EQ(gbkToUtf8Lossy(d.refusal()).find("外部数据"), std::string::npos);
}

}  // namespace
}  // namespace mq
