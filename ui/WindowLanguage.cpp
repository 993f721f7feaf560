#include "ui/WindowLanguage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <cstring>
#include <string>

#include "platform/UiText.h"

static void loadTranslationResources() { Q_INIT_RESOURCE(translations); }

namespace mq {
namespace {

// Texts of the toolkit's file boxes that its Chinese translation does not carry.
struct Word {
  const char* context;
  const char* source;
  const char* chinese;
};
constexpr Word kMissing[] = {
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "File", "文件"},
};

class MissingChineseWords final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (!context || !source) return {};
    for (const Word& w : kMissing)
      if (std::strcmp(context, w.context) == 0 && std::strcmp(source, w.source) == 0)
        return QString::fromUtf8(w.chinese);
    return {};
  }
  bool isEmpty() const override { return false; }
};

// The translators installed now, removed by the next installWindowLanguage.
QList<QTranslator*>& installedTranslators() {
  static QList<QTranslator*> list;
  return list;
}
WindowLanguage& installed() {
  static WindowLanguage language = WindowLanguage::Chinese;
  return language;
}

void install(QTranslator* t) {
  t->setParent(QCoreApplication::instance());  // goes with the application
  QCoreApplication::installTranslator(t);
  installedTranslators() << t;
}

// The program's English: the installed package's file beside its data, else the one built in.
bool loadProgramEnglish(QTranslator& t) {
  const QString installedFile =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../share/marquill/translations/marquill_en.qm");
  if (QFileInfo::exists(installedFile) && t.load(installedFile)) return true;
  loadTranslationResources();
  return t.load(QStringLiteral(":/i18n/marquill_en.qm"));
}

}  // namespace

std::optional<WindowLanguage> parseWindowLanguage(std::string_view code) {
  if (code == "zh") return WindowLanguage::Chinese;
  if (code == "en") return WindowLanguage::English;
  return std::nullopt;
}

const char* windowLanguageCode(WindowLanguage language) { return language == WindowLanguage::Chinese ? "zh" : "en"; }

WindowLanguage desktopWindowLanguage(const Environment& env) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = env(name);
    if (!value || !*value) continue;
    return std::strncmp(value, "zh", 2) == 0 ? WindowLanguage::Chinese : WindowLanguage::English;
  }
  return WindowLanguage::English;
}

std::optional<WindowLanguage> chosenWindowLanguage(QSettings& profile) {
  return parseWindowLanguage(profile.value(QStringLiteral("Settings/Language")).toString().toStdString());
}

void chooseWindowLanguage(QSettings& profile, std::optional<WindowLanguage> language) {
  if (language)
    profile.setValue(QStringLiteral("Settings/Language"), QString::fromLatin1(windowLanguageCode(*language)));
  else
    profile.remove(QStringLiteral("Settings/Language"));
  profile.sync();
}

WindowLanguage startingWindowLanguage(std::optional<WindowLanguage> argument, QSettings& profile,
                                      const Environment& env) {
  if (argument) return *argument;
  if (auto chosen = chosenWindowLanguage(profile)) return *chosen;
  return desktopWindowLanguage(env);
}

bool installWindowLanguage(WindowLanguage language) {
  for (QTranslator* t : installedTranslators()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
  installedTranslators().clear();
  installed() = language;
  bool ok = true;
  if (language == WindowLanguage::Chinese) {
    // The toolkit speaks English by itself: its Chinese comes from its installed translation.
    auto* qtbase = new QTranslator;
    if (qtbase->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      install(qtbase);
    else
      delete qtbase;
    install(new MissingChineseWords);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    setUiTranslator({});
  } else {
    auto* program = new QTranslator;
    ok = loadProgramEnglish(*program);
    if (ok)
      install(program);
    else
      delete program;
    const QLocale system = QLocale::system();
    QLocale::setDefault(system.language() == QLocale::English ? system
                                                              : QLocale(QLocale::English, QLocale::UnitedStates));
    // The engine's marked texts go through the same catalogue (contexts and Chinese sources).
    setUiTranslator([](const char* context, const char* source) {
      const QString s = QCoreApplication::translate(context, source);
      return s.toStdString();
    });
  }
  return ok;
}

WindowLanguage installedWindowLanguage() { return installed(); }

}  // namespace mq
