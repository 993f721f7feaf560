#include "ui/fontlib/MatrixPreview.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace mq {
namespace {

constexpr int kGap = 4;          // between cells and around them
constexpr int kMinCell = 64;     // a cell is at least this many screen pixels tall
constexpr QRgb kFrame = 0xFFC0C0C0;

QImage toImage(const MonoBitmap& m) {
  QImage img(m.width(), m.height(), QImage::Format_RGB32);
  for (int32_t y = 0; y < m.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    const uint8_t* src = m.row(y);
    for (int32_t x = 0; x < m.width(); ++x) line[x] = src[x] == kMonoBlack ? 0xFF000000u : 0xFFFFFFFFu;
  }
  return img;
}

}  // namespace

MatrixPreview::MatrixPreview(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QCoreApplication::translate("MatrixPreview", "点阵预览"));
  QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
  p.setHeightForWidth(true);
  setSizePolicy(p);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void MatrixPreview::showGlyphs(const FontStyle& style, LibraryKind kind, int32_t height, std::string_view gbkText) {
  glyphs_.clear();
  for (const std::string& ch : splitCharacters(gbkText)) glyphs_.push_back(toImage(glyphRaster(style, kind, height, ch)));
  // Dots stay visible at every height: at least two pixels each.
  scale_ = std::max(2, (kMinCell + height - 1) / std::max(1, height));
  setAccessibleDescription(tr("%1个字，%2点高").arg(glyphs_.size()).arg(height));
  updateGeometry();
  update();
}

QSize MatrixPreview::cell() const {
  if (glyphs_.empty()) return {0, 0};
  return {glyphs_.front().width() * scale_, glyphs_.front().height() * scale_};
}

int MatrixPreview::columns(int width) const {
  const int w = cell().width();
  return std::max(1, (width - kGap) / std::max(1, w + kGap));
}

int MatrixPreview::heightForWidth(int width) const {
  if (glyphs_.empty()) return 0;
  const int cols = columns(width);
  const int rows = (static_cast<int>(glyphs_.size()) + cols - 1) / cols;
  return kGap + rows * (cell().height() + kGap);
}

QSize MatrixPreview::sizeHint() const {
  const QSize c = cell();
  const int w = kGap + 4 * (c.width() + kGap);
  return {w, heightForWidth(w)};
}

void MatrixPreview::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QSize c = cell();
  const int cols = columns(width());
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
    const QRect r(kGap + col * (c.width() + kGap), kGap + row * (c.height() + kGap), c.width(), c.height());
    if (!r.adjusted(-1, -1, 1, 1).intersects(e->rect())) continue;
    p.drawImage(r, glyphs_[i]);
    p.setPen(QColor::fromRgb(kFrame));
    p.drawRect(r.adjusted(-1, -1, 0, 0));
  }
}

}  // namespace mq
