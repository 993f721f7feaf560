#include "ui/CanvasView.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "editor/CanvasPainter.h"
#include "ui/Icons.h"
#include "ui/QtUi.h"
#include "ui/dialogs/DialogKit.h"

namespace mq {

CanvasView::CanvasView(Canvas& canvas, QWidget* parent) : QAbstractScrollArea(parent), canvas_(canvas) {
  setObjectName(QStringLiteral("canvas"));
  setAccessibleName(QCoreApplication::translate("CanvasView", "标签编辑区"));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_NoSystemBackground);
  horizontalScrollBar()->setAccessibleName(QCoreApplication::translate("CanvasView", "水平滚动条"));
  verticalScrollBar()->setAccessibleName(QCoreApplication::translate("CanvasView", "垂直滚动条"));
  canvas_.setHost(this);
  syncScroll();
}

CanvasView::~CanvasView() { canvas_.setHost(nullptr); }

void CanvasView::invalidate(const Rect& r) {
  const int z = canvas_.zoom();
  const int dx = z * canvas_.hscroll(), dy = z * canvas_.vscroll();
  viewport()->update(QRect(r.left - dx, r.top - dy, r.right - r.left, r.bottom - r.top));
}

void CanvasView::invalidateAll() { viewport()->update(); }

void CanvasView::setCursor(CursorRole role) { viewport()->setCursor(icons::cursor(role)); }

void CanvasView::scrollSizesChanged() { syncScroll(); }

void CanvasView::stateChanged() {
  QAccessibleEvent ev(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&ev);
  emit canvasStateChanged();
}

void CanvasView::setBusy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    emit busyMessage(tr("正在读取表格……"));
  } else {
    QApplication::restoreOverrideCursor();
    emit busyMessage(QString());
  }
}

void CanvasView::syncScroll() {
  // A scroll position moves the content by zoom pixels, so a page is the client size over zoom
  // and the range ends where the last position still shows the end of the extent.
  const ScrollSizes s = canvas_.scrollSizes();
  const int z = std::max(1, canvas_.zoom());
  const int pageX = std::max(1, viewport()->width() / z), pageY = std::max(1, viewport()->height() / z);
  horizontalScrollBar()->setRange(0, std::max(0, s.totalX - pageX));
  verticalScrollBar()->setRange(0, std::max(0, s.totalY - pageY));
  horizontalScrollBar()->setPageStep(pageX);
  verticalScrollBar()->setPageStep(pageY);
  horizontalScrollBar()->setSingleStep(s.lineX);
  verticalScrollBar()->setSingleStep(s.lineY);
  canvas_.setScrollPosition(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CanvasView::scrollContentsBy(int, int) {
  canvas_.setScrollPosition(horizontalScrollBar()->value(), verticalScrollBar()->value());
  viewport()->update();
}

void CanvasView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  syncScroll();
}

void CanvasView::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  for (const QRect& r : e->region()) {
    if (r.isEmpty()) continue;
    if (buffer_.width() != r.width() || buffer_.height() != r.height()) buffer_.reset(r.width(), r.height(), 0);
    paintCanvas(buffer_, {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, canvas_);
    // The surface's 0x00RRGGBB pixels are what an opaque 32-bit image holds.
    const QImage img(reinterpret_cast<const uchar*>(buffer_.pixels().data()), buffer_.width(), buffer_.height(),
                     buffer_.width() * 4, QImage::Format_RGB32);
    p.drawImage(r.topLeft(), img);
  }
}

void CanvasView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  setFocus(Qt::MouseFocusReason);
  leftDown_ = true;
  const QPoint p = e->position().toPoint();
  canvas_.mouseDown(p.x(), p.y(), (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0);
}

void CanvasView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  lastPointer_ = p;
  canvas_.mouseMove(p.x(), p.y());
  emit pointerMoved(canvas_.labelMmX(p.x()), canvas_.labelMmY(p.y()));
}

void CanvasView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !leftDown_) return QAbstractScrollArea::mouseReleaseEvent(e);
  leftDown_ = false;
  const QPoint p = e->position().toPoint();
  canvas_.mouseUp(p.x(), p.y());
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The second press of a double click: its release still ends with a selection.
  leftDown_ = true;
  const QPoint p = e->position().toPoint();
  canvas_.doubleClick(p.x(), p.y());
}

void CanvasView::leaveEvent(QEvent* e) {
  lastPointer_ = {-1, -1};
  canvas_.pointerLeft();
  QAbstractScrollArea::leaveEvent(e);
}

QPoint CanvasView::keyboardPoint() const {
  if (lastPointer_.x() >= 0 && viewport()->rect().contains(lastPointer_))
    return {canvas_.canvasX(lastPointer_.x()), canvas_.canvasY(lastPointer_.y())};
  const auto [x, y] = canvas_.nextPlacement();
  return {x, y};
}

void CanvasView::placeFromKeyboard() {
  const QPoint p = keyboardPoint();
  canvas_.placeAt(p.x(), p.y());
}

bool CanvasView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    // An external-data element says where its data comes from and which row prints next.
    auto* help = static_cast<QHelpEvent*>(e);
    const QPoint p = viewport()->mapFrom(this, help->pos());
    const std::string tip = canvas_.tooltipAt(p.x(), p.y());
    if (tip.empty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), fromGbk(tip), this);
    return true;
  }
  // Tab walks the elements while the canvas has some; with none it moves the focus on.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & Qt::ControlModifier) &&
        !canvas_.doc().displayList.empty()) {
      canvas_.selectNext(k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier) ? -1 : 1);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

void CanvasView::keyPressEvent(QKeyEvent* e) {
  const int step = (e->modifiers() & Qt::ShiftModifier) ? 10 : 1;
  if (e->modifiers() & Qt::ControlModifier) {
    switch (e->key()) {
      case Qt::Key_Left: canvas_.stretchSelected(-step, 0); return;
      case Qt::Key_Right: canvas_.stretchSelected(step, 0); return;
      case Qt::Key_Up: canvas_.stretchSelected(0, -step); return;
      case Qt::Key_Down: canvas_.stretchSelected(0, step); return;
      default: break;
    }
  }
  switch (e->key()) {
    case Qt::Key_Left: canvas_.nudge(-step, 0); return;
    case Qt::Key_Right: canvas_.nudge(step, 0); return;
    case Qt::Key_Up: canvas_.nudge(0, -step); return;
    case Qt::Key_Down: canvas_.nudge(0, step); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (canvas_.tool() != kToolNone) placeFromKeyboard();
      else canvas_.editSelected();
      return;
    case Qt::Key_Escape:
      if (canvas_.tool() != kToolNone) canvas_.setTool(kToolNone);
      return;
    case Qt::Key_Delete:
      if (e->modifiers() == Qt::NoModifier) return;  // acted on at its release
      break;
    default: break;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

void CanvasView::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Delete && !e->isAutoRepeat() && e->modifiers() == Qt::NoModifier) {
    canvas_.deleteKey();
    return;
  }
  QAbstractScrollArea::keyReleaseEvent(e);
}

void CanvasView::contextMenuEvent(QContextMenuEvent* e) { emit contextMenuWanted(e->globalPos()); }

QString CanvasView::selectionDescription() const {
  const CText* e = canvas_.selectedElement();
  if (!e) return tr("未选中元素");
  static const char* kinds[] = {"",
                                QT_TR_NOOP("固定文本"),
                                QT_TR_NOOP("日期时间"),
                                QT_TR_NOOP("计数器"),
                                QT_TR_NOOP("图形图片"),
                                QT_TR_NOOP("外部数据"),
                                QT_TR_NOOP("条码"),
                                QT_TR_NOOP("条码文字"),
                                QT_TR_NOOP("度量衡")};
  const int k = e->kind >= 1 && e->kind <= 8 ? e->kind : 0;
  const double x = canvas_.labelMmX(e->rect.left - canvas_.zoom() * canvas_.hscroll());
  const double y = canvas_.labelMmY(e->rect.top - canvas_.zoom() * canvas_.vscroll());
  QString text = *kinds[k] ? tr(kinds[k]) : QString();
  if (CText::isTextKind(e->kind) && !e->text.empty()) text += QStringLiteral(" “%1”").arg(fromGbk(e->text.str()).trimmed());
  text += tr("，位置 %1 毫米, %2 毫米").arg(x, 0, 'f', 1).arg(y, 0, 'f', 1);
  if (e->locked) text += tr("，已锁定");
  return text;
}

}  // namespace mq
