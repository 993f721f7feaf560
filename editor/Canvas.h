#pragma once
// The drawing canvas without its window: tool, zoom, grid, selection, the drag state machine on
// the displayed copies, the placement, double-click, Delete and quick-set flows, the copy
// buffers, and the scroll geometry. The window forwards mouse and key events in client
// coordinates and paints what CanvasPainter draws; the canvas tells it what to repaint.
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/FontTable.h"
#include "editor/Grab.h"
#include "editor/Geometry.h"
#include "editor/QuickPanel.h"
#include "editor/UndoStack.h"
#include "model/CMarquillDoc.h"
#include "print/PreparePrint.h"
#include "platform/EventLoop.h"
#include "render/LabelBounds.h"

namespace mq {

class Clock;
class EventLoop;
class PropertyDialogs;
struct ExternalDataChoice;
class Ui;

// The canvas's tool: 0 none, or the kind of element it places.
enum DrawTool : int32_t {
  kToolNone = 0,
  kToolText = 1,
  kToolDate = 2,
  kToolCounter = 3,
  kToolPicture = 4,
  kToolExternal = 5,
  kToolBarcode = 6,
  kToolMeasure = 8,  // there is no tool 7: a barcode's caption comes with its barcode
};

// The five cursors: one for each pair of opposite handles and one for moving.
enum class CursorRole { Arrow, SizeNwse, SizeNs, SizeNesw, SizeWe, Move };
CursorRole cursorForZone(int32_t zone);

inline constexpr uint32_t MSG_CANVAS_SELECT = 1130;
inline constexpr uint32_t MSG_CANVAS_SET_WIDTH = 1133;
inline constexpr uint32_t MSG_CANVAS_QUICK_SET = 1134;

// What the canvas needs of its window.
class CanvasHost {
 public:
  virtual ~CanvasHost() = default;
  virtual void invalidate(const Rect& canvasRect) = 0;  // canvas coordinates
  virtual void invalidateAll() = 0;
  virtual void setCursor(CursorRole role) = 0;
  virtual void scrollSizesChanged() {}
  // The tool, the selection, the zoom or the grid changed (menus and toolbar show them).
  virtual void stateChanged() {}
  // A workbook is being read (it can take a moment): the window shows that it is busy.
  virtual void setBusy(bool) {}
};

// Scroll extents as the window sets them: total size in scroll positions, line and page steps.
struct ScrollSizes {
  int32_t totalX = 0, totalY = 0;
  int32_t lineX = 10, lineY = 10;
  int32_t pageX = 0, pageY = 0;
};

class Canvas final : public QuickPanelTarget, public DocListener {
 public:
  struct Services {
    CMarquillDoc& doc;
    Ui& ui;
    PropertyDialogs& dialogs;
    EventLoop& loop;
    const Clock& clock;
  };

  Canvas(Services services, UndoStack& undo, CanvasScale scale = {});
  ~Canvas() override;

  void setHost(CanvasHost* host) { host_ = host; }
  // Window shown: the screen's resolution.
  void setScale(const CanvasScale& s);
  const CanvasScale& scale() const { return scale_; }
  // The clock its dates come from (the print windows print with the same).
  const Clock& clock() const { return clock_; }

  // --- state ---
  int32_t tool() const { return tool_; }
  void setTool(int32_t tool);
  int32_t zoom() const { return zoom_; }
  void zoomIn();
  void zoomOut();
  bool gridShown() const { return grid_; }
  void toggleGrid();
  int32_t selected() const { return selected_; }
  const CText* selectedElement() const;
  bool quickShown() const { return quick_.shown(); }
  QuickPanel& quickPanel() { return quick_; }
  FontTable& fontTable() { return fonts_; }
  CMarquillDoc& doc() { return doc_; }
  const CMarquillDoc& doc() const { return doc_; }
  // The element that was grabbed at the last button-down and has not moved yet: drawn with the
  // grab frame. -1 when none.
  int32_t grabFrame() const { return grabFrame_; }
  // Whether any element is grabbed (a drag is under way).
  bool dragging() const;
  // Whether displayed element i is grabbed: taken by a press, or showing no raster (a picture
  // whose file did not load) since the canvas last let every element go.
  bool grabbed(std::size_t i) const;
  // The zone of displayed element i the pointer was last found on (-1: none): the grabbed
  // element's is the zone it was taken by.
  int32_t zoneOf(std::size_t i) const;

  // --- scrolling ---
  int32_t scrollWidthMm() const { return scrollWidthMm_; }
  int32_t scrollHeightMm() const { return 300; }
  ScrollSizes scrollSizes() const;
  void setScrollPosition(int32_t h, int32_t v) { hscroll_ = h, vscroll_ = v; }
  int32_t hscroll() const { return hscroll_; }
  int32_t vscroll() const { return vscroll_; }
  // Client point -> canvas point: (cx + z x h, cy + z x v).
  int32_t canvasX(int32_t cx) const { return cx + zoom_ * hscroll_; }
  int32_t canvasY(int32_t cy) const { return cy + zoom_ * vscroll_; }
  // The mouse position in label millimetres from the editing area's corner.
  double labelMmX(int32_t cx) const;
  double labelMmY(int32_t cy) const;

  // --- mouse and keys (client coordinates) ---
  void mouseMove(int32_t cx, int32_t cy);
  // `extend` (Shift or Ctrl held): the element under the pointer joins the selection, or leaves
  // it, and nothing is grabbed. A press beside every element begins a rubber band.
  void mouseDown(int32_t cx, int32_t cy, bool extend = false);
  void mouseUp(int32_t cx, int32_t cy);
  void doubleClick(int32_t cx, int32_t cy);
  // Delete key released.
  void deleteKey();
  // Arrow keys: the selection moves by (dx, dy) reference pixels, the pixels it prints with.
  void nudge(int32_t dx, int32_t dy);
  // Ctrl+arrow keys: the selection's right and bottom edges move by (dw, dh) reference pixels,
  // as a drag of its bottom-right handle does (never below one pixel).
  void stretchSelected(int32_t dw, int32_t dh);
  // Places a new element with the current tool at a canvas point (the keyboard's way to place).
  void placeAt(int32_t x, int32_t y);
  // Where the keyboard places the next element when the pointer is not over the canvas: beside
  // the last one (canvas coordinates), not on top of it.
  std::pair<int32_t, int32_t> nextPlacement() const;
  // Opens the dialog of the selected element, as a double-click on it does.
  void editSelected();
  // Tab: select the next (+1) or previous (-1) element, captions skipped.
  void selectNext(int32_t direction);

  // --- several elements ---
  // Every selected element, ascending (the primary `selected()` among them).
  std::vector<int32_t> selection() const;
  bool isSelected(int32_t i) const;
  // "全选": every element.
  void selectAll();
  // The rubber band being drawn (canvas coordinates), if one is.
  std::optional<Rect> band() const;
  // Aligns the selected elements (a barcode and its caption as one) on the selection's left,
  // right, top or bottom edge, or on its horizontal or vertical centre line; locked ones stay.
  enum class Align { Left, Right, Top, Bottom, CentreX, CentreY };
  void align(Align a);
  // Spaces three or more selected elements evenly between the outermost two.
  void distribute(bool horizontally);
  // Draw order: one step up or down, or to the top or bottom, of the selected elements (a barcode
  // keeps its caption just before it).
  enum class Order { Raise, Lower, Top, Bottom };
  void reorder(Order o);
  // Whether the commands that need a selection, or several, can act.
  bool canArrange() const { return selection().size() >= 2; }

  // --- external data on the canvas ---
  // "查看" › "显示表格数据": external-data elements drawn with the cell their next print takes, at
  // their own font; their stored texts (the column letters) stay. Read again when switched on,
  // when the list changes and after an edit.
  void showCellValues(bool on);
  bool cellValuesShown() const { return cellsShown_; }
  // What the canvas draws for element i in place of its own raster, if anything: the value the
  // next start sends where it differs from the document's (a counter or caption the record goes
  // on from, their barcode), and an external-data element's cell or pool code when shown.
  const CText* cellView(std::size_t i) const;

  // --- the next start ---
  // Where the canvas learns what the next start sends (the print windows: the record's
  // continuation, the next row, the next pool code); null: the document's own values. The
  // document is not changed by what it shows: a view, not an edit.
  using NextStartSource = std::function<std::optional<NextStart>(const ElementList&)>;
  void setNextStartSource(NextStartSource source);
  // The source's answer may have changed (a run ended, the record was opened): ask again.
  void nextStartChanged();
  // Element i (display index) as its dialog opens it: with the values the next start prints first
  // (a counter at the value it prints next, not yet shown); null: as it stands.
  const CText* startOf(std::size_t i) const;
  // The next start's first print (reference rectangles, in list order), for the dialogs that show
  // what an element will hold (a caption's external-data part: the pool's next code, the next
  // row's cell); null: only the document's values are known.
  const ElementList* nextPrint() const;
  // The element under the client point, as a tooltip tells it: an external-data element's
  // workbook, sheet, column and next row, or its pool (GBK); "" for other elements.
  std::string tooltipAt(int32_t cx, int32_t cy) const;

  // --- messages ---
  void select(int32_t index);         // MSG_CANVAS_SELECT
  void listChanged();                 // MSG_LIST_CHANGED
  void docLoaded();                   // MSG_DOC_LOADED
  // The document was replaced just now (new, open): what its posted notifications would do,
  // done at once; those still on their way are then dropped.
  void documentReplaced();
  void setEditWidth(int32_t widthMm) override;  // MSG_CANVAS_SET_WIDTH
  void quickSet(QuickProperty property, int32_t value, const std::string& face) override;  // MSG_CANVAS_QUICK_SET
  void printOptionChanged(const char* what) override;
  // The document's notifications, posted to the canvas's loop.
  void post(uint32_t message) override;

  // --- dates ---
  // The label's dates at the clock's time, as the next print makes them: date elements, and the
  // date parts of barcode captions with the barcodes they feed (counter parts and rows stay). Not
  // a change of the document nor a step of undo; only elements whose text changed are drawn
  // again. Done when a document comes, after undo and redo, and on the first timer tick of every
  // minute; put off to the next tick while an element is grabbed or a dialog of the canvas is
  // open. Returns whether a text changed.
  bool renewDates();

  // --- commands of the frame ---
  bool canCutOrCopy() const;
  bool canPaste() const { return !clipboard_.is(ElementKind::None); }
  void cut();
  void copy();
  // The copy is placed with its top-left at the pointer, or 2 mm further off the original with
  // every paste while the pointer is not over the canvas, and becomes the selection.
  void paste();
  // The pointer's last place over the canvas (canvas coordinates), or none when it left.
  void pointerLeft() { pointer_.reset(); }
  void toggleLock();
  int32_t pasteCount() const { return pasteCount_; }
  const CText& clipboard() const { return clipboard_; }
  const CText& clipboardCaption() const { return clipboardCaption_; }

  // First timer after the window was shown: the quick panel opens once. Returns whether it did.
  bool quickTimer();
  // The quick-tools command: open the panel on first use, then show or hide it.
  void toggleQuickPanel();

  // Undo and redo through the canvas, which lays the displayed copies out again.
  bool undo();
  bool redo();
  // Displayed rectangles again from the reference ones at the current zoom.
  void applyZoom();
  // The reference copy of element i after a drag took its displayed copy to where it is now: each
  // edge moves by how far it went on the screen since the grab, converted to the reference zoom.
  // A move changes the reference's position only, a stretch only the edges that were dragged, and
  // a drag back to where it began gives the reference it began with, at every zoom. Sets
  // `changed` when the reference moved.
  void updateReference(std::size_t i);

  // The label area in canvas pixels at the current zoom.
  Rect editArea() const;
  // The part that prints, in reference coordinates (the print list's), and the elements that
  // reach past it, with the status bar's warning about them ("" when there are none; GBK).
  Rect printedArea() const;
  std::vector<OutsideElement> elementsOutside() const;
  // The status bar's warning: elements outside the label area, codes that do not fit whole with
  // their quiet zone, elements laid over codes (GBK; "" for none).
  std::string outsideWarning() const;
  // The print's dot rows at the canvas's scale, and why a code (print coordinates) does not fit
  // whole on them with its quiet zone (GBK; "" when it does).
  DotRowGrid codeRows() const;
  std::string codeFitRefusal(const CText& reference) const;
  // Draws code i again at its stretch, in whole modules: its rectangles become what it prints.
  void snapCode(std::size_t i);

 private:
  void setIdleAll();
  void storeQuick(const CText& e);
  void endTool();
  void notifyState() {
    if (host_) host_->stateChanged();
  }
  void invalidateElement(const CText& e) {
    if (host_) host_->invalidate(grown(e.rect, 4));
  }
  void invalidateAll() {
    if (host_) host_->invalidateAll();
  }
  void checkpoint(const std::string& label, const std::string& mergeKey = {});
  void restored();  // after undo or redo put a state back
  void dateTick();  // the timer's second: a new minute renews the dates

  // The selection's units: each selected element's index, a barcode with its caption before it
  // as one unit (both members, caption first).
  std::vector<std::vector<std::size_t>> selectedUnits() const;
  // Moves the members of a unit by (dx, dy) reference pixels.
  void moveUnit(const std::vector<std::size_t>& unit, int32_t dx, int32_t dy);
  Rect unitRect(const std::vector<std::size_t>& unit) const;  // reference coordinates
  void clearExtra() { extra_.clear(); }
  void endBand(int32_t x, int32_t y);
  void groupMove(int32_t x, int32_t y);
  void pasteGroup();

  // The placement and editing flows.
  void create(int32_t x, int32_t y);
  bool createText(ElementKind kind, int32_t x, int32_t y);
  bool createPicture(int32_t x, int32_t y);
  bool createExternal(int32_t x, int32_t y);
  // A placed external-data element's own dialog: its workbook, sheet and rows (for every
  // external-data element of the label, which reads one workbook), its column and font.
  bool editExternal(std::size_t i);
  // The column letters and first row of the chosen sheet, or nothing after the message that says
  // whether the file or the sheet is wrong.
  struct SheetStart {
    std::vector<std::string> letters, firstRow;
  };
  std::optional<SheetStart> readSheetStart(const ExternalDataChoice& choice);
  bool createBarcode(int32_t x, int32_t y);
  bool createMeasure(int32_t x, int32_t y);
  // Appends a new element to both lists and scales its displayed copy to the zoom; `shift` moves
  // the displayed copy before the reference is taken from it.
  void append(std::unique_ptr<CText> e, int32_t shift = 0);
  void edit(CText* target);
  void removeAt(std::size_t i);
  // After the displayed copy of element i was rendered anew: the reference copy is rebuilt from
  // it at the reference's own corner, its natural size stretched by (fx, fy) (the stretch the
  // operator gave it), and the displayed rectangle follows from the reference.
  void rerendered(std::size_t i, double fx, double fy);
  std::size_t indexOf(const CText* e) const;
  // The selection's index when the keys may move or stretch it: not locked, and no drag going on.
  std::optional<std::size_t> keyboardTarget() const;
  // A document being opened shows at zoom 2: true when one was, and the zoom is set.
  bool takeOpeningZoom();
  // The canvas scrolls 200 mm past the edit width.
  void scrollPast(int32_t editWidthMm);

  CMarquillDoc& doc_;
  Ui& ui_;
  PropertyDialogs& dialogs_;
  EventLoop& loop_;
  const Clock& clock_;
  UndoStack& undo_;
  CanvasHost* host_ = nullptr;
  CanvasScale scale_;
  FontTable fonts_;
  QuickPanel quick_;

  int32_t tool_ = kToolNone;
  int32_t zoom_ = 2;
  bool grid_ = true;
  int32_t selected_ = -1;
  int32_t scrollWidthMm_ = 85;
  int32_t hscroll_ = 0, vscroll_ = 0;
  int32_t grabFrame_ = -1;
  // The press's grab, and every other element's zone under the pointer when it was last looked
  // at (none where it is missing); both are let go with every element.
  std::optional<Grab> grab_;
  std::unordered_map<const CText*, int32_t> zones_;
  // The zone of (x, y) on d, remembered as d's.
  int32_t hitAt(const CText& d, int32_t x, int32_t y);
  int32_t zoneOf(const CText& d) const;
  // d is idle again: no zone, and not grabbed.
  void forget(const CText& d);
  // The grabbed element as the drag found it: its displayed and reference rectangles.
  struct DragStart {
    int32_t index = -1;
    Rect shown, ref;
  } dragFrom_;
  bool grabbedThisPress_ = false;
  bool quickTimerDone_ = false;
  int32_t pasteCount_ = 0;
  std::optional<std::pair<int32_t, int32_t>> pointer_;
  int32_t sheetRowCount_ = 0;
  CText clipboard_;
  CText clipboardCaption_;
  std::vector<CText> clipboardGroup_;  // several copied together, in list order
  Lifetime life_;  // what it posts and the callbacks it hands out do nothing once it is gone
  uint64_t replaced_ = 0;  // counts documentReplaced()
  uint64_t dateTimer_ = 0;
  int64_t datesMinute_ = INT64_MIN;  // the minute the dates were last renewed at
  int32_t dialogsOpen_ = 0;          // placements and edits under way (their dialogs are open)
  std::vector<int32_t> extra_;       // selected besides selected_
  bool extendedThisPress_ = false;   // the press changed the selection (Shift/Ctrl)
  std::optional<std::pair<int32_t, int32_t>> bandFrom_;  // the rubber band's corner
  std::optional<Rect> band_;
  // The selection being dragged together: where the press was, and every member's rectangles.
  struct GroupDrag {
    int32_t x = 0, y = 0;
    bool moved = false;
    int32_t pressed = -1;  // the element the press was on: a click without a move selects it alone
    std::vector<std::pair<std::size_t, Rect>> refs;  // index, reference rectangle at the press
  };
  std::optional<GroupDrag> group_;
  bool cellsShown_ = false;
  std::vector<std::unique_ptr<CText>> cellViews_;  // by index; null where nothing is shown instead
  NextStartSource nextSource_;
  ElementList first_;    // the next start's first print, by index
  ElementList startOf_;  // by index, the next start's values; empty when only the document's are known
  void refreshCellViews();
};

}  // namespace mq
