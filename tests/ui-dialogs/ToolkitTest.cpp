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
    WindowLanguage language;
    const char *folderKind, *modified, *open, *reminder;
    QLocale::Language locale;
  } cases[] = {
      {WindowLanguage::English, "Folder", "Date Modified", "&Open", "Note", QLocale::English},
      // A second language replaces the first; the kind the toolkit's translation lacks is ours.
      {WindowLanguage::Chinese, "文件夹", "修改日期", "打开(&O)", "提醒", QLocale::Chinese},
      {WindowLanguage::Chinese, "文件夹", "修改日期", "打开(&O)", "提醒", QLocale::Chinese},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(windowLanguageCode(c.language));
    EXPECT_TRUE(installWindowLanguage(c.language));
    EXPECT_EQ(installedWindowLanguage(), c.language);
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
  using L = WindowLanguage;
  const struct {
    const char *language, *all, *messages, *lang;
    L expected;
  } desktops[] = {
      {nullptr, nullptr, nullptr, "zh_CN.UTF-8", L::Chinese},
      {nullptr, nullptr, nullptr, "zh_TW.UTF-8", L::Chinese},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", L::English},
      {nullptr, nullptr, nullptr, "C.UTF-8", L::English},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", L::English},
      {nullptr, nullptr, nullptr, nullptr, L::English},
      {"zh_CN:en", nullptr, nullptr, "en_US.UTF-8", L::Chinese},
      {"", "zh_CN.UTF-8", nullptr, "C", L::Chinese},
      {nullptr, "C", "zh_CN.UTF-8", "zh_CN.UTF-8", L::English},
      {nullptr, nullptr, "zh_CN.UTF-8", "en_US.UTF-8", L::Chinese},
  };
  for (const auto& d : desktops) {
    SCOPED_TRACE(d.lang ? d.lang : "(no LANG)");
    const Environment env = [&d](const char* name) -> const char* {
      const std::string n = name;
      return n == "LANGUAGE"      ? d.language
             : n == "LC_ALL"      ? d.all
             : n == "LC_MESSAGES" ? d.messages
             : n == "LANG"        ? d.lang
                                  : nullptr;
    };
    EXPECT_EQ(desktopWindowLanguage(env), d.expected);
    EXPECT_EQ(startingWindowLanguage(std::nullopt, profile, env), d.expected);
    // The profile's choice over the desktop's, the command line's over both.
    chooseWindowLanguage(profile, L::English);
    EXPECT_EQ(startingWindowLanguage(std::nullopt, profile, env), L::English);
    EXPECT_EQ(startingWindowLanguage(L::Chinese, profile, env), L::Chinese);
    chooseWindowLanguage(profile, L::Chinese);
    EXPECT_EQ(startingWindowLanguage(std::nullopt, profile, env), L::Chinese);
    chooseWindowLanguage(profile, std::nullopt);
    EXPECT_EQ(chosenWindowLanguage(profile), std::nullopt);
  }
  for (const char* bad : {"", "de", "ZH", "english"}) EXPECT_EQ(parseWindowLanguage(bad), std::nullopt) << bad;
  EXPECT_EQ(parseWindowLanguage("zh"), L::Chinese);
  EXPECT_EQ(parseWindowLanguage("en"), L::English);
}

}  // namespace
}  // namespace mq
