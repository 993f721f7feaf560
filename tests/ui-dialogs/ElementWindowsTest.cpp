// The element dialogs' windows driven as a user drives them: typing, spin arrows, check boxes,
// the test list, the picture box; then what OK stores.
#include "ui/dialogs/ElementWindows.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "tests/support/ui/Harness.h"
#include "editor/dialogs/ElementDialogs.h"
#include "model/CText.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Renderer.h"
#include "ui/dialogs/DialogKit.h"

namespace mq {
namespace {

using test::control;

struct Fixture : ::testing::Test {
  RecordingUi ui;
  Renderer renderer{ui};
  FixedClock clock{{2009, 1, 31, 8, 0, 0}};
  test::ScriptedFiles files;
  test::ScriptedFonts fonts;
  DialogServices services{ui, renderer, clock, files, fonts};
};

using ElementWindows = Fixture;

TEST_F(ElementWindows, FixedTextTypedWithRotationMirrorAndFont) {
  CText e;
  e.kind = kKindText;
  FixedTextDialog d;
  d.open(e, DialogUse::Create);
  FixedTextWindow w(services, d);
  w.show();
  auto* text = control<QPlainTextEdit>(&w, "文本");
  test::typeText(text, QStringLiteral("批号"));
  QTest::keyClick(text, Qt::Key_Return);
  QTest::keyClicks(text, "B-17");
  // A character GBK cannot hold is refused, with a message, and the text stays as it was.
  text->insertPlainText(QStringLiteral("\U0001F600"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(gbkToUtf8Lossy(ui.messages[0].text).find("U+1F600"), std::string::npos);
  EXPECT_EQ(text->toPlainText(), QStringLiteral("批号\nB-17"));

  QTest::mouseClick(control<QRadioButton>(&w, "90度"), Qt::LeftButton);
  QTest::mouseClick(control<QCheckBox>(&w, "垂直"), Qt::LeftButton);
  QTest::mouseClick(control<QCheckBox>(&w, "水平"), Qt::LeftButton);
  LogFont chosen = d.font;
  chosen.faceName = "Arial";
  fonts.answer = chosen;
  QTest::mouseClick(control<QPushButton>(&w, "字型"), Qt::LeftButton);
  ASSERT_EQ(fonts.starts.size(), 1u);
  EXPECT_EQ(fonts.starts[0].height, -35);
  QTest::mouseClick(control<QPushButton>(&w, "确定"), Qt::LeftButton);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  d.store(e);
  EXPECT_EQ(e.text, gbk("批号\r\nB-17"));
  EXPECT_EQ(e.rotation, 900);
  EXPECT_EQ(e.logFont.escapement, 900);
  EXPECT_EQ(e.mirror, 3);
  EXPECT_EQ(e.logFont.faceName, "Arial");
}

TEST_F(ElementWindows, CancelLeavesTheElement) {
  CText e;
  e.kind = kKindText;
  e.text = "keep ";
  e.rotation = 1800;
  const CText before = e;
  FixedTextDialog d;
  d.open(e, DialogUse::Edit);
  FixedTextWindow w(services, d);
  w.show();
  EXPECT_EQ(control<QPlainTextEdit>(&w, "文本")->toPlainText(), "keep");
  EXPECT_TRUE(control<QRadioButton>(&w, "180度")->isChecked());
  QTest::keyClicks(control<QPlainTextEdit>(&w, "文本"), "more");
  QTest::mouseClick(control<QPushButton>(&w, "退出"), Qt::LeftButton);
  EXPECT_EQ(w.result(), QDialog::Rejected);
  EXPECT_TRUE(e.sameRecord(before));
}

TEST_F(ElementWindows, CounterSpinsAndTestList) {
  CText e;
  e.kind = kKindCounter;
  CounterDialog d;
  d.open(e, DialogUse::Create);
  CounterWindow w(services, d);
  w.show();
  auto* digits = control<QAbstractSpinBox>(&w, "字元长度");
  auto* current = control<QLineEdit>(&w, "目前数值");
  auto* maximum = control<QLineEdit>(&w, "最大数值");
  QTest::keyClick(digits, Qt::Key_Up);
  EXPECT_EQ(current->text(), "0000001");
  EXPECT_EQ(control<QLineEdit>(&w, "最小数值")->text(), "0000001");
  EXPECT_EQ(maximum->text(), "0999999");
  // Down to two digits, keys only: every press takes the first character off.
  for (int i = 0; i < 5; ++i) QTest::keyClick(digits, Qt::Key_Down);
  EXPECT_EQ(digits->text(), "2");
  // Letters do not go in; a value is cut at the digit count.
  QTest::keyClicks(current, "x");
  EXPECT_EQ(current->text(), "01");
  current->selectAll();
  QTest::keyClicks(current, "1");
  maximum->selectAll();
  QTest::keyClicks(maximum, "345");
  EXPECT_EQ(maximum->text(), "34");
  maximum->selectAll();
  QTest::keyClicks(maximum, "3");
  QTest::keyClick(control<QAbstractSpinBox>(&w, "重复次数"), Qt::Key_Up);
  auto* suffix = control<QLineEdit>(&w, "连接字元");
  test::typeText(suffix, QStringLiteral("-\U0001F600"));
  EXPECT_EQ(suffix->text(), "-");  // the emoji was refused, with a message
  EXPECT_EQ(ui.messages.size(), 1u);

  QTest::mouseClick(control<QPushButton>(&w, "测试"), Qt::LeftButton);
  auto* list = control<QListWidget>(&w, "测试结果");
  QTRY_COMPARE_WITH_TIMEOUT(list->count(), 6, 5000);
  QTest::qWait(20);
  ASSERT_EQ(list->count(), 6);
  // Each value, then its one extra repetition, marked.
  const QString lines[] = {"01-", "01-（重复1）", "02-", "02-（重复1）", "03-", "03-（重复1）"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list->item(i)->text(), lines[i]);

  QTest::mouseClick(control<QCheckBox>(&w, "循环"), Qt::LeftButton);
  QTest::mouseClick(control<QPushButton>(&w, "确定"), Qt::LeftButton);
  d.store(e);
  EXPECT_EQ(e.counterDigits, 2);
  EXPECT_EQ(e.counterValue, 1);
  EXPECT_EQ(e.counterMax, 3);
  EXPECT_EQ(e.counterRepeat, 1);
  EXPECT_EQ(e.counterLoop, 1);
  EXPECT_EQ(e.text, "01- ");
}

TEST_F(ElementWindows, DateOffsetFromTheControls) {
  CText e;
  e.kind = kKindDate;
  DateTimeDialog d;
  d.open(e, DialogUse::Create);
  DateTimeWindow w(services, d);
  w.show();
  auto* formats = control<QListWidget>(&w, "日期时间格式");
  EXPECT_EQ(formats->count(), 34);  // the 24 dates and times, then the industrial codes
  EXPECT_EQ(formats->item(5)->text(), "Data    2009 May 01   YYYY MMM DD");
  EXPECT_EQ(formats->item(26)->text(), "Julian  274           DDD");
  EXPECT_TRUE(formats->selectedItems().isEmpty());
  formats->setFocus();
  QTest::keyClick(formats, Qt::Key_Down);  // the first format
  QTest::keyClick(formats, Qt::Key_Down);
  QTest::mouseClick(control<QCheckBox>(&w, "有效日期"), Qt::LeftButton);
  auto* amount = control<QAbstractSpinBox>(&w, "有效日期数量");
  QTest::keyClick(amount, Qt::Key_Up);
  QTest::keyClick(amount, Qt::Key_Up);
  test::choose(control<QComboBox>(&w, "有效日期单位"), 2);
  EXPECT_EQ(control<QComboBox>(&w, "有效日期单位")->currentText(), "周");
  QTest::mouseClick(control<QPushButton>(&w, "确定"), Qt::LeftButton);
  d.store(e);
  EXPECT_EQ(e.dateFormat, formats->currentRow());
  EXPECT_EQ(e.weekOffset, 2);
  EXPECT_EQ(e.yearOffset + e.monthOffset + e.dayOffset, 0);
}

// The fields with spin arrows take typed numbers within their range, beside the arrows, and tell
// assistive tools the value and the range.
TEST_F(ElementWindows, SpinFieldsTakeTypedNumbers) {
  CText date;
  date.kind = kKindDate;
  DateTimeDialog d;
  d.open(date, DialogUse::Create);
  DateTimeWindow w(services, d);
  w.show();
  QTest::mouseClick(control<QCheckBox>(&w, "有效日期"), Qt::LeftButton);
  test::choose(control<QComboBox>(&w, "有效日期单位"), 3);
  auto* amount = control<QAbstractSpinBox>(&w, "有效日期数量");
  amount->setFocus();
  amount->selectAll();
  QTest::keyClicks(amount, "18x0");  // the letter goes nowhere
  EXPECT_EQ(amount->text(), "180");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(amount);
  ASSERT_TRUE(a && a->valueInterface());
  EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 180);
  EXPECT_EQ(a->valueInterface()->minimumValue().toInt(), INT32_MIN);
  EXPECT_EQ(a->valueInterface()->maximumValue().toInt(), INT32_MAX);
  EXPECT_EQ(a->text(QAccessible::Name), "有效日期数量");
  QTest::keyClick(amount, Qt::Key_Up);
  EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 181);
  a->valueInterface()->setCurrentValue(180);  // as an assistive tool sets it
  EXPECT_EQ(amount->text(), "180");
  // Left with an unfinished text, the field shows the value it holds.
  amount->selectAll();
  QTest::keyClick(amount, Qt::Key_Minus);
  EXPECT_EQ(amount->text(), "-");
  QTest::keyClick(amount, Qt::Key_Return);
  EXPECT_EQ(amount->text(), "180");
  QTest::mouseClick(control<QPushButton>(&w, "确定"), Qt::LeftButton);
  d.store(date);
  EXPECT_EQ(date.dayOffset, 180);

  CText counter;
  counter.kind = kKindCounter;
  CounterDialog c;
  c.open(counter, DialogUse::Create);
  CounterWindow cw(services, c);
  cw.show();
  auto* digits = control<QAbstractSpinBox>(&cw, "字元长度");
  QAccessibleInterface* da = QAccessible::queryAccessibleInterface(digits);
  ASSERT_TRUE(da && da->valueInterface());
  EXPECT_EQ(da->valueInterface()->currentValue().toInt(), 6);
  EXPECT_EQ(da->valueInterface()->minimumValue().toInt(), 1);
  EXPECT_EQ(da->valueInterface()->maximumValue().toInt(), 9);
  digits->setFocus();
  digits->selectAll();
  QTest::keyClicks(digits, "8");
  EXPECT_EQ(control<QLineEdit>(&cw, "目前数值")->text(), "00000001");  // padded as the arrows pad
  QTest::keyClicks(digits, "2");  // 82 digits: refused
  EXPECT_EQ(digits->text(), "8");
  auto* step = control<QAbstractSpinBox>(&cw, "间隔数值");
  step->setFocus();
  step->selectAll();
  QTest::keyClicks(step, "25");
  auto* repeat = control<QAbstractSpinBox>(&cw, "重复次数");
  repeat->setFocus();
  repeat->selectAll();
  QTest::keyClicks(repeat, "-3");  // below 0: the minus is refused
  QTest::keyClick(repeat, Qt::Key_Up);
  QTest::mouseClick(control<QPushButton>(&cw, "确定"), Qt::LeftButton);
  c.store(counter);
  EXPECT_EQ(counter.counterDigits, 8);
  EXPECT_EQ(counter.counterStep, 25);
  EXPECT_EQ(counter.counterRepeat, 4);
}

TEST_F(ElementWindows, PictureChosenPreviewedAndCleared) {
  CText e;
  e.kind = kKindPicture;
  PictureDialog d;
  d.open(e, DialogUse::Create);
  PictureWindow w(services, d);
  w.show();
  EXPECT_EQ(w.findChildren<QPushButton*>(QString(), Qt::FindChildrenRecursively).size(), 4);  // no "字型"
  files.answers = {test::fixture("missing.bmp"), test::fixture("halves.bmp")};
  auto* add = control<QPushButton>(&w, "添加图片");
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(files.filters.at(0), "Bitmaps Files(*.bmp)|*.bmp|PNG图片(*.png)|*.png|");
  EXPECT_EQ(ui.messages, (std::vector<RecordingUi::Message>{{gbk("你选择的文件不存在"), gbk("提醒")}}));
  EXPECT_FALSE(w.preview()->hasPicture());
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_TRUE(w.preview()->hasPicture());
  // Black stays, white lets the background through.
  EXPECT_EQ(qAlpha(w.preview()->image().pixel(10, 100)), 255);
  EXPECT_EQ(qAlpha(w.preview()->image().pixel(200, 100)), 0);
  QTest::mouseClick(control<QPushButton>(&w, "确定"), Qt::LeftButton);
  d.store(e);
  EXPECT_EQ(e.filePath, gbk(test::fixture("halves.bmp")));

  PictureDialog again;
  again.open(e, DialogUse::Edit);
  PictureWindow edit(services, again);
  edit.show();
  EXPECT_TRUE(edit.preview()->hasPicture());
  QTest::mouseClick(control<QPushButton>(&edit, "清除"), Qt::LeftButton);
  EXPECT_FALSE(edit.preview()->hasPicture());
  QTest::mouseClick(control<QPushButton>(&edit, "确定"), Qt::LeftButton);
  again.store(e);
  EXPECT_EQ(e.filePath, "");
}

TEST_F(ElementWindows, MeasurePortAndDigits) {
  CText e;
  e.kind = kKindMeasure;
  e.measurePort = 4;
  e.frameWidth = 8;
  e.measureUnit = gbk("克 ");
  MeasureDialog d;
  d.open(e, DialogUse::Edit);
  MeasureWindow w(services, d);
  w.show();
  auto* port = control<QComboBox>(&w, "串口选择:");
  EXPECT_EQ(port->count(), 10);
  EXPECT_EQ(port->currentText(), "4");
  auto* digits = control<QAbstractSpinBox>(&w, "测量数据位数");
  QTest::keyClick(digits, Qt::Key_Up);
  EXPECT_EQ(digits->text(), "8");
  QTest::keyClick(digits, Qt::Key_Down);
  test::choose(port, 0);
  QTest::mouseClick(control<QPushButton>(&w, "关闭"), Qt::LeftButton);
  EXPECT_EQ(w.result(), QDialog::Rejected);
  w.show();
  QTest::mouseClick(control<QPushButton>(&w, "确定"), Qt::LeftButton);
  d.store(e);
  EXPECT_EQ(e.measurePort, 1);
  EXPECT_EQ(e.frameWidth, 7);
  EXPECT_EQ(e.measureUnit, gbk("克 "));
  EXPECT_EQ(e.text, "       ");
}

}  // namespace
}  // namespace mq
