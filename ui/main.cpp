// marquill: the label editor. `marquill [FILE.hd]` opens the window on the document named, else on
// a new one. `marquill --screenshot OUT.png [FILE.hd]` draws the window offscreen into a picture.
#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <string>

#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "render/Application.h"
#include "ui/CanvasAccessible.h"
#include "ui/MainFrame.h"
#include "ui/QtEventLoop.h"
#include "ui/QtUi.h"
#include "ui/dialogs/Accessibility.h"
#include "ui/dialogs/DialogKit.h"

int main(int argc, char** argv) {
  // A screenshot is taken without a display.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--screenshot") qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Marquill"));
  QApplication::setOrganizationName(QStringLiteral("marquill"));
  // The desktop entry that describes the program (its icon and name in a Wayland session).
  QGuiApplication::setDesktopFileName(QStringLiteral("marquill"));
  mq::useProgramFont();
  QCommandLineParser args;
  args.setApplicationDescription(QStringLiteral("Marquill label editor"));
  args.addHelpOption();
  QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Draw the window into OUT.png and quit."),
                          QStringLiteral("OUT.png"));
  args.addOption(shot);
  args.addPositionalArgument(QStringLiteral("FILE.hd"), QStringLiteral("The document to open."), QStringLiteral("[FILE.hd]"));
  args.process(qapp);
  // The program speaks Chinese: so do the toolkit's own file boxes and buttons, where the
  // translation is installed. Only after the command line, whose help and errors stay in the
  // one language of the options' own texts (and of the manual page made from them).
  QTranslator qtChinese;
  if (qtChinese.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtChinese);
  // Dates and numbers in Chinese too.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

  mq::installAccessibleNames();
  mq::installCanvasAccessibility();
  mq::QtEventLoop loop;
  mq::QtUi ui;
  mq::StderrUi console;
  if (args.isSet(shot)) ui.redirect(&console);  // nobody is there to close a message box
  mq::SystemClock clock;
  mq::Application app(ui, mq::ComConfig::standard());
  app.initInstance({});

  mq::MainFrame::Options options;
  options.restoreLayout = !args.isSet(shot);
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
