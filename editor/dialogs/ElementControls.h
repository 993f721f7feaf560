#pragma once
// What the element dialogs share: the dialog font, the rotation buttons, the mirror and lock boxes
// and the element's font, read from an element when a dialog opens and stored into it on OK.
#include <cstdint>

#include "platform/Font.h"

namespace mq {

class CText;

// The font every dialog is drawn with, 宋体 9 points, as a font description at the program's
// screen scale (96 dots per inch: 12 pixels).
LogFont dialogLogFont();
inline constexpr int32_t kDialogFontPoints = 9;
inline constexpr int32_t kScreenDpi = 96;

// The font a dialog starts from: the element's when the caller gives it, else the dialog font
// with `height` (-35 for the element dialogs, -15 for a barcode's caption).
LogFont startingFont(const LogFont* given, int32_t height);

// The four rotation buttons ("0度" .. "270度"), "垂直", "水平" and "锁定".
struct ElementControls {
  int checkedRotation = 0;  // 0 .. 3 for 0, 900, 1800, 2700; -1 when no button is checked
  bool vertical = false;    // "垂直"
  bool horizontal = false;  // "水平"
  bool lock = false;        // "锁定"

  // Checks the button of the rotation (none for an angle that is not one of the four), "水平" for
  // mirror 1, "垂直" for 2, both for 3, and "锁定" when locked.
  void load(int32_t rotation, int32_t mirror, int32_t locked);
  void load(const CText& e);

  // The checked angle, or `previous` when no button is checked.
  int32_t rotation(int32_t previous) const;
  // 0, then 2 for "垂直", 1 for "水平", 3 for both.
  int32_t mirror() const;
  int32_t locked() const { return lock ? 1 : 0; }

  // rotation (also the font's escapement), mirror, locked and, when given, the font.
  void store(CText& e, const LogFont* font) const;
};

inline constexpr int32_t kRotations[4] = {0, 900, 1800, 2700};

}  // namespace mq
