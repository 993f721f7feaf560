// marquill: the label editor. `marquill [FILE.hd]` opens the window on the document named, else on
// a new one. `marquill --screenshot OUT.png [FILE.hd]` draws the window offscreen into a picture.
#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "app/Application.h"
#include "editor/Geometry.h"
#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "ui/CanvasAccessible.h"
#include "ui/MainFrame.h"
#include "ui/Profile.h"
#include "ui/QtEventLoop.h"
#include "ui/QtUi.h"
#include "ui/WindowLanguage.h"
#include "ui/dialogs/Accessibility.h"
#include "ui/dialogs/DialogKit.h"

namespace {

constexpr const char* kHelp =
    "The Marquill label editor: opens its window on the document FILE.hd, else on a new one.\n"
    "Usage: marquill [OPTIONS] [FILE.hd]\n"
    "\n"
    "Options:\n"
    "  -h, --help             print this help and exit\n"
    "  -v, --version          print the version and exit\n"
    "  --dpi N                pixels per inch of the canvas, the preview and the prints: 96, 120 or 144\n"
    "                         (default: the one last chosen, else 96)\n"
    "  --lang zh|en           the windows in Chinese or English (default: the one chosen under\n"
    "                         View > Language, else the desktop's: Chinese for zh*, else English)\n"
    "  --screenshot OUT.png   draw the window into OUT.png and quit; needs no display\n"
    "\n"
    "\"--\" ends the options: a FILE.hd after it may begin with \"-\". The toolkit's own options\n"
    "(-platform NAME, -style NAME, ...) are taken as well.\n"
    "Exit status: 0 when the window was closed (or the picture written), 1 when FILE.hd does not\n"
    "open or the picture cannot be written, 2 a command line that was not understood.\n";

// --help and --version are answered before the toolkit starts, so they work without a display.
std::optional<int> answeredWithoutToolkit(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if (a == "-h" || a == "--help" || a == "-help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "-v" || a == "--version") {
      std::printf("marquill %s\n", MARQUILL_VERSION);
      return 0;
    }
  }
  return std::nullopt;
}

// `--lang CODE` or `--lang=CODE` as given, read before the toolkit starts (the language decides
// the locale the toolkit is started with); the parser checks it afterwards.
std::optional<std::string> languageArgument(int argc, char** argv) {
  std::optional<std::string> code;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if ((a == "--lang" || a == "-lang") && i + 1 < argc)
      code = argv[++i];
    else if (a.rfind("--lang=", 0) == 0)
      code = a.substr(7);
  }
  return code;
}

int usageError(const std::string& text) {
  std::fprintf(stderr, "marquill: %s\nRun \"marquill --help\" for the options.\n", text.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = answeredWithoutToolkit(argc, argv)) return *status;
  // A screenshot is taken without a display.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--screenshot", 0) == 0) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The windows' language, and the locale Qt's own file boxes write dates and numbers by. Qt reads
  // the locale from the environment once, while the application starts: it is set to the
  // windows' language for that moment and given back afterwards, so the C library and the
  // helpers the program starts keep the user's locale.
  const std::optional<std::string> langCode = languageArgument(argc, argv);
  const mq::Language language = [&] {
    QSettings profile = mq::openProfile();
    return mq::startingWindowLanguage(langCode ? mq::parseLanguageCode(*langCode) : std::nullopt, profile,
                                      mq::languageFromEnvironment());
  }();
  // English dates stay the desktop's when it speaks an English of its own (en_GB, en_IN ...).
  const char* desktopLocale = std::getenv("LC_ALL");
  if (!desktopLocale || !*desktopLocale) desktopLocale = std::getenv("LC_TIME");
  if (!desktopLocale || !*desktopLocale) desktopLocale = std::getenv("LANG");
  const bool desktopEnglish = desktopLocale && std::strncmp(desktopLocale, "en", 2) == 0;
  const char* localeName = language == mq::Language::zh ? "zh_CN.UTF-8" : desktopEnglish ? nullptr : "en_US.UTF-8";
  const char* const categories[] = {"LC_TIME", "LC_NUMERIC", "LC_MESSAGES"};
  std::optional<QByteArray> saved[std::size(categories)];
  const bool setLocale = localeName && qEnvironmentVariableIsEmpty("LC_ALL");
  if (setLocale)
    for (std::size_t i = 0; i < std::size(categories); ++i) {
      if (qEnvironmentVariableIsSet(categories[i])) saved[i] = qgetenv(categories[i]);
      qputenv(categories[i], localeName);
    }
  QApplication qapp(argc, argv);
  if (setLocale) {
    (void)QLocale::system();  // read now, while the environment says the windows' language
    for (std::size_t i = 0; i < std::size(categories); ++i)
      if (saved[i]) qputenv(categories[i], *saved[i]);
      else qunsetenv(categories[i]);
    std::setlocale(LC_ALL, "");
  }
  QApplication::setApplicationName(QStringLiteral("Marquill"));
  QApplication::setOrganizationName(QStringLiteral("marquill"));
  QApplication::setApplicationVersion(QStringLiteral(MARQUILL_VERSION));
  // The desktop entry that describes the program (its icon and name in a Wayland session).
  QGuiApplication::setDesktopFileName(QStringLiteral("marquill"));
  mq::useProgramFont();
  // The options kHelp describes; --help and --version were answered before the toolkit started.
  QCommandLineParser args;
  QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Draw the window into OUT.png and quit."),
                          QStringLiteral("OUT.png"));
  args.addOption(shot);
  QCommandLineOption dpi(QStringLiteral("dpi"),
                         QStringLiteral("Pixels per inch of the canvas, the preview and the prints: 96, 120 or 144 (default: the "
                                        "one last chosen, else 96)."),
                         QStringLiteral("N"));
  args.addOption(dpi);
  QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("The windows in Chinese (zh) or English (en)."),
                          QStringLiteral("zh|en"));
  args.addOption(lang);
  args.addPositionalArgument(QStringLiteral("FILE.hd"), QStringLiteral("The document to open."), QStringLiteral("[FILE.hd]"));
  if (!args.parse(QApplication::arguments())) return usageError(args.errorText().toStdString());
  if (args.positionalArguments().size() > 1) {
    QStringList extra = args.positionalArguments().mid(1);
    return usageError("one document at a time; left over: " + extra.join(QLatin1Char(' ')).toStdString());
  }
  if (args.isSet(lang) && !mq::parseLanguageCode(args.value(lang).toStdString()))
    return usageError("--lang: takes zh or en, not " + args.value(lang).toStdString());
  // The toolkit's own file boxes and buttons speak the windows' language too. Only after the
  // command line, whose help and errors stay in the one language of the options' own texts (and
  // of the manual page made from them).
  if (!mq::installWindowLanguage(language)) std::fputs("marquill: the English translation is missing\n", stderr);

  mq::installAccessibleNames();
  mq::installCanvasAccessibility();
  mq::QtEventLoop loop;
  mq::QtUi ui;
  mq::StderrUi console;
  if (args.isSet(shot)) ui.redirect(&console);  // nobody is there to close a message box
  mq::SystemClock clock;
  mq::Application app(ui, mq::ComConfig::standard());
  clock.setCalendar(app.document().config().plantCalendar());
  app.initInstance({});

  mq::MainFrame::Options options;
  options.restoreLayout = !args.isSet(shot);
  if (args.isSet(dpi)) {
    bool number = false;
    const int ppi = args.value(dpi).toInt(&number);
    const std::string given = args.value(dpi).toStdString();
    if (!number) return usageError("--dpi: not a number: " + given);
    if (!mq::isResolution(ppi)) return usageError("--dpi: takes 96, 120 or 144, not " + given);
    options.resolution = ppi;
  }
  mq::MainFrame frame(app, loop, ui, clock, options);
  const QStringList files = args.positionalArguments();
  if (!files.isEmpty() && !frame.openPath(files.front().toStdString(), false)) return 1;
  frame.show();

  int status = 0;
  if (args.isSet(shot)) {
    const QString out = args.value(shot);
    // After the quick-settings panel has opened, as it does a second after the window shows.
    QTimer::singleShot(1400, &frame, [&frame, &loop, &status, out] {
      const bool ok = frame.grab().save(out, "PNG");
      std::fprintf(ok ? stdout : stderr, ok ? "wrote %s\n" : "cannot write %s\n", out.toLocal8Bit().constData());
      status = ok ? 0 : 1;
      loop.quit();
    });
  }
  loop.run();
  return status;
}
