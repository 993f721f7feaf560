#include "ui/LockKeys.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

#ifdef MARQUILL_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace mq {
namespace {

#ifdef MARQUILL_HAVE_X11
Display* x11Display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}
#endif

const char* const kCaptions[3] = {"CAP", "NUM", "SCRL"};
const char* const kIndicators[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};

}  // namespace

LockKeys::LockKeys(QStatusBar* bar) : QObject(bar) {
#ifdef MARQUILL_HAVE_X11
  available_ = x11Display() != nullptr;
#endif
  for (int i = 0; i < 3; ++i) {
    labels_[i] = new QLabel(QString::fromLatin1(kCaptions[i]), bar);
    labels_[i]->setAccessibleName(QString::fromLatin1(kCaptions[i]));
    labels_[i]->setAlignment(Qt::AlignCenter);
    labels_[i]->setMinimumWidth(labels_[i]->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 10);
    labels_[i]->setVisible(available_);
    bar->addPermanentWidget(labels_[i]);
  }
  if (!available_) return;
  connect(&timer_, &QTimer::timeout, this, &LockKeys::refresh);
  timer_.start(250);
  refresh();
}

void LockKeys::refresh() {
#ifdef MARQUILL_HAVE_X11
  Display* d = x11Display();
  if (!d) return;
  for (int i = 0; i < 3; ++i) {
    Bool on = False;
    const Atom name = XInternAtom(d, kIndicators[i], True);
    if (name != None) XkbGetNamedIndicator(d, name, nullptr, &on, nullptr, nullptr);
    labels_[i]->setEnabled(on == True);
  }
#endif
}

}  // namespace mq
