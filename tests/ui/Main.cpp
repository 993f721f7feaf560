// One application for every test, on the offscreen platform, with a profile of its own.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ui/CanvasAccessible.h"
#include "ui/dialogs/Accessibility.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("MARQUILL_TEST_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  else qputenv("QT_QPA_PLATFORM", qgetenv("MARQUILL_TEST_PLATFORM"));
  // The recent-file list and the configuration go to a folder of the run, not the user's.
  const QString home = QDir::tempPath() + QStringLiteral("/marquill-ui-test-%1").arg(getpid());
  QDir().mkpath(home);
  qputenv("XDG_CONFIG_HOME", home.toUtf8());
  qputenv("MARQUILL_CONFIG_DIR", home.toUtf8());
  qputenv("XDG_STATE_HOME", home.toUtf8());  // the job store of the print windows
  qunsetenv("MARQUILL_STORE");
  QApplication app(argc, argv);
  mq::installAccessibleNames();
  mq::installCanvasAccessibility();
  // A modal window that a failed test leaves open must not hang the run.
  alarm(120);
  const int status = RUN_ALL_TESTS();
  QDir(home).removeRecursively();
  return status;
}
