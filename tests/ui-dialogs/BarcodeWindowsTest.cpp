// The barcode dialogs through QtPropertyDialogs, as the editing flows open them: the data built in
// the data-type and segment windows, the preview drawn by the real library, refusals, OK; a part
// that takes a code pool's element, decoded from the printed dots.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/support/ui/Harness.h"
#include "model/CText.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PreparePrint.h"
#include "print/PrintData.h"
#include "render/Barvel.h"
#include "render/Compose.h"
#include "render/Renderer.h"
#include "store/PeekedCodes.h"
#include "tests/support/Decode.h"
#include "tests/support/Labels.h"
#include "ui/dialogs/BarcodeWindows.h"
#include "ui/dialogs/DialogKit.h"
#include "ui/dialogs/QtPropertyDialogs.h"

namespace mq {
namespace {

using test::control;
using test::whenModal;

const BarvelBinding& library() {
  static BarvelBinding b;
  static bool bound = b.bind();
  EXPECT_TRUE(bound) << b.error();
  return b;
}

struct BarcodeWindows : ::testing::Test {
  RecordingUi ui;
  Renderer renderer{ui};
  FixedClock clock{{2009, 1, 31, 8, 0, 0}};
  test::ScriptedFiles files;
  test::ScriptedFonts fonts;
  void SetUp() override { renderer.setBarvel(&library()); }
};

// Fills row `row` of the data-type window with the fixed text `text` through its "..." window.
void fixedTextRow(QWidget* data, int row, const QString& text) {
  const QString n = QString::number(row + 1);
  test::choose(control<QComboBox>(data, "数据类型 " + n), 1);
  whenModal([text](QWidget* segment) {
    EXPECT_EQ(segment->windowTitle(), "文本");
    QTest::keyClicks(control<QLineEdit>(segment, "文本"), text);
    QTest::mouseClick(control<QPushButton>(segment, "确定"), Qt::LeftButton);
  });
  QTest::mouseClick(control<QPushButton>(data, "属性 " + n), Qt::LeftButton);
}

TEST_F(BarcodeWindows, DataFromSegmentsPreviewRefusalAndOk) {
  QtPropertyDialogs dialogs(nullptr, ui, renderer, clock);
  dialogs.setFileChooser(&files);
  dialogs.setFontChooser(&fonts);
  CText barcode, caption;
  barcode.kind = kKindBarcode;
  caption.kind = kKindCaption;
  bool refusedWhileOpen = false;
  whenModal([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "条码属性编辑框");
    EXPECT_EQ(control<QComboBox>(w, "条码类型")->currentText(), "Code39 - Code 39");
    EXPECT_EQ(control<QComboBox>(w, "条码类型")->itemText(0), "Code_2_5_interleaved - Interleaved 2 of 5");
    EXPECT_EQ(control<QComboBox>(w, "条码类型")->itemText(16), "CodeUPC_E0 - UPC-E");
    EXPECT_EQ(control<QComboBox>(w, "条码类型")->itemText(20), "CodeEAN128A - GS1-128 (A)");
    // The library's 24, then libzint's five.
    EXPECT_EQ(control<QComboBox>(w, "条码类型")->count(), 30);
    EXPECT_EQ(control<QComboBox>(w, "条码类型")->itemText(23), "Code128Auto - Code 128");
    EXPECT_EQ(control<QComboBox>(w, "条码类型")->itemText(24), "QR Code");
    EXPECT_EQ(control<QComboBox>(w, "条码类型")->itemText(28), "PDF417");
    EXPECT_FALSE(control<QSpinBox>(w, "模块点数")->isEnabled());  // a linear symbology has no module option
    // A QR code's size comes from its data and module: no bar height, no frame.
    test::choose(control<QComboBox>(w, "条码类型"), 24);
    EXPECT_FALSE(control<QLineEdit>(w, "条码高度")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(w, "框线宽度")->isEnabled());
    test::choose(control<QComboBox>(w, "条码类型"), 3);
    EXPECT_TRUE(control<QLineEdit>(w, "条码高度")->isEnabled());
    auto* height = control<QLineEdit>(w, "条码高度");
    EXPECT_EQ(height->text(), "40");
    height->selectAll();
    QTest::keyClicks(height, "450");
    EXPECT_EQ(height->text(), "400");
    height->selectAll();
    QTest::keyClicks(height, "50");
    auto* frame = control<QLineEdit>(w, "框线宽度");
    frame->selectAll();
    QTest::keyClicks(frame, "7");
    EXPECT_EQ(frame->text(), "4");
    frame->selectAll();
    QTest::keyClicks(frame, "1");

    // 数据格式: a fixed text and a counter segment.
    whenModal([](QWidget* data) {
      EXPECT_EQ(data->windowTitle(), "条码数据类型");
      fixedTextRow(data, 0, "1234567890");
      test::choose(control<QComboBox>(data, "数据类型 2"), 2);
      whenModal([](QWidget* counter) {
        EXPECT_EQ(counter->windowTitle(), "流水号");
        auto* digits = control<QAbstractSpinBox>(counter, "字元长度");
        for (int i = 0; i < 2; ++i) QTest::keyClick(digits, Qt::Key_Down);
        auto* current = control<QLineEdit>(counter, "目前数值");
        current->selectAll();
        QTest::keyClicks(current, "5678");
        QTest::mouseClick(control<QPushButton>(counter, "确定"), Qt::LeftButton);
      });
      QTest::mouseClick(control<QPushButton>(data, "属性 2"), Qt::LeftButton);
      EXPECT_EQ(control<QLineEdit>(data, "数据 1")->text(), "1234567890");
      EXPECT_EQ(control<QLineEdit>(data, "数据 2")->text(), "5678");
      QTest::mouseClick(control<QPushButton>(data, "确定"), Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(w, "数据格式"), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>(w, "条码数据")->text(), "12345678905678");
    auto* preview = static_cast<BarcodeWindow*>(w)->preview();
    EXPECT_TRUE(preview->hasPicture());

    // Fourteen digits are no EAN-13: the preview says so and why, and OK is refused with it.
    ui.messages.clear();
    test::choose(control<QComboBox>(w, "条码类型"), 14);
    const QString why = QStringLiteral("输入的数据格式不对：EAN13 要12位数字（自动加校验位）或13位数字（含校验位）：现在有14位");
    EXPECT_EQ(ui.messages, (std::vector<RecordingUi::Message>{{gbk(why.toStdString()), gbk("提醒")}}));
    EXPECT_FALSE(preview->hasPicture());
    EXPECT_EQ(preview->note(), why);
    QTest::mouseClick(control<QPushButton>(w, "确定"), Qt::LeftButton);
    refusedWhileOpen = w->isVisible() && ui.messages.size() == 2;
    test::choose(control<QComboBox>(w, "条码类型"), 7);  // Code 128 C takes an even count of digits
    EXPECT_TRUE(preview->hasPicture());
    QTest::mouseClick(control<QCheckBox>(w, "锁定"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(w, "确定"), Qt::LeftButton);
  });
  ASSERT_TRUE(dialogs.barcode(barcode, caption, DialogUse::Create));
  EXPECT_TRUE(refusedWhileOpen);
  EXPECT_EQ(barcode.text, "12345678905678");
  EXPECT_EQ(barcode.barcodeSymbology, 7);
  EXPECT_EQ(barcode.barcodeHeight, 50);
  EXPECT_EQ(barcode.frameWidth, 1);
  EXPECT_EQ(barcode.locked, 1);
  EXPECT_EQ(barcode.partKind, (std::array<int32_t, 3>{1, 2, 0}));
  EXPECT_EQ(barcode.partDigits[1], 4);
  EXPECT_EQ(barcode.partValue[1], 5678);
  EXPECT_EQ(caption.logFont.height, -15);
}

TEST_F(BarcodeWindows, CancelAndEmptyData) {
  QtPropertyDialogs dialogs(nullptr, ui, renderer, clock);
  CText barcode, caption;
  barcode.kind = kKindBarcode;
  barcode.text = "OLD";
  const CText before = barcode;
  whenModal([](QWidget* w) { QTest::mouseClick(control<QPushButton>(w, "退出"), Qt::LeftButton); });
  EXPECT_FALSE(dialogs.barcode(barcode, caption, DialogUse::Edit));
  EXPECT_TRUE(barcode.sameRecord(before));

  // A new barcode with no data: no preview, OK accepted, nothing said.
  ui.messages.clear();
  CText fresh, freshCaption;
  whenModal([](QWidget* w) {
    EXPECT_FALSE(static_cast<BarcodeWindow*>(w)->preview()->hasPicture());
    QTest::mouseClick(control<QPushButton>(w, "确定"), Qt::LeftButton);
  });
  EXPECT_TRUE(dialogs.barcode(fresh, freshCaption, DialogUse::Create));
  EXPECT_EQ(fresh.text, "");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BarcodeWindows, ACounterSetBackAsksFirst) {
  QtPropertyDialogs dialogs(nullptr, ui, renderer, clock);
  CText barcode, caption;
  barcode.kind = kKindBarcode;
  barcode.barcodeSymbology = 6;
  barcode.barcodeHeight = 40;
  barcode.text = "000069";
  caption.kind = kKindCaption;
  caption.logFont.height = -15;
  caption.partKind = {2, 0, 0};
  caption.partDigits[0] = 6;
  caption.partValue[0] = 69;
  caption.partMin[0] = 1;
  caption.partMax[0] = 999999;
  caption.partStep[0] = 1;
  caption.partText[0] = "000069";
  QString asked;
  bool keptOpen = false;
  whenModal([&](QWidget* w) {
    whenModal([](QWidget* data) {
      whenModal([](QWidget* counter) {
        EXPECT_EQ(control<QLineEdit>(counter, "目前数值")->text(), "000069");
        auto* current = control<QLineEdit>(counter, "目前数值");
        current->selectAll();
        QTest::keyClicks(current, "1");
        QTest::mouseClick(control<QPushButton>(counter, "确定"), Qt::LeftButton);
      });
      QTest::mouseClick(control<QPushButton>(data, "属性 1"), Qt::LeftButton);
      QTest::mouseClick(control<QPushButton>(data, "确定"), Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(w, "数据格式"), Qt::LeftButton);
    auto* window = static_cast<BarcodeWindow*>(w);
    // 确定, then 取消 in the question: the dialog stays as it is.
    QTest::mouseClick(control<QPushButton>(w, "确定"), Qt::LeftButton);
    ASSERT_TRUE(window->setBackQuestion());
    asked = window->setBackQuestion()->text();
    QTest::mouseClick(control<QPushButton>(window->setBackQuestion(), "取消"), Qt::LeftButton);
    keptOpen = w->isVisible();
    QTest::mouseClick(control<QPushButton>(w, "确定"), Qt::LeftButton);
    ASSERT_TRUE(window->setBackQuestion());
    QTest::mouseClick(control<QPushButton>(window->setBackQuestion(), "继续"), Qt::LeftButton);
  });
  ASSERT_TRUE(dialogs.barcode(barcode, caption, DialogUse::Edit));
  EXPECT_EQ(asked, QStringLiteral("序列号将回到 000001，已打印的序号会重复。继续？"));
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(caption.partValue[0], 1);
  EXPECT_EQ(barcode.text, "000001");
}

// A pool's element chosen as a caption part in the windows: the printed dots of the barcode scan as
// the code the pool hands out next. A label without external-data elements says so instead.
TEST_F(BarcodeWindows, ACaptionPartTakesAPoolsElementAndPrintsItsNextCode) {
  const LabelGeometry g;
  PrintOptions o;
  o.editWidthMm = 65;
  const auto p = printGeometry(o, g);
  ASSERT_TRUE(p);
  renderer.setDotRows(dotRowGrid(o, g));
  const int32_t x = test::kAreaOrigin + 40, y = test::kAreaOrigin + 10;
  ElementList list;
  list.push_back(test::textElement(renderer, kKindExternal, "trace ", x + 200, y, -12));
  list.back()->filePath = "pool:trace";
  list.back()->column() = 1;
  list.push_back(test::externalElement(renderer, gbk("/data/批号.xls"), "Sheet1", 2, 1, 9, x + 200, y + 40));
  QtPropertyDialogs dialogs(nullptr, ui, renderer, clock);
  const ElementList* label = &list;
  dialogs.setLabel([&label] { return label; });
  auto caption = test::textElement(renderer, kKindCaption, "", x, y + 60, -12);
  auto bar = std::make_unique<CText>();
  bar->kind = kKindBarcode;
  QStringList listed;
  whenModal([&](QWidget* w) {
    test::choose(control<QComboBox>(w, "条码类型"), 23);  // Code 128, automatic
    whenModal([&](QWidget* data) {
      test::choose(control<QComboBox>(data, "数据类型 1"), 4);
      EXPECT_EQ(control<QComboBox>(data, "数据类型 1")->currentText(), "外部数据");
      whenModal([&](QWidget* chooser) {
        EXPECT_EQ(chooser->windowTitle(), "外部数据元素");
        auto* elements = control<QListWidget>(chooser, "元素列表");
        for (int i = 0; i < elements->count(); ++i) listed << elements->item(i)->text();
        EXPECT_FALSE(control<QPushButton>(chooser, "确定")->isEnabled());
        elements->setCurrentRow(0);
        QTest::mouseClick(control<QPushButton>(chooser, "确定"), Qt::LeftButton);
      });
      QTest::mouseClick(control<QPushButton>(data, "属性 1"), Qt::LeftButton);
      EXPECT_EQ(control<QLineEdit>(data, "数据 1")->text(), "trace");
      QTest::mouseClick(control<QPushButton>(data, "确定"), Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(w, "数据格式"), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>(w, "条码数据")->text(), "trace");
    QTest::mouseClick(control<QPushButton>(w, "确定"), Qt::LeftButton);
  });
  ASSERT_TRUE(dialogs.barcode(*bar, *caption, DialogUse::Create));
  EXPECT_EQ(listed, (QStringList{"代码池：trace", "表格文件：/data/批号.xls，表单：Sheet1，第2列（B）"}));

  // Printed as the label: the code element, the caption, the barcode drawn from it.
  bar->filePath = kBarcodeFileName;
  bar->rect = {x, y, x, y};
  list.push_back(std::move(caption));
  list.push_back(std::move(bar));
  list.erase(list.begin() + 1);  // the workbook's element is no part of this print
  PeekedCodes pool([](const std::string& name, int count) -> std::optional<std::vector<std::string>> {
    EXPECT_EQ(name, "trace");
    std::vector<std::string> codes{"TRACE0042", "TRACE0043"};
    codes.resize(std::min<std::size_t>(codes.size(), static_cast<std::size_t>(count)));
    return codes;
  });
  PrintPreparer preparer(renderer, clock, ui);
  preparer.setCodeSource(&pool);
  ASSERT_TRUE(preparer.prepare(list).made()) << (ui.messages.empty() ? "" : gbkToUtf8Lossy(ui.messages[0].text));
  DotBuffer dots;
  PrintComposer().compose(list, o, g, *p, dots);
  ColorBitmap printed(p->columns, 128, kColorWhite);
  for (int32_t row = 0; row < 128; ++row)
    for (int32_t column = 0; column < p->columns; ++column)
      if (dots.at(row, column)) printed.set(column, row, kColorBlack);
  EXPECT_EQ(test::decode(printed), "TRACE0042");

  // No external-data element on the label: the part's window says so and offers nothing.
  ElementList bare;
  label = &bare;
  QString note;
  whenModal([&](QWidget* w) {
    whenModal([&](QWidget* data) {
      test::choose(control<QComboBox>(data, "数据类型 1"), 4);
      whenModal([&](QWidget* chooser) {
        note = control<QLabel>(chooser, "没有外部数据元素")->text();
        EXPECT_TRUE(chooser->findChildren<QListWidget*>().isEmpty());
        EXPECT_FALSE(control<QPushButton>(chooser, "确定")->isEnabled());
        QTest::mouseClick(control<QPushButton>(chooser, "退出"), Qt::LeftButton);
      });
      QTest::mouseClick(control<QPushButton>(data, "属性 1"), Qt::LeftButton);
      EXPECT_EQ(control<QComboBox>(data, "数据类型 1")->currentText(), "外部数据");
      EXPECT_EQ(control<QLineEdit>(data, "数据 1")->text(), "");
      QTest::mouseClick(control<QPushButton>(data, "退出"), Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(w, "数据格式"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(w, "退出"), Qt::LeftButton);
  });
  CText other, otherCaption;
  EXPECT_FALSE(dialogs.barcode(other, otherCaption, DialogUse::Create));
  EXPECT_TRUE(note.startsWith(QStringLiteral("标签上没有外部数据元素。")));
}

}  // namespace
}  // namespace mq
