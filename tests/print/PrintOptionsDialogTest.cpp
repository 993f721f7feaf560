#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "model/ComConfig.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PrintOptionsDialog.h"

namespace mq {
namespace {

class OptionsDialog : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_opts_" + std::to_string(::getpid()));
  RecordingUi ui;
  PrintOptions options;
  std::array<HeadSetting, 8> heads{};
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  ComConfig config() const { return ComConfig::atPath((dir / "ComConfig.ini").string()); }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (auto& m : ui.messages) t.push_back(gbkToUtf8Lossy(m.text) + "|" + gbkToUtf8Lossy(m.caption));
    return t;
  }
};

TEST_F(OptionsDialog, OkLimitsAndRefusals) {
  struct Case {
    const char* what;
    std::string PrintOptionsDialog::*field;
    const char* text;
    int32_t PrintOptions::*value;
    int32_t want;
    const char* message;  // "" when OK closes
  } cases[] = {
      {"speed 5000", &PrintOptionsDialog::speedText, "5000", &PrintOptions::speed, 1000, ""},
      {"accel 1000", &PrintOptionsDialog::accelText, "1000", &PrintOptions::accelPercent, 999, ""},
      {"accel 999", &PrintOptionsDialog::accelText, "999", &PrintOptions::accelPercent, 999, ""},
      {"delay 2500", &PrintOptionsDialog::delayText, "2500", &PrintOptions::delayMm, 2000, ""},
      {"spit 60", &PrintOptionsDialog::spitText, "60", &PrintOptions::spitCount, 50, ""},
      {"idle 30000", &PrintOptionsDialog::idleCleanText, "30000", &PrintOptions::idleCleanMm, 20000, ""},
      {"continuous 12000", &PrintOptionsDialog::continuousText, "12000", &PrintOptions::continuousMm, 10000, ""},
      {"width 0", &PrintOptionsDialog::editWidthText, "0", &PrintOptions::editWidthMm, 0, "编辑区不能为零或者不能小于零|提醒"},
      {"width -3", &PrintOptionsDialog::editWidthText, "-3", &PrintOptions::editWidthMm, -3, "编辑区不能为零或者不能小于零|提醒"},
      {"speed 0", &PrintOptionsDialog::speedText, "0", &PrintOptions::speed, 0, "喷印速度不能为零或者不能小于零|提醒"},
      {"not a number", &PrintOptionsDialog::delayText, "12a", &PrintOptions::delayMm, 20, "请输入一个整数。|提醒"},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    PrintOptionsDialog d(options, heads, ui);
    d.initDialog({});
    d.*c.field = c.text;
    const bool closed = d.ok(config());
    EXPECT_EQ(closed, std::string(c.message).empty()) << c.what;
    EXPECT_EQ(d.values().*c.value, c.want) << c.what;
    if (*c.message) EXPECT_EQ(texts(), std::vector<std::string>{c.message}) << c.what;
  }
  // A zero width is refused whatever the speed, before the speed.
  ui.messages.clear();
  PrintOptionsDialog d(options, heads, ui);
  d.editWidthText = "0";
  d.speedText = "0";
  EXPECT_FALSE(d.ok(config()));
  EXPECT_EQ(texts(), std::vector<std::string>{"编辑区不能为零或者不能小于零|提醒"});
}

TEST_F(OptionsDialog, EditWidthIsLimitedAsItIsTyped) {
  PrintOptionsDialog d(options, heads, ui);
  d.editWidthText = "800";
  d.editWidthChanged();
  EXPECT_EQ(d.editWidthText, "800");
  d.autoUpdateClicked(true);
  EXPECT_EQ(d.editWidthText, "520");
  d.autoUpdateClicked(false);
  d.editWidthText = "1200";
  d.editWidthChanged();
  EXPECT_EQ(d.editWidthText, "1040");
  d.editWidthText = "";  // half typed: left alone
  d.editWidthChanged();
  EXPECT_EQ(d.editWidthText, "");
  d.encoderClicked(true);
  EXPECT_FALSE(d.speedEnabled());
}

TEST_F(OptionsDialog, HeadRowsOffsetsAndConfiguration) {
  heads[0].offsetMm = 7;
  heads[1].offsetMm = 9;
  PrintOptionsDialog d(options, heads, ui);
  d.initDialog({});
  d.headConfigChanged(1);
  EXPECT_TRUE(d.rows[0].visible && d.rows[1].visible);
  for (std::size_t k = 2; k < 8; ++k) EXPECT_FALSE(d.rows[k].visible) << k;
  d.rows[0].offsetText = "5";
  d.rows[1].offsetText = "";  // keeps 9
  d.rows[2].offsetText = "12000";
  d.rows[1].mirror = true;
  ASSERT_TRUE(d.ok(config()));
  d.apply(options, heads);
  EXPECT_EQ(options.headConfig, 1);
  EXPECT_EQ(options.headCount, 2);
  EXPECT_EQ(heads[0].offsetMm, 5);
  EXPECT_EQ(heads[1].offsetMm, 9);
  EXPECT_EQ(heads[2].offsetMm, 10000);
  EXPECT_EQ(heads[1].mirror, 1);
  // Configuration 13 is eight heads; above 13 the count stays.
  EXPECT_EQ(headCountOfConfig(13), 8);
  EXPECT_EQ(headCountOfConfig(9), 4);
  EXPECT_FALSE(headCountOfConfig(14));
}

TEST_F(OptionsDialog, PortsSelectedByTextAndWrittenEvenWhenRefused) {
  heads[0].port = 1;
  heads[1].port = 10;
  heads[2].port = 4;  // not present
  PrintOptionsDialog d(options, heads, ui);
  d.initDialog({1, 3, 10});
  EXPECT_EQ(d.portEntries, (std::vector<std::string>{"1", "3", "10"}));
  EXPECT_EQ(d.rows[0].portIndex, 0);
  EXPECT_EQ(d.rows[1].portIndex, 2);
  EXPECT_EQ(d.rows[2].portIndex, -1);
  d.rows[0].portIndex = 1;  // head 1 on port 3
  d.speedText = "0";
  EXPECT_FALSE(d.ok(config()));
  EXPECT_EQ(config().headPorts(), (std::array<int32_t, 8>{3, 10, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d.heads()[2].port, 0);
}

}  // namespace
}  // namespace mq
