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

std::optional<Language> chosenWindowLanguage(QSettings& profile) {
  return parseLanguageCode(profile.value(QStringLiteral("Settings/Language")).toString().toStdString());
}

void chooseWindowLanguage(QSettings& profile, std::optional<Language> language) {
  if (language) {
    const std::string code(languageCode(*language));
    profile.setValue(QStringLiteral("Settings/Language"), QString::fromStdString(code));
  } else {
    profile.remove(QStringLiteral("Settings/Language"));
  }
  profile.sync();
}

Language startingWindowLanguage(std::optional<Language> argument, QSettings& profile, Language desktop) {
  if (argument) return *argument;
  if (auto chosen = chosenWindowLanguage(profile)) return *chosen;
  return desktop;
}

bool installWindowLanguage(Language language) {
  for (QTranslator* t : installedTranslators()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
  installedTranslators().clear();
  setCurrentLanguage(language);
  bool ok = true;
  if (language == Language::zh) {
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

}  // namespace mq
