// The toolkit's own file boxes speak the windows' language: its column titles, buttons and the
// kinds of the entries listed; the engine's marked texts come out in it as well.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include "platform/UiText.h"
#include "ui/WindowLanguage.h"

namespace mq {
namespace {

TEST(Toolkit, FileBoxesAndEngineTextsSpeakTheWindowsLanguage) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("labels")));
  const QFileInfo folder(dir.filePath(QStringLiteral("labels")));
  const struct {
    Language language;
    const char *folderKind, *modified, *open, *reminder;
    QLocale::Language locale;
  } cases[] = {
      {Language::en, "Folder", "Date Modified", "&Open", "Note", QLocale::English},
      // A second language replaces the first; the kind the toolkit's translation lacks is ours.
      {Language::zh, "文件夹", "修改日期", "打开(&O)", "提醒", QLocale::Chinese},
      {Language::zh, "文件夹", "修改日期", "打开(&O)", "提醒", QLocale::Chinese},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(languageCode(c.language)));
    EXPECT_TRUE(installWindowLanguage(c.language));
    EXPECT_EQ(currentLanguage(), c.language);  // the engine's messages too
    EXPECT_EQ(QFileIconProvider().type(folder), QString::fromUtf8(c.folderKind));
    QFileSystemModel model;
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QString::fromUtf8(c.modified));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QString::fromUtf8(c.open));
    EXPECT_EQ(QLocale().language(), c.locale);
    EXPECT_EQ(uiText("PrintCommands", "提醒"), c.reminder);
  }
}

TEST(Toolkit, TheLanguageComesFromTheArgumentTheProfileOrTheDesktop) {
  QTemporaryDir dir;
  QSettings profile(dir.filePath(QStringLiteral("marquill.conf")), QSettings::IniFormat);
  using L = Language;
  for (L desktop : {L::zh, L::en}) {
    SCOPED_TRACE(std::string(languageCode(desktop)));
    EXPECT_EQ(startingWindowLanguage(std::nullopt, profile, desktop), desktop);
    // The profile's choice over the desktop's, the command line's over both.
    for (L chosen : {L::zh, L::en}) {
      chooseWindowLanguage(profile, chosen);
      EXPECT_EQ(QSettings(profile.fileName(), QSettings::IniFormat).value(QStringLiteral("Settings/Language")).toString(),
                QString::fromStdString(std::string(languageCode(chosen))));
      EXPECT_EQ(startingWindowLanguage(std::nullopt, profile, desktop), chosen);
      for (L argument : {L::zh, L::en}) EXPECT_EQ(startingWindowLanguage(argument, profile, desktop), argument);
    }
    chooseWindowLanguage(profile, std::nullopt);
    EXPECT_EQ(chosenWindowLanguage(profile), std::nullopt);
    EXPECT_EQ(startingWindowLanguage(std::nullopt, profile, desktop), desktop);
  }
  // A value the program did not write is no choice.
  profile.setValue(QStringLiteral("Settings/Language"), QStringLiteral("de"));
  EXPECT_EQ(chosenWindowLanguage(profile), std::nullopt);
}

}  // namespace
}  // namespace mq
