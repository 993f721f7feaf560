// marquill: the label editor. `marquill [FILE.hd]` opens the window, with the file when given.
#include <QApplication>

#include "ui/QtEventLoop.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  mq::QtEventLoop loop;
  loop.run();
  return 0;
}
