#pragma once
// Renders elements by kind for the document and for clones.
#include "model/CText.h"

namespace mq {

class Ui;

class Renderer : public ElementRenderer {
 public:
  explicit Renderer(Ui& ui) : ui_(ui) {}
  void renderText(CText& e, int32_t x, int32_t y) override;
  void renderPicture(CText& e, int32_t x, int32_t y) override;
  void renderBarcode(CText& e, int32_t x, int32_t y) override;
  Ui& ui() { return ui_; }

 private:
  Ui& ui_;
};

}  // namespace mq
