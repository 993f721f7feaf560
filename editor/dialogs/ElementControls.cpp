#include "editor/dialogs/ElementControls.h"

#include "model/CText.h"
#include "platform/Gbk.h"

namespace mq {

LogFont dialogLogFont() {
  LogFont f;
  f.faceName = gbk("宋体");
  // Points to pixels as the screen scale gives them, rounded: 9 points at 96 dpi are 12 pixels.
  f.height = -((kDialogFontPoints * kScreenDpi + 36) / 72);
  f.weight = 400;
  f.charSet = kGb2312Charset;
  return f;
}

LogFont startingFont(const LogFont* given, int32_t height) {
  if (given) return *given;
  LogFont f = dialogLogFont();
  f.height = height;
  return f;
}

void ElementControls::load(int32_t rotation, int32_t mirror, int32_t locked) {
  checkedRotation = -1;
  for (int i = 0; i < 4; ++i)
    if (kRotations[i] == rotation) checkedRotation = i;
  horizontal = mirror == 1 || mirror == 3;
  vertical = mirror == 2 || mirror == 3;
  lock = locked != 0;
}

void ElementControls::load(const CText& e) { load(e.rotation, e.mirror, e.locked); }

int32_t ElementControls::rotation(int32_t previous) const {
  return checkedRotation >= 0 && checkedRotation < 4 ? kRotations[checkedRotation] : previous;
}

int32_t ElementControls::mirror() const {
  int32_t m = 0;
  if (vertical) m = 2;
  if (horizontal) m = 1;
  if (vertical && horizontal) m = 3;
  return m;
}

void ElementControls::store(CText& e, const LogFont* font) const {
  if (font) e.logFont = *font;
  e.rotation = rotation(e.rotation);
  e.logFont.escapement = e.rotation;
  e.mirror = mirror();
  e.locked = locked();
}

}  // namespace mq
