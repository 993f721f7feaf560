#pragma once
// The element dialogs without their windows: "固定文本", "日期时间", "计数器", "图形图片" and
// "度量衡控件". Each opens on a new element (its defaults) or on an existing one (filled from it),
// holds what the controls show, and on OK stores its values into the element.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/PropertyDialogs.h"
#include "editor/dialogs/CounterFields.h"
#include "editor/dialogs/DateFields.h"
#include "editor/dialogs/ElementControls.h"
#include "editor/dialogs/Numbers.h"
#include "platform/Font.h"
#include "platform/Raster.h"

namespace mq {

class CText;
class Ui;

// Height of the font a new element starts with.
inline constexpr int32_t kElementFontHeight = -35;

// The common part: rotation, mirror, lock and the font ("字型").
class ElementDialog {
 public:
  ElementControls controls;
  LogFont font;

 protected:
  // The font is the element's when editing, else the dialog font at kElementFontHeight.
  void openCommon(const CText& e, DialogUse use);
  void storeCommon(CText& e) const { controls.store(e, &font); }
};

// "固定文本": a multi-line text (GBK, CR LF between lines).
class FixedTextDialog : public ElementDialog {
 public:
  // Editing shows the element's text without its trailing spaces.
  void open(const CText& e, DialogUse use);
  // text (as entered), rotation, mirror, lock, font.
  void store(CText& e) const;
  std::string text;
};

// "日期时间".
class DateTimeDialog : public ElementDialog {
 public:
  // Editing selects the element's format and shows its offset.
  void open(const CText& e, DialogUse use);
  // dateFormat (kept when nothing is selected), the four offsets, rotation, mirror, lock, font.
  void store(CText& e) const;
  DateFields date;
};

// "计数器".
class CounterDialog : public ElementDialog {
 public:
  void open(const CText& e, DialogUse use);
  // The counter fields, text := number + suffix + " ", rotation, mirror, lock, font. The repeat
  // count is kept while the value and the repeats stay as the dialog opened on them (a value part
  // printed goes on being repeated, no more); else it is 0.
  void store(CText& e) const;
  CounterFields counter;

 private:
  int32_t openedValue_ = 0, openedRepeat_ = 0, openedRepeatCount_ = 0;
};

// "图形图片": the element's file and the file chosen in the dialog.
class PictureDialog : public ElementDialog {
 public:
  void open(const CText& e, DialogUse use);
  // filePath := the chosen file; rotation, mirror, lock (the font is not shown here).
  void store(CText& e) const;

  // "添加图片" after the file box's OK, with the chosen path (GBK): remembered; "你选择的文件不存在"
  // ("提醒") for a file that is not there, "导入背景图失败!" ("提示") for one that is no picture.
  void chosen(const std::string& path, Ui& ui);
  // "清除".
  void clear();

  // The chosen file stretched into the preview area, or nothing for a file that does not load.
  const std::optional<ColorBitmap>& preview() const { return preview_; }

  std::string elementPath, chosenPath;  // GBK

  // Filter of the file box.
  static std::string fileFilter();

 private:
  void loadPreview();
  std::optional<ColorBitmap> preview_;
};

// "度量衡控件".
class MeasureDialog : public ElementDialog {
 public:
  void open(const CText& e, DialogUse use);
  // measurePort (kept when no port is selected), frameWidth := the digit count, measureUnit :=
  // unit + " ", measureText and text := that many spaces; rotation, mirror, lock, font.
  void store(CText& e) const;

  // "测量数据位数": 1 to 8, by the arrows or typed.
  void spinDigits(bool up);
  void setDigits(int32_t n) {
    if (kDigitsRange.contains(n)) digits = n;
  }

  // OK: refused, with the message that names the head, when a head of the document uses the port.
  bool ok(Ui& ui) const;

  int port = 0;           // "串口选择:" list index, "1" .. "10"; -1 with nothing selected
  std::vector<int32_t> headPorts;  // the port of each head of the document (head 1 first)
  int32_t digits = 6;
  std::string unit;       // "度量衡类型:", not shown; GBK
  static constexpr int kPortCount = 10;
  static constexpr int32_t kMaxDigits = 8;
  static constexpr SpinRange kDigitsRange{1, kMaxDigits};
};

}  // namespace mq
