#pragma once
// The program's own artwork: toolbar and pane icons from the SVG files in ui/icons, and the five
// canvas cursors, drawn here.
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "editor/Canvas.h"

namespace mq::icons {

// `name` is the file name without ".svg" (for instance "tool-text").
QIcon icon(const QString& name);
QPixmap pixmap(const QString& name, int width, int height);
QCursor cursor(CursorRole role);

}  // namespace mq::icons
