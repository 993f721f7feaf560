#pragma once
// The canvas window ("标签编辑区"): paints what CanvasPainter draws, forwards mouse and keys to the
// canvas logic, keeps the scroll bars in step with its extents, and shows its cursors.
#include <QAbstractScrollArea>
#include <QPoint>

#include "editor/Canvas.h"
#include "platform/Raster.h"

namespace mq {

class CanvasView final : public QAbstractScrollArea, public CanvasHost {
  Q_OBJECT
 public:
  CanvasView(Canvas& canvas, QWidget* parent = nullptr);
  ~CanvasView() override;

  Canvas& canvas() { return canvas_; }

  // CanvasHost
  void invalidate(const Rect& canvasRect) override;
  void invalidateAll() override;
  void setCursor(CursorRole role) override;
  void scrollSizesChanged() override;
  void stateChanged() override;
  void setBusy(bool busy) override;

  // Where a placement from the keyboard lands: the last pointer position over the canvas, else
  // a little inside the visible part of the editing area (canvas coordinates).
  QPoint keyboardPoint() const;
  // Keyboard and assistive tools: place with the current tool, edit, delete, walk the elements.
  void placeFromKeyboard();
  // A text for assistive tools: what is selected, where and how big (UTF-8).
  QString selectionDescription() const;

 signals:
  void canvasStateChanged();
  // The pointer's position in label millimetres from the editing area's corner.
  void pointerMoved(double xMm, double yMm);
  void contextMenuWanted(const QPoint& globalPos);
  // A text for the status bar while the canvas is busy; empty when it is done.
  void busyMessage(const QString& text);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  void syncScroll();

  Canvas& canvas_;
  ColorBitmap buffer_;
  QPoint lastPointer_{-1, -1};  // client coordinates; -1 when the pointer is not over the canvas
  bool leftDown_ = false;
};

}  // namespace mq
