#pragma once
// The quick-settings panel ("快速设定") without its window: the selected text element's font (face,
// size, bold, italic, underline) and three print options (speed, delay, edit width), with the
// panel's spin and typing rules. The canvas tells it what is selected; it tells the canvas what
// the operator changed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/CMarquillDoc.h"
#include "platform/Font.h"

namespace mq {

class FontTable;

// What the panel sends to the canvas (MSG_CANVAS_QUICK_SET's properties).
enum class QuickProperty : int32_t { Face = 1, Height = 2, Weight = 3, Italic = 4, Underline = 5, Closed = 6 };

class QuickPanelTarget {
 public:
  virtual ~QuickPanelTarget() = default;
  // MSG_CANVAS_QUICK_SET: `face` for Face (GBK), `value` for the others.
  virtual void quickSet(QuickProperty property, int32_t value, const std::string& face) = 0;
  // MSG_CANVAS_SET_WIDTH.
  virtual void setEditWidth(int32_t widthMm) = 0;
  // A print option (speed or delay) changed; the canvas records it for undo.
  virtual void printOptionChanged(const char* what) = 0;
};

// The window of the panel, told when to show the panel's values again.
class QuickPanelView {
 public:
  virtual ~QuickPanelView() = default;
  virtual void refresh() = 0;
};

class QuickPanel {
 public:
  QuickPanel(CMarquillDoc& doc, FontTable& fonts, double dpiY);

  void setTarget(QuickPanelTarget* t) { target_ = t; }
  void setView(QuickPanelView* v) { view_ = v; }
  void setDpiY(double dpiY) { dpiY_ = dpiY; }

  // --- from the canvas ---
  // Before MSG_QUICK_LOAD: the selected element's font and the print values.
  void store(const LogFont& font);
  void load();     // MSG_QUICK_LOAD
  void reset();    // MSG_QUICK_RESET: speed, delay and width from the print options
  void disable();  // MSG_QUICK_DISABLE

  // Opening the panel (first time, or shown again by the command): refills the font table.
  void open();
  bool created() const { return created_; }
  bool shown() const { return shown_; }
  void setShown(bool shown) { shown_ = shown; }

  // --- from the operator ---
  void faceChosen(const std::string& faceGbk);
  void sizeChosen(int32_t points);       // from the list
  void sizeTyped(const std::string& text);  // typed into the size box (digits; others ignored)
  void boldClicked(bool checked);
  void italicClicked(bool checked);
  void underlineClicked(bool checked);
  // Spins: +1 up, -1 down.
  void speedSpin(int32_t direction);
  void delaySpin(int32_t direction);
  void widthSpin(int32_t direction);
  // Typing into the number fields; `leaving` when the field loses the focus.
  void speedTyped(int64_t value, bool leaving);
  void delayTyped(int64_t value, bool leaving);
  void widthTyped(int64_t value);
  void closed();  // close box or Esc

  // --- what the window shows ---
  bool fontsEnabled() const { return fontsEnabled_; }
  const std::vector<std::string>& faces() const { return faces_; }  // GBK
  const std::string& face() const { return font_.faceName; }
  // The element's face when the list lacks it (not installed: the canvas and the print draw a
  // substitute), as the list shows it: "宋体（未安装，用替代字体显示）" (GBK); "" otherwise.
  std::string missingFace() const;
  int32_t sizePoints() const;  // MulDiv(|height|, 72, the label's scale)
  bool bold() const { return font_.weight == 700; }
  bool italic() const { return font_.italic != 0; }
  bool underline() const { return font_.underline != 0; }
  int32_t speed() const { return speed_; }
  int32_t delay() const { return delay_; }
  int32_t width() const { return width_; }
  int32_t widthLimit() const;  // 520 with auto-update, else 1040

  static const std::vector<int32_t>& sizeList();
  int32_t heightForPoints(int32_t points) const;  // -MulDiv(points, the label's scale, 72)

 private:
  void refresh() {
    if (view_) view_->refresh();
  }
  void sendWidth();

  CMarquillDoc& doc_;
  FontTable& fonts_;
  double dpiY_;
  QuickPanelTarget* target_ = nullptr;
  QuickPanelView* view_ = nullptr;
  LogFont font_;
  bool loaded_ = false;
  bool fontsEnabled_ = false;
  bool created_ = false;
  bool shown_ = false;
  std::vector<std::string> faces_;
  int32_t speed_ = 100, delay_ = 20, width_ = 65;
};

}  // namespace mq
