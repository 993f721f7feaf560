// "日期与班次设置" without its window: what it shows, what OK refuses, what it writes.
#include "editor/dialogs/PlantCalendarDialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "model/ComConfig.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"

namespace mq {
namespace {

struct PlantCalendarDialogTest : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_plant_" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  ComConfig config() const { return ComConfig::atPath((dir / "ComConfig.ini").string()); }
};

TEST_F(PlantCalendarDialogTest, OkRefusesWhatIsNotACalendarAndWritesWhatIs) {
  struct Case {
    const char* dayStart;
    std::vector<PlantCalendarDialog::ShiftRow> rows;
    const char* message;  // "" when OK closes
  } cases[] = {
      {"6:00", {{"A", "06:00"}, {"", ""}, {"B", "14:00"}}, ""},  // an empty row is no shift
      {"24:00", {}, "换日时间的格式不对，应为 HH:MM（00:00 到 23:59）"},
      {"0600", {}, "换日时间的格式不对，应为 HH:MM（00:00 到 23:59）"},
      {"06:00", {{"", "06:00"}}, "第1个班次没有代码"},
      {"06:00", {{"A", "06:00"}, {"B", ""}}, "第2个班次的开始时间格式不对，应为 HH:MM（00:00 到 23:59）"},
      {"06:00", {{"A B", "06:00"}}, "第1个班次：班次代码不能含空格或 = ; # 符号"},
      {"06:00", {{"A", "06:00"}, {"B", "6:00"}}, "两个班次的开始时间相同：06:00"},
  };
  for (const auto& c : cases) {
    PlantCalendarDialog d{PlantCalendar{}};
    d.dayStart = c.dayStart;
    for (size_t i = 0; i < c.rows.size(); ++i) d.rows[i] = {gbk(c.rows[i].code), c.rows[i].start};
    RecordingUi ui;
    const bool closed = d.ok(config(), ui);
    EXPECT_EQ(closed, *c.message == 0) << c.message;
    if (*c.message) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(gbkToUtf8Lossy(ui.messages[0].text), c.message);
      EXPECT_EQ(ui.messages[0].caption, gbk("提醒"));
    }
  }
  // Only the first case was written; a refusal wrote nothing.
  const PlantCalendar written = config().plantCalendar();
  EXPECT_EQ(written.dayStartMinute, 360);
  EXPECT_EQ(written.shifts, (std::vector<ShiftStart>{{"A", 360}, {"B", 840}}));

  // Opened again on what was written, it shows it, and its preview reads the codes by it.
  PlantCalendarDialog again(written);
  EXPECT_EQ(again.dayStart, "06:00");
  EXPECT_EQ(again.rows[1].code, "B");
  EXPECT_EQ(again.rows[1].start, "14:00");
  EXPECT_EQ(again.rows[2].code, "");
  EXPECT_EQ(gbkToUtf8Lossy(again.preview({2027, 1, 1, 5, 30})), "生产日期 261231，班次 B");
  EXPECT_EQ(gbkToUtf8Lossy(again.preview({2027, 1, 1, 6, 0})), "生产日期 270101，班次 A");
  again.rows = {};
  EXPECT_EQ(gbkToUtf8Lossy(again.preview({2027, 1, 1, 6, 0})), "生产日期 270101，班次 无");
}

}  // namespace
}  // namespace mq
