#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "model/ComConfig.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "editor/dialogs/PrintOptionsDialog.h"

namespace mq {
namespace {

class OptionsDialog : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_opts_" + std::to_string(::getpid()));
  RecordingUi ui;
  PrintOptions options;
  HeadSettings heads{};
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  ComConfig config() const { return ComConfig::atPath((dir / "ComConfig.ini").string()); }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (auto& m : ui.messages) t.push_back(gbkToUtf8Lossy(m.text) + "|" + gbkToUtf8Lossy(m.caption));
    return t;
  }
};

// OK takes a value within its range as it is; anything else is refused with a message that names
// the field and its range, the dialog keeps what was typed and no value is changed to fit.
TEST_F(OptionsDialog, OkTakesValuesWithinTheirRangesAndNamesTheFieldOtherwise) {
  struct Case {
    const char* what;
    std::string PrintOptionsDialog::*field;
    const char* text;
    int32_t PrintOptions::*value;
    int32_t want;
    const char* message;  // "" when OK closes
  } cases[] = {
      {"speed 1000", &PrintOptionsDialog::speedText, "1000", &PrintOptions::speed, 1000, ""},
      {"accel 999", &PrintOptionsDialog::accelText, "999", &PrintOptions::accelPercent, 999, ""},
      {"delay 2000", &PrintOptionsDialog::delayText, "2000", &PrintOptions::delayMm, 2000, ""},
      {"delay 0", &PrintOptionsDialog::delayText, " 0 ", &PrintOptions::delayMm, 0, ""},
      {"speed 5000", &PrintOptionsDialog::speedText, "5000", &PrintOptions::speed, 100,
       "数值超出范围。\n喷印速度：2 到 1000 毫米/秒|提醒"},
      {"speed 1", &PrintOptionsDialog::speedText, "1", &PrintOptions::speed, 100, "数值超出范围。\n喷印速度：2 到 1000 毫米/秒|提醒"},
      {"accel 1000", &PrintOptionsDialog::accelText, "1000", &PrintOptions::accelPercent, 0,
       "数值超出范围。\n加速喷印率：0 到 999 %|提醒"},
      {"delay 2500", &PrintOptionsDialog::delayText, "2500", &PrintOptions::delayMm, 20, "数值超出范围。\n喷印延迟：0 到 2000 毫米|提醒"},
      {"delay -1", &PrintOptionsDialog::delayText, "-1", &PrintOptions::delayMm, 20, "数值超出范围。\n喷印延迟：0 到 2000 毫米|提醒"},
      {"spit 60", &PrintOptionsDialog::spitText, "60", &PrintOptions::spitCount, 1, "数值超出范围。\n吐墨次数：0 到 50 次|提醒"},
      {"idle 30000", &PrintOptionsDialog::idleCleanText, "30000", &PrintOptions::idleCleanMm, 100,
       "数值超出范围。\n待机清喷头：0 到 8159 毫米|提醒"},
      {"continuous 12000", &PrintOptionsDialog::continuousText, "12000", &PrintOptions::continuousMm, 0,
       "数值超出范围。\n连续喷印：0 到 8159 毫米|提醒"},
      {"width 0", &PrintOptionsDialog::editWidthText, "0", &PrintOptions::editWidthMm, 65,
       "编辑区不能为零或者不能小于零\n编辑区宽度：1 到 1040 毫米|提醒"},
      {"width -3", &PrintOptionsDialog::editWidthText, "-3", &PrintOptions::editWidthMm, 65,
       "编辑区不能为零或者不能小于零\n编辑区宽度：1 到 1040 毫米|提醒"},
      {"speed 0", &PrintOptionsDialog::speedText, "0", &PrintOptions::speed, 100,
       "喷印速度不能为零或者不能小于零\n喷印速度：2 到 1000 毫米/秒|提醒"},
      {"not a number", &PrintOptionsDialog::delayText, "12a", &PrintOptions::delayMm, 20, "请输入一个整数。\n喷印延迟：0 到 2000 毫米|提醒"},
      {"empty", &PrintOptionsDialog::spitText, "", &PrintOptions::spitCount, 1, "请输入一个整数。\n吐墨次数：0 到 50 次|提醒"},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    PrintOptionsDialog d(options, heads, ui);
    d.initDialog({});
    d.*c.field = c.text;
    const bool closed = d.ok(config());
    EXPECT_EQ(closed, std::string(c.message).empty()) << c.what;
    EXPECT_EQ(d.values().*c.value, c.want) << c.what;
    if (*c.message) {
      EXPECT_EQ(texts(), std::vector<std::string>{c.message}) << c.what;
      EXPECT_EQ(d.*c.field, c.text) << c.what;  // what was typed stays to be put right
      ASSERT_TRUE(d.refused) << c.what;
      EXPECT_EQ(d.refused->head, -1);
    }
  }
  // A zero width is refused whatever the speed, before the speed.
  ui.messages.clear();
  PrintOptionsDialog d(options, heads, ui);
  d.editWidthText = "0";
  d.speedText = "0";
  EXPECT_FALSE(d.ok(config()));
  EXPECT_EQ(texts(), std::vector<std::string>{"编辑区不能为零或者不能小于零\n编辑区宽度：1 到 1040 毫米|提醒"});
  EXPECT_EQ(d.refused->field, PrintOptionField::EditWidth);
  // OK without a change gives the options back as they were.
  PrintOptionsDialog same(options, heads, ui);
  same.initDialog({});
  ASSERT_TRUE(same.ok(config()));
  PrintOptions back;
  HeadSettings backHeads{};
  same.apply(back, backHeads);
  EXPECT_EQ(back, options);
  EXPECT_EQ(backHeads, heads);
}

TEST_F(OptionsDialog, EditWidthIsLimitedAsItIsTypedAndSaysSo) {
  PrintOptionsDialog d(options, heads, ui);
  d.editWidthText = "800";
  d.editWidthChanged();
  EXPECT_EQ(d.editWidthText, "800");
  EXPECT_EQ(d.limitNote, "");
  d.autoUpdateClicked(true);
  EXPECT_EQ(d.editWidthText, "520");
  EXPECT_EQ(gbkToUtf8Lossy(d.limitNote), "自动更新喷印内容时编辑区宽度至多 520 毫米，800 已改为 520");
  d.autoUpdateClicked(false);
  d.editWidthText = "1200";
  d.editWidthChanged();
  EXPECT_EQ(d.editWidthText, "1040");
  EXPECT_EQ(gbkToUtf8Lossy(d.limitNote), "编辑区宽度至多 1040 毫米，1200 已改为 1040");
  d.editWidthText = "";  // half typed: left alone
  d.editWidthChanged();
  EXPECT_EQ(d.editWidthText, "");
  d.encoderClicked(true);
  EXPECT_FALSE(d.speedEnabled());
}

TEST_F(OptionsDialog, HeadRowsOffsetsAndConfiguration) {
  heads[0].offsetMm = 7;
  heads[1].offsetMm = 9;
  heads[3].offsetMm = 9000;  // beyond the range, from an older file, on a head not in use
  PrintOptionsDialog d(options, heads, ui);
  d.initDialog({});
  // Offsets typed before a change of configuration are still there after it, hidden or shown.
  d.rows[0].offsetText = "5";
  d.rows[2].offsetText = "12";
  d.rows[2].upsideDown = true;
  d.headConfigChanged(1);
  EXPECT_TRUE(d.rows[0].visible && d.rows[1].visible);
  for (std::size_t k = 2; k < 8; ++k) EXPECT_FALSE(d.rows[k].visible) << k;
  EXPECT_EQ(d.rows[0].offsetText, "5");
  EXPECT_EQ(d.rows[2].offsetText, "12");
  d.headConfigChanged(3);
  EXPECT_TRUE(d.rows[2].visible);
  EXPECT_EQ(d.rows[2].offsetText, "12");
  EXPECT_TRUE(d.rows[2].upsideDown);
  d.headConfigChanged(1);
  d.rows[1].offsetText = "";  // keeps 9
  d.rows[1].mirror = true;
  ASSERT_TRUE(d.ok(config())) << (ui.messages.empty() ? "" : gbkToUtf8Lossy(ui.messages[0].text));
  d.apply(options, heads);
  EXPECT_EQ(options.headConfig, 1);
  EXPECT_EQ(options.headCount, 2);
  EXPECT_EQ(heads[0].offsetMm, 5);
  EXPECT_EQ(heads[1].offsetMm, 9);
  EXPECT_EQ(heads[2].offsetMm, 12);
  EXPECT_EQ(heads[2].upsideDown, 1);
  EXPECT_EQ(heads[3].offsetMm, 9000);
  EXPECT_EQ(heads[1].mirror, 1);

  // An offset outside its range names the head and the range; the valid ones are taken, the
  // ports stored, and the dialog stays open.
  PrintOptionsDialog bad(options, heads, ui);
  bad.initDialog({});
  bad.rows[0].offsetText = "6";
  bad.rows[1].offsetText = "12000";
  bad.rows[3].offsetText = "x";  // hidden, but changed: refused as well, after the first
  EXPECT_FALSE(bad.ok(config()));
  EXPECT_EQ(texts().back(), "数值超出范围。\n喷印头2 喷印偏移：0 到 6159 毫米|提醒");
  EXPECT_EQ(bad.refused->head, 1);
  EXPECT_EQ(bad.heads()[0].offsetMm, 6);
  EXPECT_EQ(bad.heads()[1].offsetMm, 9);
  EXPECT_EQ(bad.rows[1].offsetText, "12000");
  bad.rows[1].offsetText = "3";
  EXPECT_FALSE(bad.ok(config()));
  EXPECT_EQ(texts().back(), "请输入一个整数。\n喷印头4 喷印偏移：0 到 6159 毫米|提醒");

  // Configuration 13 is eight heads; above 13 the count stays.
  EXPECT_EQ(headCountOfConfig(13), 8);
  EXPECT_EQ(headCountOfConfig(9), 4);
  EXPECT_FALSE(headCountOfConfig(14));
}

TEST_F(OptionsDialog, PortsSelectedByTextAndWrittenEvenWhenRefused) {
  heads[0].port = 1;
  heads[1].port = 10;
  heads[2].port = 4;   // no device now
  heads[3].port = 20;  // above what the list looks for
  PrintOptionsDialog d(options, heads, ui);
  d.initDialog({1, 3, 10});
  // Ports the list does not have are shown as they are, so an OK that did not touch them keeps them.
  EXPECT_EQ(d.portEntries, (std::vector<std::string>{"1", "3", "4", "10", "20"}));
  EXPECT_EQ(d.rows[0].portIndex, 0);
  EXPECT_EQ(d.rows[1].portIndex, 3);
  EXPECT_EQ(d.rows[2].portIndex, 2);
  EXPECT_EQ(d.rows[3].portIndex, 4);
  EXPECT_EQ(d.rows[4].portIndex, -1);
  d.rows[0].portIndex = 1;  // head 1 on port 3
  d.speedText = "0";
  EXPECT_FALSE(d.ok(config()));
  EXPECT_EQ(config().headPorts(), (std::array<int32_t, 8>{3, 10, 4, 20, 0, 0, 0, 0}));
  EXPECT_EQ(d.heads()[2].port, 4);
  EXPECT_EQ(d.heads()[3].port, 20);
}

// A document whose head configuration disagrees with its head count (two heads, configuration
// "1x128"): the dialog shows the count's configuration, and OK without a change gives back the
// options as they were; a configuration chosen in the dialog sets the count.
TEST_F(OptionsDialog, ConfigurationThatDisagreesWithTheCountIsShownAsTheCount) {
  options.headCount = 2;
  options.headConfig = 0;
  heads[0].port = 1;
  heads[1].port = 2;
  PrintOptionsDialog d(options, heads, ui);
  d.initDialog({1, 2});
  EXPECT_EQ(d.headConfigIndex, 1);
  EXPECT_TRUE(d.rows[1].visible);
  EXPECT_FALSE(d.rows[2].visible);
  ASSERT_TRUE(d.ok(config()));
  PrintOptions after = options;
  HeadSettings headsAfter = heads;
  d.apply(after, headsAfter);
  EXPECT_TRUE(after == options);
  EXPECT_TRUE(headsAfter == heads);

  PrintOptionsDialog one(options, heads, ui);
  one.initDialog({1, 2});
  one.headConfigChanged(0);
  ASSERT_TRUE(one.ok(config()));
  one.apply(after, headsAfter);
  EXPECT_EQ(after.headConfig, 0);
  EXPECT_EQ(after.headCount, 1);
}

}  // namespace
}  // namespace mq

namespace mq {
namespace {

// The 扫描器 row of each head: shown from the configuration, refused with the head it stands behind
// when a value cannot be used (nothing written then), written to section "Verify" on OK; an empty
// port is no scanner, and keys the dialog does not show are kept.
TEST_F(OptionsDialog, ScannerRowsReadAndWriteTheVerifySection) {
  {
    ScannerSettings s;
    s[1].port = "7";
    s[1].distance = 2;
    s[2].port = "9";
    s[2].terminator = LineEnd::LF;
    ASSERT_TRUE(config().writeScanners(s));
  }
  PrintOptionsDialog d(options, heads, ui);
  d.initDialog({});
  d.setScanners(config().scanners());
  EXPECT_EQ(d.rows[1].scannerPort, "7");
  EXPECT_EQ(d.rows[1].scanDistanceText, "2");
  EXPECT_EQ(d.rows[1].noReadText, "NOREAD");
  EXPECT_EQ(d.rows[1].stopAfterText, "3");
  EXPECT_EQ(d.rows[0].scannerPort, "");

  struct Bad {
    const char *port, *distance, *noRead, *stopAfter, *says;
  } bad[] = {
      {"COM3", "0", "NOREAD", "3", "第1台扫描器：扫描器的端口应是1到1024的串口号或 tcp:主机:端口|提醒"},
      {"tcp:host", "0", "NOREAD", "3", "第1台扫描器：扫描器的端口应是1到1024的串口号或 tcp:主机:端口|提醒"},
      {"5", "x", "NOREAD", "3", "第1台扫描器：距离应在0到1000个产品之间|提醒"},
      {"5", "1001", "NOREAD", "3", "第1台扫描器：距离应在0到1000个产品之间|提醒"},
      {"5", "0", "", "3", "第1台扫描器：读取失败字符串应有1到64个字符|提醒"},
      {"5", "0", "NOREAD", "-1", "第1台扫描器：连续失败停机次数应在0到1000之间|提醒"},
  };
  for (const Bad& b : bad) {
    ui.messages.clear();
    d.rows[0].scannerPort = b.port;
    d.rows[0].scanDistanceText = b.distance;
    d.rows[0].noReadText = b.noRead;
    d.rows[0].stopAfterText = b.stopAfter;
    EXPECT_FALSE(d.ok(config())) << b.port;
    EXPECT_EQ(d.refusedScanner, 0);
    EXPECT_EQ(texts(), std::vector<std::string>{b.says});
    EXPECT_FALSE(config().scanners()[0].enabled());
  }
  d.rows[0].scannerPort = "tcp:192.168.1.20:2001";
  d.rows[0].scanDistanceText = "3";
  d.rows[0].noReadText = "ERR";
  d.rows[0].stopAfterText = "1";
  d.rows[1].scannerPort = "";
  ASSERT_TRUE(d.ok(config()));
  const ScannerSettings s = config().scanners();
  EXPECT_EQ(s[0].port, "tcp:192.168.1.20:2001");
  EXPECT_EQ(s[0].distance, 3);
  EXPECT_EQ(s[0].noRead, "ERR");
  EXPECT_EQ(s[0].stopAfter, 1);
  EXPECT_FALSE(s[1].enabled());
  EXPECT_EQ(s[2].port, "9");
  EXPECT_EQ(s[2].terminator, LineEnd::LF);
}

}  // namespace
}  // namespace mq
