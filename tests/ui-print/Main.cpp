// One application for every test, on the offscreen platform unless another is asked for.
#include <QApplication>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ui/dialogs/Accessibility.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  mq::installAccessibleNames();
  // A window that a failed test leaves waiting must not hang the run.
  alarm(240);
  return RUN_ALL_TESTS();
}
