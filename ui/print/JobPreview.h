#pragma once
// The preview of the print-job window: the label as the job's copies stand, at its own
// proportions, as large as the area holds and centred in it, by the program's stretch rule. The
// stretched picture is made once per change of the label or of the area's size; a repaint only
// copies it.
#include <QImage>
#include <QWidget>

#include <cstdint>

#include "platform/Raster.h"

namespace mq {

class JobPreview final : public QWidget {
  Q_OBJECT
 public:
  explicit JobPreview(QWidget* parent = nullptr);

  // The preview image (labelPx x 128 rows per head) and the label's sizes in canvas pixels.
  void setImage(ColorBitmap image, int32_t labelPx, int32_t bandPx);
  // Where the picture lies in the area, and the picture as shown there (for tests and tools).
  Rect placement() const { return placed_; }
  const ColorBitmap& shown() const { return shown_; }

  QSize sizeHint() const override { return {625, 256}; }
  QSize minimumSizeHint() const override { return {160, 64}; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void restretch();

  ColorBitmap image_;
  int32_t labelPx_ = 0, bandPx_ = 0;
  Rect placed_;
  ColorBitmap shown_;
  QImage frame_;  // shown_ as Qt reads it, sharing its pixels
};

}  // namespace mq
