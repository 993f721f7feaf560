#pragma once
// "点阵预览": the characters of a library text as the machine holds them, every dot a square, so
// the user sees how the face looks at a glyph height before the library is made.
#include <QImage>
#include <QWidget>

#include <string_view>
#include <vector>

#include "fontlib/FontGeneration.h"
#include "fontlib/FontLibrary.h"

namespace mq {

class MatrixPreview : public QWidget {
  Q_OBJECT
 public:
  explicit MatrixPreview(QWidget* parent = nullptr);

  // Draws every character of the text (GBK) at `height` dots as generation draws it.
  void showGlyphs(const FontStyle& style, LibraryKind kind, int32_t height, std::string_view gbkText);

  int glyphCount() const { return static_cast<int>(glyphs_.size()); }
  // The dots of one glyph (black is a dot), for checks.
  const QImage& glyph(int i) const { return glyphs_[static_cast<std::size_t>(i)]; }
  // Screen pixels per dot.
  int scale() const { return scale_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int columns(int width) const;
  QSize cell() const;

  std::vector<QImage> glyphs_;
  int scale_ = 1;
};

}  // namespace mq
