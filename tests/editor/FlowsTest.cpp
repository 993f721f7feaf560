// Placing, editing, deleting and quick-setting elements, and the frame's cut, copy and paste.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "editor/dialogs/BarcodeDialogs.h"
#include "exceldata/ExcelReader.h"
#include "platform/Font.h"
#include "platform/Gbk.h"
#include "render/Picture.h"
#include "tests/editor/EditorRig.h"

namespace mq::test {
namespace {

std::string tempFile(const std::string& name, const std::string& content) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

ScriptedDialogs::Answer picture(std::string path) {
  return [path](CText& e, CText*) {
    e.filePath = path;
    return true;
  };
}

ScriptedDialogs::Answer barcodeData(std::string data, int32_t barHeight = 40, std::array<int32_t, 3> parts = {1, 0, 0}) {
  return [=](CText& b, CText* caption) {
    b.text = data;
    b.barcodeHeight = barHeight;
    b.barcodeSymbology = 3;
    b.partKind = parts;
    b.partText[0] = data;
    caption->logFont.height = -15;
    return true;
  };
}

TEST(Placement, CreationConditionsPerTool) {
  const std::string bmp = tempFile("flows-picture.bmp", "BM");  // exists; the renderer here draws boxes
  struct Case {
    const char* name;
    int32_t tool;
    ScriptedDialogs::Answer answer;  // null: the dialog is cancelled
    std::size_t elements;
    int32_t autoUpdate;
  } cases[] = {
      {"text", kToolText, [](CText& e, CText*) { e.text = "AB"; return true; }, 1, 0},
      {"empty text", kToolText, [](CText& e, CText*) { e.text = ""; return true; }, 0, 0},
      {"text cancelled", kToolText, nullptr, 0, 0},
      {"date", kToolDate, [](CText& e, CText*) { e.dateFormat = 2; return true; }, 1, 1},
      {"date cancelled", kToolDate, nullptr, 0, 0},
      {"counter", kToolCounter,
       [](CText& e, CText*) {
         e.counterDigits = 4, e.counterValue = 7, e.counterSuffix = "-";
         return true;
       },
       1, 1},
      {"picture", kToolPicture, picture(bmp), 1, 0},
      {"missing picture", kToolPicture, picture(bmp + ".gone"), 0, 0},
      {"barcode", kToolBarcode, barcodeData("12345"), 2, 0},
      {"barcode with a counter segment", kToolBarcode, barcodeData("000001", 40, {2, 0, 0}), 2, 1},
      {"barcode without data", kToolBarcode, barcodeData(""), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    if (c.answer) rig.dialogs.then(c.answer);
    rig.canvas().setTool(c.tool);
    rig.click(150, 120);
    EXPECT_EQ(rig.doc.displayList.size(), c.elements);
    EXPECT_EQ(rig.doc.printList.size(), c.elements);
    EXPECT_EQ(rig.doc.options.autoUpdate, c.autoUpdate);
    EXPECT_EQ(rig.canvas().tool(), kToolNone);
    EXPECT_EQ(rig.doc.changed, c.elements ? 1 : 0);
    ASSERT_EQ(rig.dialogs.calls.size(), 1u);
    EXPECT_EQ(rig.dialogs.calls[0].use, DialogUse::Create);
  }
}

TEST(Placement, TextsOfTheTextKinds) {
  Rig rig;
  rig.placeText("AB", 150, 120);
  EXPECT_EQ(rig.ref(0).text.str(), "AB ");
  rig.dialogs.then([](CText& e, CText*) {
    e.dateFormat = 2;
    e.monthOffset = 1;
    return true;
  });
  rig.canvas().setTool(kToolDate);
  rig.click(150, 160);
  EXPECT_EQ(rig.ref(1).text.str(), "2024-03-01 ");  // 31 January + 30 days
  rig.dialogs.then([](CText& e, CText*) {
    e.counterDigits = 4, e.counterValue = 7, e.counterSuffix = "-";
    return true;
  });
  rig.canvas().setTool(kToolCounter);
  rig.click(150, 200);
  EXPECT_EQ(rig.ref(2).text.str(), "0007- ");
}

TEST(Placement, BarcodeComesAfterItsCaption) {
  Rig rig;
  rig.dialogs.then([](CText& b, CText* caption) {
    b.text = "AB005-  ";
    b.barcodeHeight = 40;
    b.frameWidth = 2;
    b.rotation = 0;
    b.locked = 1;
    b.partKind = {1, 2, 0};
    b.partText[0] = "AB";
    b.partText[1] = "005-";
    b.partValue[1] = 5;
    caption->logFont.height = -15;
    caption->logFont.faceName = "Arial";
    return true;
  });
  rig.canvas().setTool(kToolBarcode);
  rig.click(150, 120);
  ASSERT_EQ(rig.doc.printList.size(), 2u);
  const CText& caption = rig.ref(0);
  const CText& barcode = rig.ref(1);
  EXPECT_EQ(caption.kind, kKindCaption);
  EXPECT_EQ(barcode.kind, kKindBarcode);
  EXPECT_EQ(caption.text.str(), "AB005-   ");
  EXPECT_EQ(barcode.text.str(), "AB005-  ");  // the data keeps its own blanks
  EXPECT_EQ(barcode.barcodeHeight, 40 + 6 * 2);
  EXPECT_EQ(barcode.filePath, kBarcodeFileName);
  EXPECT_EQ(caption.logFont.faceName, "Arial");
  EXPECT_EQ(caption.partKind, barcode.partKind);  // the caption composes the segments when printing
  EXPECT_EQ(caption.partValue[1], 5);
  EXPECT_EQ(caption.locked, 1);
  EXPECT_EQ(caption.rect.top, 120 + 52);  // under the bars
  EXPECT_EQ(barcode.rect.top, 120);
  EXPECT_EQ(rig.doc.options.autoUpdate, 1);
}

// A code whose quiet zone would reach past the label is not placed, with the reason; one placed
// whole is not warned of until another element lies over it.
TEST(Placement, ACodeIsPlacedOnlyWhereItPrintsWholeWithItsQuietZone) {
  Rig rig;
  rig.renderer.codeModule = 1;
  rig.dialogs.then(barcodeData("12345"));
  rig.canvas().setTool(kToolBarcode);
  rig.click(88, 120);  // 5 columns into the label: a linear code needs 10 before its bars
  EXPECT_TRUE(rig.doc.printList.empty());
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(gbkToUtf8Lossy(rig.ui.messages[0].text),
            "不能放置条码：条码连同空白区（条前条后各10个模块）放不进喷头的喷印带和编辑区：左边差5列");

  rig.dialogs.then(barcodeData("12345"));
  rig.canvas().setTool(kToolBarcode);
  rig.click(150, 120);
  ASSERT_EQ(rig.doc.printList.size(), 2u);
  EXPECT_EQ(rig.canvas().outsideWarning(), "");
  rig.placeText("LOT", 160, 130);
  EXPECT_EQ(gbkToUtf8Lossy(rig.canvas().outsideWarning()), "第2个元素（条码）与第3个元素（固定文本）重叠");
}

TEST(Placement, ANewBarcodesCaptionShowsWhatItsBarsCarry) {
  Rig rig;
  rig.dialogs.then([](CText& b, CText* caption) {
    b.text = "690123456789";
    b.barcodeSymbology = 14;  // EAN-13: the check digit is the symbol's
    b.barcodeHeight = 40;
    b.partKind = {1, 0, 0};
    b.partText[0] = "690123456789";
    caption->logFont.height = -15;
    caption->logFont.faceName = "Arial";
    return true;
  });
  rig.canvas().setTool(kToolBarcode);
  rig.click(150, 120);
  ASSERT_EQ(rig.doc.printList.size(), 2u);
  EXPECT_EQ(rig.ref(0).text.str(), "6901234567892 ");
  EXPECT_EQ(rig.ref(1).text.str(), "6901234567892");
}

TEST(Placement, TheNewElementIsSelectedAndTheKeyboardPlacesTheNextBesideIt) {
  Rig rig;
  rig.dialogs.then([](CText& e, CText*) {
    e.text = "AB";
    e.logFont.height = -24;
    e.logFont.weight = 700;
    return true;
  });
  rig.canvas().setTool(kToolText);
  rig.click(150, 120);
  EXPECT_EQ(rig.canvas().selected(), 0);
  EXPECT_TRUE(rig.canvas().quickPanel().fontsEnabled());
  EXPECT_TRUE(rig.canvas().quickPanel().bold());
  // Without the pointer over the canvas: beside the last element, then under the row at the
  // label's end.
  const auto [x, y] = rig.canvas().nextPlacement();
  EXPECT_EQ(x, rig.shown(0).rect.right + 10);
  EXPECT_EQ(y, rig.shown(0).rect.top);
  rig.dialogs.thenText("CD");
  rig.canvas().setTool(kToolText);
  rig.canvas().placeAt(x, y);
  EXPECT_EQ(rig.canvas().selected(), 1);
  EXPECT_FALSE(intersects(rig.shown(0).rect, rig.shown(1).rect));
  rig.placeText(std::string(60, 'W'), 100, 300);
  const auto [nx, ny] = rig.canvas().nextPlacement();
  EXPECT_EQ(nx, rig.canvas().editArea().left + 10);
  EXPECT_EQ(ny, rig.shown(2).rect.bottom + 10);
}

TEST(Placement, CaptionGoesBelowTheBarcodeAsDrawnAndAnUndrawnBarcodeIsNotPlaced) {
  // Upright or turned, the caption starts where the barcode's picture ends.
  for (int32_t rotation : {0, 900, 1800, 2700}) {
    SCOPED_TRACE(rotation);
    Rig rig;
    rig.dialogs.then([rotation](CText& b, CText* caption) {
      b.text = "42";
      b.barcodeHeight = 40;
      b.frameWidth = 1;
      b.rotation = rotation;
      caption->logFont.height = -15;
      return true;
    });
    rig.canvas().setTool(kToolBarcode);
    rig.click(150, 120);
    ASSERT_EQ(rig.doc.printList.size(), 2u);
    EXPECT_EQ(rig.ref(0).rect.top, rig.ref(1).rect.bottom);
    EXPECT_EQ(rig.ref(1).rect.height(), rotation % 1800 ? 60 : 46);
  }
  // No library, or data it refuses: nothing is placed, and the operator is told why.
  Rig rig;
  rig.renderer.barcodeRefusal = "条码库不可用：libBarvel.so: cannot open shared object file";
  rig.dialogs.then(barcodeData("42"));
  rig.canvas().setTool(kToolBarcode);
  rig.click(150, 120);
  EXPECT_TRUE(rig.doc.printList.empty());
  EXPECT_TRUE(rig.doc.displayList.empty());
  EXPECT_EQ(rig.doc.changed, 0);
  EXPECT_EQ(rig.canvas().tool(), kToolNone);
  ASSERT_EQ(rig.ui.messages.size(), 1u);
  EXPECT_EQ(gbkToUtf8Lossy(rig.ui.messages[0].text),
            "不能放置条码：条码库不可用：libBarvel.so: cannot open shared object file");
}

TEST(Placement, ExternalDataOneElementPerColumn) {
  const std::string csv = tempFile("flows-rows.csv", "Lot,Name,Qty\nA1,Nuts,3\n");
  auto choice = [&](std::string path, std::string sheet) {
    ExternalDataChoice c;
    c.path = path;
    c.sheet = sheet;
    c.startRow = 2;
    c.endRow = 2;
    c.font.height = -20;
    return c;
  };
  Rig rig;
  // A file that is gone, a sheet that is not there: a message each and nothing made.
  rig.dialogs.thenExternal(choice(csv + ".gone", "flows-rows"));
  rig.canvas().setTool(kToolExternal);
  rig.click(150, 120);
  rig.dialogs.thenExternal(choice(csv, "Nope"));
  rig.canvas().setTool(kToolExternal);
  rig.click(150, 120);
  ASSERT_EQ(rig.ui.messages.size(), 2u);
  EXPECT_EQ(rig.ui.messages[0].text, gbk("你选择的文件不存在"));
  EXPECT_EQ(rig.ui.messages[1].text, gbk("文件中没有名为“Nope”的表单，请从表单列表中选择"));
  EXPECT_EQ(rig.ui.messages[1].caption, gbk("提醒"));
  EXPECT_TRUE(rig.doc.printList.empty());

  auto sheets = [&] {
    ExcelReader r;
    r.Open(csv, "");
    return r.sheetNames();
  }();
  ASSERT_FALSE(sheets.empty());
  rig.dialogs.thenExternal(choice(csv, sheets[0]));
  rig.canvas().setTool(kToolExternal);
  rig.click(150, 120);
  ASSERT_EQ(rig.doc.printList.size(), 3u);
  EXPECT_GT(rig.host.busyTimes, 0);  // the window showed it was reading, and is done
  EXPECT_FALSE(rig.host.busyNow);
  const char* texts[] = {"A   ", "B    ", "C   "};  // the letter and a space per character
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const CText& e = rig.ref(k);
    EXPECT_EQ(e.kind, kKindExternal);
    EXPECT_EQ(e.rect.left, 150 + 30 * static_cast<int32_t>(k));
    EXPECT_EQ(e.rect.top, 120 + 30 * static_cast<int32_t>(k));
    EXPECT_EQ(e.text.str(), texts[k]);
    EXPECT_EQ(e.counterValue, static_cast<int32_t>(k + 1));
    EXPECT_EQ(e.counterDigits, 2);
    EXPECT_EQ(e.counterMax, 2);
    EXPECT_EQ(e.filePath, csv);
  }
  EXPECT_EQ(rig.doc.options.autoUpdate, 1);
  // The stack reads back from its bytes to the same bytes.
  CMarquillDoc again(rig.renderer, ComConfig::atPath(rig.folder.file("ComConfig.ini")));
  ASSERT_TRUE(again.read(rig.bytes()));
  EXPECT_EQ(again.serialize(), rig.bytes());
  // Only one workbook per label.
  rig.canvas().setTool(kToolExternal);
  rig.click(400, 120);
  EXPECT_EQ(rig.ui.messages.back().text, gbk("只能加载一个Excel文档"));
  EXPECT_EQ(rig.doc.printList.size(), 3u);
  EXPECT_EQ(rig.dialogs.calls.size(), 3u);  // the dialog was not opened the fourth time

  // A double click opens the element's own dialog on its source and column; the rows and the
  // workbook go to every column of the label, the column and font to this one.
  rig.ui.messages.clear();
  const Rect b = rig.shown(1).rect;
  ExternalDataChoice changed = choice(csv, sheets[0]);
  changed.startRow = 1;
  changed.endRow = 2;
  changed.column = 3;
  changed.font.height = -24;
  rig.dialogs.thenExternal(changed);
  rig.canvas().doubleClick(b.left + 2, b.top + 2);
  ASSERT_EQ(rig.dialogs.calls.size(), 4u);
  EXPECT_EQ(rig.dialogs.calls.back().use, DialogUse::Edit);
  const ExternalDataChoice& opened = rig.dialogs.externalOpened.back();
  EXPECT_EQ(opened.path, csv);
  EXPECT_EQ(opened.sheet, sheets[0]);
  EXPECT_EQ(opened.startRow, 2);
  EXPECT_EQ(opened.column, 2);
  EXPECT_TRUE(rig.ui.messages.empty());
  EXPECT_EQ(rig.ref(1).counterValue, 3);
  EXPECT_EQ(rig.ref(1).logFont.height, -24);
  EXPECT_EQ(rig.ref(1).text.str(), texts[2]);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(rig.ref(k).counterDigits, 1) << k;
  EXPECT_EQ(rig.ref(0).counterValue, 1);
  // A sheet that is not there is named, and nothing changes.
  const std::string before = rig.bytes();
  rig.dialogs.thenExternal(choice(csv, "Nope"));
  rig.canvas().doubleClick(b.left + 2, b.top + 2);
  EXPECT_EQ(rig.ui.messages.back().text, gbk("文件中没有名为“Nope”的表单，请从表单列表中选择"));
  EXPECT_EQ(rig.bytes(), before);
}

TEST(Placement, TheViewShowsTheCellTheNextPrintTakesAndTheTooltipItsSource) {
  const std::string csv = tempFile("flows-cells.csv", "Lot,Name\nA1,Nuts\nA22,Bolts\n");
  Rig rig;
  ExternalDataChoice c;
  c.path = csv;
  c.sheet = [&] {
    ExcelReader r;
    r.Open(csv, "");
    return r.sheetNames().at(0);
  }();
  c.startRow = 3;
  c.endRow = 3;
  c.font.height = -20;
  rig.dialogs.thenExternal(c);
  rig.canvas().setTool(kToolExternal);
  rig.click(150, 120);
  ASSERT_EQ(rig.doc.printList.size(), 2u);
  const std::string stored = rig.bytes();
  EXPECT_EQ(rig.canvas().cellView(0), nullptr);
  rig.canvas().showCellValues(true);
  // Row 3 prints next: "A22" and "Bolts", drawn at the element's font (10 pixels a byte here).
  ASSERT_NE(rig.canvas().cellView(0), nullptr);
  EXPECT_EQ(rig.canvas().cellView(0)->text.str(), "A22 ");
  EXPECT_EQ(rig.canvas().cellView(1)->text.str(), "Bolts ");
  EXPECT_EQ(rig.canvas().cellView(1)->raster.width(), 60);
  EXPECT_EQ(rig.bytes(), stored);  // the document keeps the column letters
  const std::string tip = gbkToUtf8Lossy(rig.canvas().tooltipAt(rig.cx(rig.shown(1).rect.left + 1), rig.cy(rig.shown(1).rect.top + 1)));
  EXPECT_NE(tip.find(csv), std::string::npos) << tip;
  EXPECT_NE(tip.find("第2列（B），下次喷印第3行"), std::string::npos) << tip;
  rig.canvas().showCellValues(false);
  EXPECT_EQ(rig.canvas().cellView(0), nullptr);
}

TEST(Placement, APoolElementStandsBesideTheWorkbook) {
  const std::string csv = tempFile("flows-pool-rows.csv", "Lot,Qty\nA1,3\n");
  const std::string sheet = [&] {
    ExcelReader r;
    r.Open(csv, "");
    return r.sheetNames().at(0);
  }();
  auto choice = [](std::string path, std::string sheet, int32_t column) {
    ExternalDataChoice c;
    c.path = std::move(path);
    c.sheet = std::move(sheet);
    c.startRow = 1;
    c.endRow = 1;
    c.column = column;
    c.font.height = -20;
    return c;
  };
  Rig rig;
  // A pool makes one element in the first column, showing the pool's name; no file is looked for.
  rig.dialogs.thenExternal(choice("pool:gs1", "Sheet1", 0));
  rig.canvas().setTool(kToolExternal);
  rig.click(150, 120);
  ASSERT_EQ(rig.doc.printList.size(), 1u);
  EXPECT_TRUE(rig.ui.messages.empty());
  EXPECT_EQ(rig.ref(0).kind, kKindExternal);
  EXPECT_EQ(rig.ref(0).filePath, "pool:gs1");
  EXPECT_EQ(rig.ref(0).counterValue, 1);
  EXPECT_EQ(rig.ref(0).text.str(), "gs1");
  EXPECT_EQ(rig.doc.options.autoUpdate, 1);
  // The label may still load a workbook, and then no other.
  rig.dialogs.thenExternal(choice(csv, sheet, 0));
  rig.canvas().setTool(kToolExternal);
  rig.click(300, 120);
  ASSERT_EQ(rig.doc.printList.size(), 3u);
  EXPECT_EQ(rig.ref(1).filePath, csv);
  rig.canvas().setTool(kToolExternal);
  rig.click(400, 300);
  EXPECT_EQ(rig.ui.messages.back().text, gbk("只能加载一个Excel文档"));
  rig.ui.messages.clear();

  // Editing the workbook's rows leaves the pool element as it is.
  ExternalDataChoice rows = choice(csv, sheet, 2);
  rows.endRow = 1;
  rig.dialogs.thenExternal(rows);
  rig.canvas().doubleClick(rig.shown(2).rect.left + 2, rig.shown(2).rect.top + 2);
  EXPECT_TRUE(rig.ui.messages.empty());
  EXPECT_EQ(rig.ref(0).filePath, "pool:gs1");
  EXPECT_EQ(rig.ref(0).text.str(), "gs1");
  // The pool element reopens on its pool; another pool changes it alone.
  rig.dialogs.thenExternal(choice("pool:lot", "Sheet1", 1));
  rig.canvas().doubleClick(rig.shown(0).rect.left + 2, rig.shown(0).rect.top + 2);
  ASSERT_FALSE(rig.dialogs.externalOpened.empty());
  EXPECT_EQ(rig.dialogs.externalOpened.back().path, "pool:gs1");
  EXPECT_EQ(rig.dialogs.externalOpened.back().column, 1);
  EXPECT_TRUE(rig.ui.messages.empty());
  EXPECT_EQ(rig.ref(0).filePath, "pool:lot");
  EXPECT_EQ(rig.ref(0).text.str(), "lot");
  EXPECT_EQ(rig.ref(1).filePath, csv);
  EXPECT_EQ(rig.ref(2).filePath, csv);
}

TEST(Editing, DoubleClickRestoresTheStretchAcrossARotation) {
  Rig rig;
  rig.placeText("ABC", 200, 100);  // 40 x 20
  rig.drag(240, 110, 280, 110);   // stretched to twice its width
  ASSERT_DOUBLE_EQ(rig.ref(0).scaleX, 2.0);
  rig.dialogs.then([](CText& e, CText*) {
    EXPECT_EQ(e.text.str(), "ABC ");  // opened on the element
    e.text = "ABCD";
    e.rotation = 900;
    return true;
  });
  rig.canvas().doubleClick(250, 110);
  // Turned, the text is 20 wide and 50 tall; the stretch stays along the text.
  EXPECT_EQ(rig.shown(0).rect, (Rect{200, 100, 220, 200}));
  EXPECT_EQ(rig.ref(0).rect, (Rect{200, 100, 220, 200}));
  EXPECT_EQ(rig.ref(0).text.str(), "ABCD ");
  EXPECT_DOUBLE_EQ(rig.ref(0).scaleY, 2.0);
  EXPECT_EQ(rig.dialogs.calls.back().use, DialogUse::Edit);
}

TEST(Editing, DoubleClickOpensEveryElementUnderThePointerAndCancelChangesNothing) {
  Rig rig;
  rig.placeText("AAAA", 200, 100);
  rig.placeText("BBBB", 220, 105);
  const std::string before = rig.bytes();
  rig.dialogs.thenCancel();
  rig.dialogs.thenCancel();
  rig.canvas().doubleClick(230, 110);
  ASSERT_EQ(rig.dialogs.calls.size(), 4u);
  EXPECT_EQ(rig.dialogs.calls[2].use, DialogUse::Edit);
  EXPECT_EQ(rig.dialogs.calls[3].use, DialogUse::Edit);
  EXPECT_EQ(rig.bytes(), before);
  EXPECT_FALSE(rig.editor.undo().canRedo());
}

TEST(Editing, PictureWithoutItsFileIsDeletedAndBarcodeWithoutDataKept) {
  const std::string bmp = tempFile("flows-edit.bmp", "BM");
  Rig rig;
  rig.dialogs.then(picture(bmp));
  rig.canvas().setTool(kToolPicture);
  rig.click(150, 120);
  rig.dialogs.then(barcodeData("42"));
  rig.canvas().setTool(kToolBarcode);
  rig.click(300, 120);
  ASSERT_EQ(rig.doc.printList.size(), 3u);
  // A barcode whose data was emptied is left as it was, caption too.
  const std::string before = rig.bytes();
  rig.dialogs.then([](CText& b, CText* c) {
    EXPECT_EQ(c->kind, kKindCaption);
    b.text = "";
    return true;
  });
  rig.canvas().doubleClick(310, 130);
  EXPECT_EQ(rig.bytes(), before);
  // A new data changes both.
  rig.dialogs.then(barcodeData("777"));
  rig.canvas().doubleClick(310, 130);
  EXPECT_EQ(rig.ref(1).text.str(), "777 ");
  EXPECT_EQ(rig.ref(2).text.str(), "777");
  // "清除" in the picture dialog: the picture goes.
  rig.dialogs.then([](CText& e, CText*) {
    e.filePath.clear();
    return true;
  });
  rig.canvas().doubleClick(160, 130);
  ASSERT_EQ(rig.doc.printList.size(), 2u);
  EXPECT_EQ(rig.ref(0).kind, kKindCaption);
}

TEST(Editing, ABarcodeConfirmedAsItIsLeavesTheDocumentClean) {
  Rig rig;
  rig.dialogs.then(barcodeData("(21)000001", 40, {1, 2, 0}));
  rig.canvas().setTool(kToolBarcode);
  rig.click(300, 120);
  ASSERT_EQ(rig.doc.printList.size(), 2u);
  // Runs took the caption's counter to 69 and the label was saved; the barcode's own copy of the
  // parts still says 1.
  for (ElementList* list : {&rig.doc.printList, &rig.doc.displayList}) {
    CText& caption = *(*list)[0];
    caption.partDigits[1] = 6;
    caption.partValue[1] = 69;
    caption.partText[0] = "(21)";
    caption.partText[1] = "000069";
    caption.text = "(21)000069 ";
    (*list)[1]->text = "(21)000069";
  }
  rig.editor.undo().reset();
  rig.doc.changed = 0;
  const std::string before = rig.bytes();
  // The real dialog's logic: opened on the elements, 数据格式 and its 确定, then 确定.
  rig.dialogs.then([](CText& b, CText* c) {
    BarcodeDialog d;
    d.open(b, *c, DialogUse::Edit);
    d.dataAccepted(d.dataDialog());
    EXPECT_EQ(d.setBackQuestion(), "");
    d.store(b, *c);
    return true;
  });
  rig.canvas().doubleClick(310, 130);
  EXPECT_EQ(rig.dialogs.calls.back().use, DialogUse::Edit);
  EXPECT_EQ(rig.bytes(), before);
  EXPECT_EQ(rig.doc.changed, 0);
  EXPECT_FALSE(rig.editor.undo().canUndo());
  EXPECT_EQ(rig.ref(0).partValue[1], 69);
}

TEST(Editing, DeleteRules) {
  Rig rig;
  rig.placeText("AB", 100, 100);
  rig.dialogs.then(barcodeData("42"));
  rig.canvas().setTool(kToolBarcode);
  rig.click(300, 100);
  ASSERT_EQ(rig.doc.printList.size(), 3u);
  rig.click(105, 105);
  rig.canvas().copy();
  // A caption selected: Delete takes its barcode with it, so no barcode is left without the
  // caption that composes its data; undo brings both back.
  rig.click(305, 145);
  ASSERT_EQ(rig.canvas().selected(), 1);
  rig.canvas().deleteKey();
  rig.loop.runPending();
  ASSERT_EQ(rig.doc.printList.size(), 1u);
  EXPECT_EQ(rig.ref(0).kind, kKindText);
  EXPECT_EQ(rig.canvas().selected(), -1);
  ASSERT_TRUE(rig.canvas().undo());
  ASSERT_EQ(rig.doc.printList.size(), 3u);
  // The barcode takes its caption with it.
  rig.click(305, 105);
  ASSERT_EQ(rig.canvas().selected(), 2);
  rig.canvas().deleteKey();
  rig.loop.runPending();
  ASSERT_EQ(rig.doc.printList.size(), 1u);
  EXPECT_EQ(rig.doc.displayList.size(), 1u);
  EXPECT_EQ(rig.ref(0).kind, kKindText);
  // The copy buffer outlives the deletion.
  EXPECT_TRUE(rig.canvas().canPaste());
  // Nothing selected: nothing happens.
  rig.canvas().deleteKey();
  EXPECT_EQ(rig.doc.printList.size(), 1u);
}

TEST(Clipboard, PasteSelectsTheCopyAtThePointerOrTwoMillimetresFurtherEachTime) {
  Rig rig;
  rig.placeText("AB", 100, 100);
  rig.click(105, 105);
  rig.canvas().copy();
  // The pointer has not been over the canvas: 2 mm (15 reference pixels) further each time.
  for (int i = 0; i < 3; ++i) rig.canvas().paste();
  ASSERT_EQ(rig.doc.printList.size(), 4u);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(rig.ref(k).rect, (Rect{100 + 15 * k, 100 + 15 * k, 130 + 15 * k, 120 + 15 * k}));
    EXPECT_EQ(rig.shown(k).rect, rig.ref(k).rect);
  }
  EXPECT_EQ(rig.canvas().selected(), 3);
  // At zoom 4 the reference offset is the same; the displayed one doubles.
  rig.canvas().zoomIn();
  rig.canvas().zoomIn();
  rig.canvas().paste();
  EXPECT_EQ(rig.ref(4).rect.left, 160);
  EXPECT_EQ(rig.shown(4).rect.left, 83 + (160 - 83) * 2);
  // With the pointer over the canvas the copy's corner goes where it points, size unchanged.
  rig.move(301, 201);
  rig.canvas().paste();
  EXPECT_EQ(rig.shown(5).rect.left, 301);
  EXPECT_EQ(rig.shown(5).rect.top, 201);
  EXPECT_EQ(rig.ref(5).rect, (Rect{83 + 109, 83 + 59, 83 + 109 + 30, 83 + 59 + 20}));
  EXPECT_EQ(rig.canvas().selected(), 5);
  // The pointer left: back to the offsets from the original.
  rig.canvas().pointerLeft();
  rig.canvas().paste();
  EXPECT_EQ(rig.ref(6).rect.left, 100 + 15 * 6);
  EXPECT_EQ(rig.canvas().selected(), 6);
}

TEST(Clipboard, TheTopmostOfOverlappingElementsIsTaken) {
  Rig rig;
  rig.placeText("AB", 100, 100);
  rig.click(105, 105);
  rig.canvas().copy();
  rig.move(110, 104);
  rig.canvas().paste();  // the copy lies over the original's right part
  ASSERT_EQ(rig.doc.printList.size(), 2u);
  rig.canvas().pointerLeft();
  rig.click(70, 70);  // the desk: nothing selected
  EXPECT_EQ(rig.canvas().selected(), -1);
  struct Case {
    int32_t x, y, selected;
  } cases[] = {{105, 105, 0}, {115, 110, 1}, {135, 110, 1}};
  for (const Case& c : cases) {
    rig.click(c.x, c.y);
    EXPECT_EQ(rig.canvas().selected(), c.selected) << c.x << "," << c.y;
  }
  // A drag where both lie moves the copy, not the original.
  const Rect original = rig.ref(0).rect;
  rig.drag(120, 110, 140, 130);
  EXPECT_EQ(rig.ref(0).rect, original);
  EXPECT_EQ(rig.canvas().selected(), 1);
}

TEST(Clipboard, BarcodeTravelsWithItsCaptionAndCaptionsAloneDoNot) {
  Rig rig;
  rig.dialogs.then(barcodeData("42"));
  rig.canvas().setTool(kToolBarcode);
  rig.click(200, 100);
  const CText caption = rig.ref(0), barcode = rig.ref(1);
  rig.click(205, 145);  // the caption
  ASSERT_EQ(rig.canvas().selected(), 0);
  EXPECT_FALSE(rig.canvas().canCutOrCopy());
  rig.canvas().cut();
  EXPECT_EQ(rig.doc.printList.size(), 2u);
  rig.click(205, 105);
  rig.canvas().cut();
  EXPECT_TRUE(rig.doc.printList.empty());
  EXPECT_TRUE(rig.doc.displayList.empty());
  EXPECT_EQ(rig.canvas().selected(), -1);
  rig.canvas().paste();
  ASSERT_EQ(rig.doc.printList.size(), 2u);
  EXPECT_EQ(rig.ref(0).kind, kKindCaption);
  EXPECT_EQ(rig.ref(1).kind, kKindBarcode);
  // The caption moves with its barcode.
  EXPECT_EQ(rig.ref(0).rect.left, caption.rect.left + 15);
  EXPECT_EQ(rig.ref(0).rect.top, caption.rect.top + 15);
  EXPECT_EQ(rig.ref(1).rect.left, barcode.rect.left + 15);
  EXPECT_EQ(rig.ref(1).text.str(), "42");
}

TEST(QuickSet, FontChangesKeepTheRestAndTheSize) {
  Rig rig;
  rig.canvas().fontTable().assign({[] {
    LogFont f;
    f.faceName = "Arial";
    f.charSet = 0;
    f.pitchAndFamily = 34;
    f.height = -99;
    f.weight = 100;
    return f;
  }()});
  rig.placeText("AB", 200, 100);
  rig.drag(230, 110, 260, 110);  // stretched to twice its width
  rig.click(210, 110);
  rig.canvas().zoomIn();
  rig.canvas().zoomIn();  // zoom 4
  rig.canvas().quickSet(QuickProperty::Weight, 700, {});
  EXPECT_EQ(rig.ref(0).logFont.weight, 700);
  // Bold is 5 pixels wider here: the reference keeps twice the new natural width.
  EXPECT_EQ(rig.ref(0).rect, (Rect{200, 100, 270, 120}));
  EXPECT_DOUBLE_EQ(rig.ref(0).scaleX, 2.0);
  rig.canvas().quickSet(QuickProperty::Face, 0, "Arial");
  const LogFont& f = rig.ref(0).logFont;
  EXPECT_EQ(f.faceName, "Arial");
  EXPECT_EQ(f.pitchAndFamily, 34);
  EXPECT_EQ(f.height, -20);
  EXPECT_EQ(f.weight, 700);
  rig.canvas().quickSet(QuickProperty::Face, 0, "Not installed");
  EXPECT_EQ(rig.ref(0).logFont.faceName, "Arial");
  rig.canvas().quickSet(QuickProperty::Height, -30, {});
  EXPECT_EQ(rig.ref(0).rect.height(), 30);
  rig.canvas().quickSet(QuickProperty::Closed, 0, {});
  EXPECT_FALSE(rig.canvas().quickShown());
}

TEST(QuickPanel, AFaceThatIsNotInstalledIsShownMarked) {
  Rig rig;
  rig.canvas().quickPanel().open();  // the installed faces
  ASSERT_FALSE(rig.canvas().quickPanel().faces().empty());
  const std::string installed = rig.canvas().quickPanel().faces().front();
  rig.dialogs.then([](CText& e, CText*) {
    e.text = "AB";
    e.logFont.height = -20;
    e.logFont.faceName = "Gone Sans";
    return true;
  });
  rig.canvas().setTool(kToolText);
  rig.click(200, 100);
  EXPECT_EQ(gbkToUtf8Lossy(rig.canvas().quickPanel().missingFace()), "Gone Sans（未安装，用替代字体显示）");
  rig.canvas().quickPanel().faceChosen(installed);
  rig.loop.runPending();
  EXPECT_EQ(rig.ref(0).logFont.faceName, installed);
  EXPECT_EQ(rig.canvas().quickPanel().missingFace(), "");
}

TEST(FontTable, TheFacesThatDrawChineseComeFirst) {
  FontTable table;
  table.enumerate();
  std::set<std::string> chinese;
  for (const std::string& f : installedChineseFontFamilies())
    if (auto g = utf8ToGbk(f)) chinese.insert(*g);
  ASSERT_FALSE(chinese.empty()) << "the tests' fonts include a Chinese face";
  bool others = false;
  for (const LogFont& e : table.entries()) {
    const bool zh = chinese.count(e.faceName) > 0;
    EXPECT_FALSE(zh && others) << gbkToUtf8Lossy(e.faceName) << " comes after a face without Chinese";
    others = others || !zh;
  }
}

TEST(QuickPanel, SpinsSizesAndLimits) {
  Rig rig;
  QuickPanel& q = rig.canvas().quickPanel();
  q.reset();
  EXPECT_EQ(q.speed(), 100);
  rig.doc.options.speed = 1;
  q.reset();
  q.speedSpin(-1);
  EXPECT_EQ(q.speed(), 1);
  q.speedTyped(5000, false);
  EXPECT_EQ(rig.doc.options.speed, 1000);
  q.speedSpin(1);
  EXPECT_EQ(q.speed(), 1000);
  rig.doc.options.delayMm = 0;
  q.reset();
  q.delaySpin(-1);
  EXPECT_EQ(rig.doc.options.delayMm, 0);
  q.delayTyped(2500, true);
  EXPECT_EQ(rig.doc.options.delayMm, 2000);
  // Width: 520 with auto-update, 1040 without; the canvas takes it.
  rig.doc.options.autoUpdate = 1;
  rig.canvas().setEditWidth(520);
  q.reset();
  q.widthSpin(1);
  EXPECT_EQ(rig.doc.options.editWidthMm, 520);
  rig.doc.options.autoUpdate = 0;
  q.widthTyped(1040);
  q.widthSpin(1);
  EXPECT_EQ(rig.doc.options.editWidthMm, 1040);
  EXPECT_EQ(rig.canvas().scrollWidthMm(), 1240);
  q.widthTyped(0);  // typing has no lower limit
  EXPECT_EQ(rig.doc.options.editWidthMm, 0);
  q.widthSpin(-1);
  EXPECT_EQ(rig.doc.options.editWidthMm, 1);
  // Sizes at 96 dpi.
  EXPECT_EQ(q.heightForPoints(12), -16);
  LogFont f;
  f.height = -35;
  q.store(f);
  q.load();
  EXPECT_EQ(q.sizePoints(), 26);
  const auto& sizes = QuickPanel::sizeList();
  EXPECT_EQ(sizes.front(), 8);
  EXPECT_EQ(sizes.back(), 200);
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 166), 0);
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 164), 1);
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 168), 1);
  // The size typed is sent on every change, digits only.
  rig.placeText("AB", 200, 100);
  rig.click(205, 105);
  q.sizeTyped("1x");
  EXPECT_EQ(rig.ref(0).logFont.height, -20);
  q.sizeTyped("24");
  EXPECT_EQ(rig.ref(0).logFont.height, -32);
}

TEST(QuickPanel, OpensOnceByTimerAndTogglesByCommand) {
  Rig rig;
  EXPECT_TRUE(rig.canvas().quickTimer());
  EXPECT_TRUE(rig.canvas().quickShown());
  EXPECT_FALSE(rig.canvas().quickTimer());
  rig.canvas().toggleQuickPanel();
  EXPECT_FALSE(rig.canvas().quickShown());
  rig.canvas().toggleQuickPanel();
  EXPECT_TRUE(rig.canvas().quickShown());
}

}  // namespace
}  // namespace mq::test
