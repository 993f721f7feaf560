#pragma once
// The editor's settings (the recent-file list, the window's place and docks): marquill.conf in
// the user's configuration folder, taken over once from the file older versions kept.
#include <QSettings>
#include <QString>

namespace mq {

// $XDG_CONFIG_HOME/marquill/marquill.conf (~/.config/marquill/ without XDG_CONFIG_HOME).
QString profileFile();
// Where older versions kept the same settings:
// $XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Marquill.conf.
QString legacyProfileFile();

enum class ProfileMigration { NotNeeded, Copied, Failed };
// Copies `legacy` to `current` (written whole) when only `legacy` exists, so the settings move
// once and the old file, left as it was, is never read again. Failed: `current` could not be
// written; the settings then start empty and the old file stays for a later try.
ProfileMigration migrateProfile(const QString& legacy, const QString& current);

// The settings, after migrating them from the old place when that is the only one.
QSettings openProfile();

}  // namespace mq
