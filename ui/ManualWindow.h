#pragma once
// The operator's manual (docs/manual.md) in a help window of its own: readable without a browser
// or a network, its pictures beside it.
#include <QString>

class QWidget;

namespace mq {

// Where the manual is: installed, /usr/share/doc/marquill/manual.md beside the programs'
// prefix; in the build tree, docs/manual.md of the sources. "" when there is none.
QString manualPath();

// Shows the manual in a window (one at a time, raised when asked again); a missing manual is
// said in the window.
void showManual(QWidget* parent);

}  // namespace mq
