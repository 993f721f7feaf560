#pragma once
// The windows' language: Chinese (the language the program is written in) or English, from
// `marquill --lang`, the choice kept in marquill.conf (查看 › 语言) or the desktop's locale, and
// the translations that make it so (the program's, the toolkit's, the engine's texts).
#include <QSettings>
#include <functional>
#include <optional>
#include <string_view>

namespace mq {

enum class WindowLanguage { Chinese, English };

// "zh" and "en", the codes of `--lang` and of the profile; nullopt for anything else.
std::optional<WindowLanguage> parseWindowLanguage(std::string_view code);
const char* windowLanguageCode(WindowLanguage language);

// The desktop's language as the C library and the toolkit read it: the first of LANGUAGE (its
// first entry), LC_ALL, LC_MESSAGES and LANG that is set and not empty; Chinese when it begins
// with "zh", English for anything else (C and POSIX included).
using Environment = std::function<const char*(const char* name)>;
WindowLanguage desktopWindowLanguage(const Environment& env);

// The language chosen under 查看 › 语言 ("Settings/Language"); nullopt: the desktop's.
std::optional<WindowLanguage> chosenWindowLanguage(QSettings& profile);
void chooseWindowLanguage(QSettings& profile, std::optional<WindowLanguage> language);

// The language the program starts in: `--lang` over the profile's choice over the desktop's.
WindowLanguage startingWindowLanguage(std::optional<WindowLanguage> argument, QSettings& profile,
                                      const Environment& env);

// Puts the running application into `language`: the program's English translation (or none),
// the toolkit's own translation and the few words it lacks, dates and numbers of that language,
// and the engine's marked texts through the same translation. Another call replaces the first.
// False when the program's English translation cannot be loaded (the windows stay Chinese).
bool installWindowLanguage(WindowLanguage language);
// The language installed last (Chinese before any).
WindowLanguage installedWindowLanguage();

}  // namespace mq
