// One application for every test, on the offscreen platform unless another is asked for.
#include <QApplication>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ui/dialogs/Accessibility.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Offscreen unless the platform is named (to watch the windows on a display).
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  mq::installAccessibleNames();
  // A modal window that a failed test leaves open must not hang the run.
  alarm(120);
  return RUN_ALL_TESTS();
}
