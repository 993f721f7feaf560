// Where the editor keeps its settings, and the one-time move from where older versions kept them.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "tests/support/ui/FrameRig.h"
#include "ui/Profile.h"

namespace mq::test {
namespace {

// A configuration home of its own for each test, as XDG_CONFIG_HOME.
struct ConfigHome {
  QString dir = QDir::tempPath() + QStringLiteral("/marquill-profile-%1").arg(QCoreApplication::applicationPid());
  QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  ConfigHome() {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    qputenv("XDG_CONFIG_HOME", dir.toUtf8());
  }
  ~ConfigHome() {
    qputenv("XDG_CONFIG_HOME", saved);
    QDir(dir).removeRecursively();
  }
  QString legacy() const { return dir + QStringLiteral("/Local AppWizard-Generated Applications/Marquill.conf"); }
  QString current() const { return dir + QStringLiteral("/marquill/marquill.conf"); }
};

void writeText(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QByteArray readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const QByteArray kOld = "[Recent%20File%20List]\nFile1=/labels/old-a.hd\nFile2=/labels/old-b.hd\n";
const QByteArray kNew = "[Recent%20File%20List]\nFile1=/labels/new.hd\n";

TEST(Profile, LivesInTheProgramsConfigurationFolder) {
  ConfigHome home;
  EXPECT_EQ(profileFile().toStdString(), home.current().toStdString());
  EXPECT_EQ(legacyProfileFile().toStdString(), home.legacy().toStdString());
}

TEST(Profile, MovesOnceFromTheOldPlaceAndOnlyWhenTheNewFileIsMissing) {
  struct Case {
    const char* what;
    QByteArray legacy, current;  // "" : no such file
    ProfileMigration result;
    QByteArray after;  // the new file afterwards
  } cases[] = {
      {"only the old file: copied", kOld, "", ProfileMigration::Copied, kOld},
      {"both: the new one wins", kOld, kNew, ProfileMigration::NotNeeded, kNew},
      {"only the new file", "", kNew, ProfileMigration::NotNeeded, kNew},
      {"neither: nothing is made", "", "", ProfileMigration::NotNeeded, "<missing>"},
  };
  for (const Case& c : cases) {
    ConfigHome home;
    if (!c.legacy.isEmpty()) writeText(home.legacy(), c.legacy);
    if (!c.current.isEmpty()) writeText(home.current(), c.current);
    EXPECT_EQ(migrateProfile(home.legacy(), home.current()), c.result) << c.what;
    EXPECT_EQ(readText(home.current()), c.after) << c.what;
    // The old file is left as it was.
    if (!c.legacy.isEmpty()) EXPECT_EQ(readText(home.legacy()), c.legacy) << c.what;
  }
}

TEST(Profile, ANewFileThatCannotBeWrittenLeavesTheOldOneForLater) {
  ConfigHome home;
  writeText(home.legacy(), kOld);
  // A plain file where the folder of the new one should be.
  writeText(home.dir + QStringLiteral("/marquill"), "not a folder");
  EXPECT_EQ(migrateProfile(home.legacy(), home.current()), ProfileMigration::Failed);
  EXPECT_EQ(readText(home.legacy()), kOld);
}

TEST(Profile, TheEditorShowsTheRecentFilesOfTheOldPlaceAndKeepsNewOnesInTheNew) {
  ConfigHome home;
  writeText(home.legacy(), kOld);
  FrameRig rig;
  QStringList shown;
  for (QMenu* m : rig.frame->menuBar()->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (a->isVisible() && a->data().toString().endsWith(QStringLiteral(".hd"))) shown << a->data().toString();
  EXPECT_EQ(shown.join(QLatin1Char(' ')).toStdString(), "/labels/old-a.hd /labels/old-b.hd");
  EXPECT_EQ(readText(home.legacy()), kOld);
  // A later change of the list goes to the new file only.
  {
    QSettings s = openProfile();
    s.setValue(QStringLiteral("Recent File List/File1"), QStringLiteral("/labels/later.hd"));
  }
  EXPECT_TRUE(readText(home.current()).contains("later.hd"));
  EXPECT_EQ(readText(home.legacy()), kOld);
}

}  // namespace
}  // namespace mq::test
