// marquill: the label editor. `marquill [FILE.hd]` opens the window on the document named, else on
// a new one. `marquill --screenshot OUT.png [FILE.hd]` draws the window offscreen into a picture.
#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "editor/Geometry.h"
#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "app/Application.h"
#include "ui/CanvasAccessible.h"
#include "ui/MainFrame.h"
#include "ui/QtEventLoop.h"
#include "ui/QtUi.h"
#include "ui/dialogs/Accessibility.h"
#include "ui/dialogs/DialogKit.h"
#include "ui/dialogs/ToolkitChinese.h"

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
  // Qt's own file boxes write dates by the system's locale, which Qt reads from the environment
  // once, while the application starts: the program's is Chinese. The environment is given back
  // afterwards, so the C library and the helpers the program starts keep the user's locale.
  const char* const categories[] = {"LC_TIME", "LC_NUMERIC", "LC_MESSAGES"};
  std::optional<QByteArray> saved[std::size(categories)];
  const bool setLocale = qEnvironmentVariableIsEmpty("LC_ALL");
  if (setLocale)
    for (std::size_t i = 0; i < std::size(categories); ++i) {
      if (qEnvironmentVariableIsSet(categories[i])) saved[i] = qgetenv(categories[i]);
      qputenv(categories[i], "zh_CN.UTF-8");
    }
  QApplication qapp(argc, argv);
  if (setLocale) {
    (void)QLocale::system();  // read now, while the environment says Chinese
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
  args.addPositionalArgument(QStringLiteral("FILE.hd"), QStringLiteral("The document to open."), QStringLiteral("[FILE.hd]"));
  if (!args.parse(QApplication::arguments())) return usageError(args.errorText().toStdString());
  if (args.positionalArguments().size() > 1) {
    QStringList extra = args.positionalArguments().mid(1);
    return usageError("one document at a time; left over: " + extra.join(QLatin1Char(' ')).toStdString());
  }
  // The program speaks Chinese: so do the toolkit's own file boxes and buttons. Only after the
  // command line, whose help and errors stay in the one language of the options' own texts (and
  // of the manual page made from them).
  mq::speakChineseInToolkit();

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
