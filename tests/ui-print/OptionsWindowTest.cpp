// "喷印选项" as the user works it: the ports listed and selected, the order of OK's steps (the
// ports are written before a refusal), the refusals that name the field and its range, the head
// rows of a configuration, the width limited as it is typed, and OK handed to the editor.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "store/JobStore.h"
#include "tests/ui-print/Rig.h"
#include "ui/print/StoreSettingsWindow.h"
#include "ui/print/PrintOptionsWindow.h"
#include "ui/WindowLanguage.h"

namespace mq {
namespace {

using test::choose;
using test::control;
using test::press;
using test::q;

struct OptionsWindow : ::testing::Test {
  test::PrintRig rig;
  PrintOptionsWindow* open() {
    EXPECT_FALSE(rig.commands->printOptions());  // it answers later, when the dialog closes
    PrintOptionsWindow* w = rig.commands->optionsWindow();
    EXPECT_TRUE(w && w->isVisible());
    return w;
  }
  void set(QWidget* w, const char* name, const QString& text) {
    auto* f = control<QLineEdit>(w, q(name));
    ASSERT_NE(f, nullptr);
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Delete);
    test::typeText(f, text);
  }
  QString field(QWidget* w, const char* name) { return control<QLineEdit>(w, q(name))->text(); }
  QComboBox* port(QWidget* w, int head) { return control<QComboBox>(w, QStringLiteral("喷印头%1 Com口").arg(head)); }
  // A check box ticked as the space bar or an assistive tool ticks it.
  void tick(QWidget* w, const char* name) {
    auto* c = control<QCheckBox>(w, q(name));
    ASSERT_NE(c, nullptr);
    c->click();
  }
  void ok(QWidget* w) { press(control<QPushButton>(w, q("确定"))); }
  void cancel(QWidget* w) { press(control<QPushButton>(w, q("取消"))); }
  bool closed() { return test::runUntil([&] { return rig.commands->optionsWindow() == nullptr; }, 2000); }
};

TEST_F(OptionsWindow, EveryCaptionShowsWholeInEitherLanguage) {
  rig.doc().options.headConfig = 7;  // all eight head rows
  rig.doc().options.headCount = 8;
  for (Language language : {Language::en, Language::zh}) {  // Chinese last: the other tests read it
    SCOPED_TRACE(std::string(languageCode(language)));
    ASSERT_TRUE(installWindowLanguage(language));
    PrintOptionsWindow* w = open();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), language == Language::zh ? q("喷印选项") : QStringLiteral("Print options"));
    test::expectCaptionsWhole(w, language == Language::en);
    w->reject();
    ASSERT_TRUE(closed());
  }
}

TEST(StoreSettingsLanguage, EveryCaptionShowsWholeInEitherLanguage) {
  test::PrintRig rig;
  for (Language language : {Language::en, Language::zh}) {  // Chinese last: the other tests read it
    SCOPED_TRACE(std::string(languageCode(language)));
    ASSERT_TRUE(installWindowLanguage(language));
    StoreSettingsWindow w(rig.doc().config(), rig.ui);
    w.show();
    QApplication::processEvents();
    test::expectCaptionsWhole(&w, language == Language::en);
  }
}

TEST_F(OptionsWindow, PortsAreWrittenBeforeARefusalAndKeptOnCancel) {
  rig.ports = {1, 3, 10};
  rig.doc().heads[0].port = 1;
  rig.doc().heads[1].port = 10;
  rig.doc().heads[2].port = 5;  // not there now
  rig.doc().options.headConfig = 7;  // all eight rows
  rig.doc().options.headCount = 8;
  PrintOptionsWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(port(w, 1)->count(), 4);  // the missing port is listed, as it is
  EXPECT_EQ(port(w, 1)->currentText(), q("1"));
  EXPECT_EQ(port(w, 2)->currentText(), q("10"));
  EXPECT_EQ(port(w, 3)->currentText(), q("5"));
  EXPECT_EQ(port(w, 4)->currentIndex(), -1);
  test::expectNamedByCaptions(w);

  choose(port(w, 1), 1);  // "3"
  set(w, "喷印速度(mm)", q("0"));
  ok(w);
  EXPECT_EQ(rig.messages(), std::vector<std::string>{"喷印速度不能为零或者不能小于零\n喷印速度：2 到 1000 毫米/秒"});
  EXPECT_TRUE(w->isVisible());
  const auto written = rig.doc().config().headPorts();
  EXPECT_EQ(written[0], 3);
  EXPECT_EQ(written[1], 10);
  EXPECT_EQ(written[2], 5);  // the head whose port was missing keeps it
  EXPECT_EQ(rig.doc().options.speed, 100);

  cancel(w);
  ASSERT_TRUE(closed());
  EXPECT_EQ(rig.doc().options.speed, 100);
  EXPECT_EQ(rig.doc().heads[0].port, 3);  // as the refused OK stored it
  EXPECT_EQ(rig.doc().heads[2].port, 5);
  EXPECT_EQ(rig.changes, std::vector<std::string>{"喷印选项"});
  EXPECT_EQ(rig.optionsAccepted, 0);
}

TEST_F(OptionsWindow, RefusalsKeepTheDialogOpen) {
  struct Case {
    const char *width, *speed, *delay, *message, *named;
  } cases[] = {
      // the width first, whatever the speed
      {"0", "0", "20", "编辑区不能为零或者不能小于零\n编辑区宽度：1 到 1040 毫米", "编辑区宽度(mm)"},
      {"-5", "100", "20", "编辑区不能为零或者不能小于零\n编辑区宽度：1 到 1040 毫米", "编辑区宽度(mm)"},
      {"65", "-1", "20", "喷印速度不能为零或者不能小于零\n喷印速度：2 到 1000 毫米/秒", "喷印速度(mm)"},
      {"65", "5000", "20", "数值超出范围。\n喷印速度：2 到 1000 毫米/秒", "喷印速度(mm)"},
      {"65", "100", "2500", "数值超出范围。\n喷印延迟：0 到 2000 毫米", "喷印延迟(mm)"},
      {"65", "100", "2x", "请输入一个整数。\n喷印延迟：0 到 2000 毫米", "喷印延迟(mm)"},
  };
  for (const Case& c : cases) {
    rig.ui.messages.clear();
    PrintOptionsWindow* w = open();
    ASSERT_NE(w, nullptr);
    set(w, "编辑区宽度(mm)", q(c.width));
    set(w, "喷印速度(mm)", q(c.speed));
    set(w, "喷印延迟(mm)", q(c.delay));
    ok(w);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{c.message}) << c.width << " " << c.speed << " " << c.delay;
    EXPECT_TRUE(w->isVisible());
    // The field named has the focus and still holds what was typed.
    EXPECT_EQ(w->focusWidget(), control<QLineEdit>(w, q(c.named))) << c.named;
    EXPECT_EQ(field(w, "喷印速度(mm)"), q(c.speed));
    cancel(w);
    ASSERT_TRUE(closed());
  }
  EXPECT_EQ(rig.doc().options.editWidthMm, 65);
  EXPECT_EQ(rig.optionsAccepted, 0);
}

TEST_F(OptionsWindow, ValuesAndHeadRowsGoToTheDocumentAndTheEditor) {
  rig.doc().heads[1].offsetMm = 7;
  PrintOptionsWindow* w = open();
  ASSERT_NE(w, nullptr);
  // One head: the rows of heads 2..8 are hidden.
  EXPECT_TRUE(control<QCheckBox>(w, q("喷印头1 上下颠倒"))->isVisible());
  EXPECT_FALSE(control<QCheckBox>(w, q("喷印头2 上下颠倒"))->isVisible());
  set(w, "喷印头1 喷印偏移(mm)", q("12"));
  choose(control<QComboBox>(w, q("选择喷印头")), 1);  // "2x128"
  EXPECT_TRUE(control<QLineEdit>(w, q("喷印头2 喷印偏移(mm)"))->isVisible());
  EXPECT_FALSE(control<QLineEdit>(w, q("喷印头3 喷印偏移(mm)"))->isVisible());
  // What was typed stays across changes of the configuration.
  EXPECT_EQ(field(w, "喷印头1 喷印偏移(mm)"), q("12"));
  set(w, "喷印头2 喷印偏移(mm)", q("30"));
  tick(w, "喷印头2 左右相反");
  choose(control<QComboBox>(w, q("选择喷印头")), 0);
  choose(control<QComboBox>(w, q("选择喷印头")), 1);
  EXPECT_EQ(field(w, "喷印头2 喷印偏移(mm)"), q("30"));
  EXPECT_TRUE(control<QCheckBox>(w, q("喷印头2 左右相反"))->isChecked());

  set(w, "喷印速度(mm)", q("1000"));
  set(w, "加速喷印率(%)", q("999"));
  set(w, "喷印延迟(mm)", q("2000"));
  set(w, "吐墨次数", q("50"));
  ok(w);
  ASSERT_TRUE(closed());
  EXPECT_TRUE(rig.messages().empty());
  const PrintOptions& o = rig.doc().options;
  EXPECT_EQ(o.speed, 1000);
  EXPECT_EQ(o.accelPercent, 999);
  EXPECT_EQ(o.delayMm, 2000);
  EXPECT_EQ(o.spitCount, 50);
  EXPECT_EQ(o.headConfig, 1);
  EXPECT_EQ(o.headCount, 2);
  EXPECT_EQ(rig.doc().heads[0].offsetMm, 12);
  EXPECT_EQ(rig.doc().heads[1].offsetMm, 30);
  EXPECT_EQ(rig.doc().heads[1].mirror, 1);
  // The editor took the OK (the command given again answered true at once).
  EXPECT_EQ(rig.optionsAccepted, 1);
  EXPECT_FALSE(rig.commands->printOptions());  // and the next command opens the dialog again
  EXPECT_NE(rig.commands->optionsWindow(), nullptr);
}

TEST_F(OptionsWindow, WidthIsLimitedAsItIsTypedAndTheEncoderTakesTheSpeed) {
  PrintOptionsWindow* w = open();
  ASSERT_NE(w, nullptr);
  set(w, "编辑区宽度(mm)", q("800"));
  EXPECT_EQ(field(w, "编辑区宽度(mm)"), q("800"));
  tick(w, "自动更新喷印内容");
  EXPECT_EQ(field(w, "编辑区宽度(mm)"), q("520"));
  tick(w, "自动更新喷印内容");
  set(w, "编辑区宽度(mm)", q("1200"));
  EXPECT_EQ(field(w, "编辑区宽度(mm)"), q("1040"));
  // Said beside the field, not done in silence.
  auto* note = control<QLabel>(w, q("提示"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), q("编辑区宽度至多 1040 毫米，1200 已改为 1040"));

  auto* speed = control<QLineEdit>(w, q("喷印速度(mm)"));
  tick(w, "编码器");
  EXPECT_FALSE(speed->isEnabled());
  tick(w, "编码器");
  EXPECT_TRUE(speed->isEnabled());
  cancel(w);
  ASSERT_TRUE(closed());
}


TEST_F(OptionsWindow, TheJobStoreIsASettingOfTheProgramCheckedBeforeItIsKept) {
  ::setenv("MARQUILL_CONFIG_DIR", rig.dir.path().c_str(), 1);
  PrintOptionsWindow* w = open();
  press(w->storeButton());
  StoreSettingsWindow* s = nullptr;
  ASSERT_TRUE(test::runUntil([&] { return (s = w->findChild<StoreSettingsWindow*>()) && s->isVisible(); }, 2000));
  set(s, "存储地址", q("mysql://plant/marquill"));
  set(s, "工位名称", q("line 2"));
  ok(s);
  ASSERT_EQ(rig.messages().size(), 1u);
  EXPECT_EQ(rig.messages()[0].rfind("作业存储的设置没有保存：\"mysql://plant/marquill\" is not a store", 0), 0u) << rig.messages()[0];
  EXPECT_TRUE(s->isVisible());
  set(s, "存储地址", q("postgresql:///marquill?host=/run/plant"));
  ok(s);
  ASSERT_TRUE(test::runUntil([&] { return !s->isVisible(); }, 2000));
  // Kept with the program's configuration, where every print run finds it; the document is untouched.
  const std::string config = ComConfig::standard().readPath();
  EXPECT_EQ(chooseStation("", config), "line 2");
  const char* env = std::getenv("MARQUILL_STORE");
  const std::string saved = env ? env : "";
  ::unsetenv("MARQUILL_STORE");
  EXPECT_EQ(chooseStoreUrl("", config), "postgresql:///marquill?host=/run/plant");
  if (!saved.empty()) ::setenv("MARQUILL_STORE", saved.c_str(), 1);
  EXPECT_FALSE(rig.doc().changed);
  w->reject();
  ::unsetenv("MARQUILL_CONFIG_DIR");
}

}  // namespace
}  // namespace mq
