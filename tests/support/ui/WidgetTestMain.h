#pragma once
// What a widget test program's main() does: one application for every test, on the offscreen
// platform unless another is named (to watch the windows on a display), with the names that
// assistive tools read, and a job store of its own.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ui/dialogs/Accessibility.h"

// fontconfig, under the toolkit's font database, keeps some of its blocks by offset: the leak
// checker of the sanitizer build reads them as lost, depending on which faces a test asked for.
extern "C" inline __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace mq::test {

// Runs every test. A window that a failed test leaves waiting ends the run after `alarmSeconds`
// rather than hang it.
inline int runWidgetTests(int argc, char** argv, unsigned alarmSeconds) {
  testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The print windows record their runs in the store under XDG_STATE_HOME: never the user's.
  QTemporaryDir state;
  qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
  qunsetenv("MARQUILL_STORE");
  installAccessibleNames();
  alarm(alarmSeconds);
  return RUN_ALL_TESTS();
}

}  // namespace mq::test
