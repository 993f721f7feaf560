#pragma once
// A font whose every byte is `advance` pixels wide and `height` tall: '#' draws a solid black
// cell, anything else leaves white. Shows exactly where the rasteriser puts each line.
#include "platform/Font.h"

namespace mq::test {

class FakeFont : public Font {
 public:
  FakeFont(int32_t advance, int32_t height) : advance_(advance), height_(height) {}
  TextExtent measure(std::string_view s) const override { return {advance_ * static_cast<int32_t>(s.size()), height_}; }
  int32_t ascent() const override { return height_ - 1; }
  int32_t descent() const override { return 1; }
  void drawLine(MonoBitmap& target, int32_t x, int32_t y, std::string_view s) const override {
    for (size_t i = 0; i < s.size(); ++i) {
      uint8_t v = s[i] == '#' ? kMonoBlack : kMonoWhite;
      int32_t left = x + advance_ * static_cast<int32_t>(i);
      target.fillRect({left, y, left + advance_, y + height_}, v);
    }
  }
  std::string familyName() const override { return "fake"; }
  std::string filePath() const override { return ""; }

 private:
  int32_t advance_, height_;
};

}  // namespace mq::test
