#include "ui/print/JobPreview.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include "print/PrintData.h"

namespace mq {

JobPreview::JobPreview(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QCoreApplication::translate("JobPreview", "预览"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void JobPreview::setImage(ColorBitmap image, int32_t labelPx, int32_t bandPx) {
  image_ = std::move(image);
  labelPx_ = labelPx;
  bandPx_ = bandPx;
  restretch();
  update();
}

void JobPreview::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  restretch();
}

void JobPreview::restretch() {
  placed_ = previewPlacement(width(), height(), labelPx_, bandPx_);
  if (image_.empty() || placed_.width() <= 0 || placed_.height() <= 0) {
    shown_ = ColorBitmap();
    frame_ = QImage();
    return;
  }
  if (shown_.width() != placed_.width() || shown_.height() != placed_.height())
    shown_.reset(placed_.width(), placed_.height(), kColorWhite);
  stretchBlt(shown_, 0, 0, shown_.width(), shown_.height(), image_, 0, 0, image_.width(), image_.height(), Rop::Copy);
  frame_ = QImage(reinterpret_cast<const uchar*>(shown_.pixels().data()), shown_.width(), shown_.height(),
                  shown_.width() * 4, QImage::Format_RGB32);
}

void JobPreview::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.fillRect(e->rect(), palette().window());
  if (!frame_.isNull()) p.drawImage(placed_.left, placed_.top, frame_);
}

}  // namespace mq
