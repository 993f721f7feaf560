// "日期与班次设置" as a user fills it in: the rollover, two shifts, calendar months; OK writes them.
#include "ui/dialogs/PlantCalendarWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <unistd.h>

#include <filesystem>

#include "tests/support/ui/Harness.h"
#include "model/ComConfig.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "ui/WindowLanguage.h"

namespace mq {
namespace {

using test::control;

TEST(PlantCalendarWindow, EveryCaptionShowsWholeInEitherLanguage) {
  const auto dir = std::filesystem::temp_directory_path() / ("mq_plantlang_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const ComConfig config = ComConfig::atPath((dir / "ComConfig.ini").string());
  RecordingUi ui;
  FixedClock clock({2027, 1, 1, 5, 30});
  for (Language language : {Language::en, Language::zh}) {  // Chinese last: the other tests read it
    SCOPED_TRACE(std::string(languageCode(language)));
    ASSERT_TRUE(installWindowLanguage(language));
    PlantCalendarWindow w(config, clock, ui);
    w.show();
    QApplication::processEvents();
    test::expectCaptionsWhole(&w, language == Language::en);
  }
  std::filesystem::remove_all(dir);
}

TEST(PlantCalendarWindow, TypedShiftsAreWrittenOnOk) {
  const auto dir = std::filesystem::temp_directory_path() / ("mq_plantwin_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const ComConfig config = ComConfig::atPath((dir / "ComConfig.ini").string());
  RecordingUi ui;
  FixedClock clock({2027, 1, 1, 5, 30});
  PlantCalendarWindow w(config, clock, ui);
  w.show();
  EXPECT_EQ(control<QLineEdit>(&w, "换日时间")->text(), "00:00");
  auto* day = control<QLineEdit>(&w, "换日时间");
  day->selectAll();
  QTest::keyClicks(day, "06:00");
  test::typeText(control<QLineEdit>(&w, "班次1代码"), QStringLiteral("甲"));
  QTest::keyClicks(control<QLineEdit>(&w, "班次1开始时间"), "06:00");
  QTest::keyClicks(control<QLineEdit>(&w, "班次2代码"), "N");
  QTest::keyClicks(control<QLineEdit>(&w, "班次2开始时间"), "18:00");
  QTest::mouseClick(control<QCheckBox>(&w, "按日历月计算月偏移"), Qt::LeftButton);
  // The line under the table reads the codes as the plant would now.
  EXPECT_EQ(control<QLabel>(&w, "按当前设置")->text(), QStringLiteral("现在：生产日期 261231，班次 N"));
  QTest::mouseClick(control<QPushButton>(&w, "确定"), Qt::LeftButton);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  PlantCalendar want;
  want.dayStartMinute = 360;
  want.shifts = {{gbk("甲"), 360}, {"N", 18 * 60}};
  want.calendarMonths = true;
  EXPECT_EQ(config.plantCalendar(), want);
  EXPECT_EQ(w.logic().result(), want);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mq
