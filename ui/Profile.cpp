#include "ui/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

#include "platform/Files.h"

namespace mq {
namespace {

// Far beyond four file names; a larger file is not a settings file of ours.
constexpr std::size_t kMaxProfileBytes = 1 << 20;

// Where QSettings' IniFormat keeps an organisation's application settings for the user, worked
// out from the environment at each call (QSettings itself settles it once per process).
QString userIniFile(const char* organisation, const char* application) {
  const std::string home = userConfigHome();
  if (home.empty())  // no HOME either: wherever Qt puts them
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(organisation),
                     QString::fromUtf8(application)).fileName();
  return QFile::decodeName(home.c_str()) + QLatin1Char('/') + QString::fromUtf8(organisation) + QLatin1Char('/') +
         QString::fromUtf8(application) + QStringLiteral(".conf");
}

}  // namespace

QString profileFile() { return userIniFile("marquill", "marquill"); }

QString legacyProfileFile() { return userIniFile("Local AppWizard-Generated Applications", "Marquill"); }

ProfileMigration migrateProfile(const QString& legacy, const QString& current) {
  if (QFileInfo::exists(current) || !QFileInfo::exists(legacy)) return ProfileMigration::NotNeeded;
  auto text = readFile(QFile::encodeName(legacy).toStdString(), kMaxProfileBytes);
  if (!text) return ProfileMigration::Failed;
  if (!QDir().mkpath(QFileInfo(current).absolutePath())) return ProfileMigration::Failed;
  return writeFileAtomic(QFile::encodeName(current).toStdString(), *text) ? ProfileMigration::Copied : ProfileMigration::Failed;
}

QSettings openProfile() {
  const QString current = profileFile();
  migrateProfile(legacyProfileFile(), current);
  return QSettings(current, QSettings::IniFormat);
}

}  // namespace mq
