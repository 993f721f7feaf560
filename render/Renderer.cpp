#include "render/Renderer.h"

#include "render/Barvel.h"
#include "render/Text.h"

namespace mq {

void Renderer::renderText(CText& e, int32_t x, int32_t y) { mq::renderText(e, x, y, ui_); }
void Renderer::renderPicture(CText& e, int32_t x, int32_t y) { mq::renderPicture(e, x, y, ui_); }
void Renderer::renderBarcode(CText& e, int32_t x, int32_t y) { mq::renderBarcode(e, x, y, barvel_, scratch_, ui_); }

bool Renderer::barcodesAvailable() const { return barvel_ && barvel_->available(); }

}  // namespace mq
