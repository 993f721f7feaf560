#pragma once
// The windows' language: Chinese (the language the program is written in) or English, from
// `marquill --lang`, the choice kept in marquill.conf (查看 › 语言) or the desktop's locale, and
// the translations that make it so (the program's, the toolkit's, the engine's texts).
#include <QSettings>

#include <optional>

#include "platform/Language.h"

namespace mq {

// The language chosen under 查看 › 语言 ("Settings/Language" = zh|en); nullopt: the desktop's.
std::optional<Language> chosenWindowLanguage(QSettings& profile);
void chooseWindowLanguage(QSettings& profile, std::optional<Language> language);

// The language the program starts in: `--lang` over the profile's choice over the desktop's
// (languageFromEnvironment(), the one the command line speaks too).
Language startingWindowLanguage(std::optional<Language> argument, QSettings& profile, Language desktop);

// Puts the running application into `language`: the program's English translation (or none),
// the toolkit's own translation and the few words it lacks, dates and numbers of that language,
// the engine's marked texts through the same translation, and the engine's messages
// (setCurrentLanguage). Another call replaces the first. False when the program's English
// translation cannot be loaded (the windows stay Chinese).
bool installWindowLanguage(Language language);

}  // namespace mq
