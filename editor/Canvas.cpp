#include "editor/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Gbk.h"
#include "render/Date.h"
#include "render/ZintSymbol.h"
#include "render/Parts.h"
#include "render/Renew.h"
#include "platform/UiText.h"

namespace mq {

CursorRole cursorForZone(int32_t zone) {
  switch (zone) {
    case 0:
    case 4: return CursorRole::SizeNwse;
    case 1:
    case 5: return CursorRole::SizeNs;
    case 2:
    case 6: return CursorRole::SizeNesw;
    case 3:
    case 7: return CursorRole::SizeWe;
    case 8: return CursorRole::Move;
    default: return CursorRole::Arrow;
  }
}

Canvas::Canvas(Services s, UndoStack& undo, CanvasScale scale)
    : doc_(s.doc),
      ui_(s.ui),
      dialogs_(s.dialogs),
      loop_(s.loop),
      clock_(s.clock),
      undo_(undo),
      scale_(scale),
      quick_(s.doc, fonts_, scale.dpiY()) {
  quick_.setTarget(this);
  doc_.setListener(this);
  // Every second: a minute that has begun since the last renewal renews the dates.
  dateTimer_ = loop_.startTimer(std::chrono::seconds(1), [this] { dateTick(); });
}

Canvas::~Canvas() {
  loop_.killTimer(dateTimer_);
  life_.end();
  doc_.setListener(nullptr);
}

void Canvas::setScale(const CanvasScale& s) {
  scale_ = s;
  quick_.setDpiY(s.dpiY());
  applyZoom();
  if (host_) host_->scrollSizesChanged();
}

const CText* Canvas::selectedElement() const {
  if (selected_ < 0 || static_cast<std::size_t>(selected_) >= doc_.displayList.size()) return nullptr;
  return doc_.displayList[static_cast<std::size_t>(selected_)].get();
}

bool Canvas::dragging() const {
  for (std::size_t i = 0; i < doc_.displayList.size(); ++i)
    if (grabbed(i)) return true;
  return false;
}

bool Canvas::grabbed(std::size_t i) const {
  if (i >= doc_.displayList.size()) return false;
  const CText& d = *doc_.displayList[i];
  return (grab_ && grab_->element == &d) || d.showRaster == 0;
}

int32_t Canvas::zoneOf(std::size_t i) const {
  return i < doc_.displayList.size() ? zoneOf(*doc_.displayList[i]) : kNoZone;
}

int32_t Canvas::zoneOf(const CText& d) const {
  if (grab_ && grab_->element == &d) return grab_->zone;
  const auto it = zones_.find(&d);
  return it == zones_.end() ? kNoZone : it->second;
}

int32_t Canvas::hitAt(const CText& d, int32_t x, int32_t y) {
  const int32_t zone = hitZone(d.rect, x, y);
  if (grab_ && grab_->element == &d) grab_->zone = zone;
  else if (zone == kNoZone) zones_.erase(&d);
  else zones_[&d] = zone;
  return zone;
}

void Canvas::forget(const CText& d) {
  zones_.erase(&d);
  if (grab_ && grab_->element == &d) grab_.reset();
}

void Canvas::setTool(int32_t tool) {
  tool_ = tool;
  notifyState();
}

void Canvas::zoomIn() {
  ++zoom_;
  applyZoom();
  notifyState();
}

void Canvas::zoomOut() {
  zoom_ = std::max(1, zoom_ - 1);
  applyZoom();
  notifyState();
}

void Canvas::toggleGrid() {
  grid_ = !grid_;
  invalidateAll();
  notifyState();
}

ScrollSizes Canvas::scrollSizes() const {
  ScrollSizes s;
  s.totalX = static_cast<int32_t>(scale_.kx * scrollWidthMm_);
  s.totalY = static_cast<int32_t>(scale_.ky * scrollHeightMm());
  s.pageX = s.totalX / 10;
  s.pageY = s.totalY / 10;
  return s;
}

double Canvas::labelMmX(int32_t cx) const { return (canvasX(cx) - scale_.ox()) / scale_.kx / zoom_; }
double Canvas::labelMmY(int32_t cy) const { return (canvasY(cy) - scale_.oy()) / scale_.ky / zoom_; }

Rect Canvas::editArea() const {
  const int32_t w = doc_.options.editWidthMm;
  const int32_t heads = doc_.options.heads();
  return {scale_.px(kDeskMarginMm), scale_.py(kDeskMarginMm), scale_.px(double(zoom_) * w + kDeskMarginMm),
          scale_.py(zoom_ * heads * kHeadBandMm + kDeskMarginMm)};
}

Rect Canvas::printedArea() const { return labelArea(doc_.options, LabelGeometry{scale_.kx * 25.4, scale_.ky * 25.4}); }

std::vector<OutsideElement> Canvas::elementsOutside() const { return mq::elementsOutside(doc_.printList, printedArea()); }

std::string Canvas::outsideWarning() const {
  std::string out = labelWarning(doc_.printList, doc_.options, LabelGeometry{scale_.kx * 25.4, scale_.ky * 25.4});
  // A label made at another scale is drawn here as it would print now: elsewhere than it was laid.
  if (const double made = doc_.madeAtPpi(); made > 0 && std::lround(made) != std::lround(scale_.dpiY()))
    out = resolutionRefusal(made, scale_.dpiY()) + (out.empty() ? std::string() : uiGbk("Canvas", "；") + out);
  return out;
}

DotRowGrid Canvas::codeRows() const {
  return dotRowGrid(doc_.options, LabelGeometry{scale_.kx * 25.4, scale_.ky * 25.4});
}

std::string Canvas::codeFitRefusal(const CText& reference) const { return codeFitProblem(reference, codeRows()); }

void Canvas::applyZoom() {
  const std::size_t n = std::min(doc_.displayList.size(), doc_.printList.size());
  for (std::size_t i = 0; i < n; ++i)
    doc_.displayList[i]->rect = displayedFromReference(doc_.printList[i]->rect, zoom_, scale_);
  invalidateAll();
}

void Canvas::updateReference(std::size_t i) {
  CText& d = *doc_.displayList[i];
  CText& r = *doc_.printList[i];
  // Without a grab to go by (a drag begun before the lists changed), the drag starts here.
  if (dragFrom_.index != static_cast<int32_t>(i)) dragFrom_ = {static_cast<int32_t>(i), d.rect, r.rect};
  const Rect& from = dragFrom_.shown;
  const Rect& base = dragFrom_.ref;
  const Rect& now = d.rect;
  // How far an edge went on the screen, in reference pixels.
  auto along = [this](int32_t to, int32_t at) { return static_cast<int32_t>(((int64_t{to} - at) * 2) / zoom_); };
  Rect next = base;
  if (now.width() == from.width() && now.height() == from.height()) {
    // A move: the reference keeps its size, whatever the zoom would make of it.
    const int32_t dx = along(now.left, from.left), dy = along(now.top, from.top);
    next = {base.left + dx, base.top + dy, base.right + dx, base.bottom + dy};
  } else {
    // A stretch: only the edges that were dragged move; the others stay where they were.
    next.left += along(now.left, from.left);
    next.top += along(now.top, from.top);
    next.right += along(now.right, from.right);
    next.bottom += along(now.bottom, from.bottom);
    next.right = std::max(next.right, next.left + 1);
    next.bottom = std::max(next.bottom, next.top + 1);
  }
  if (next == r.rect) return;
  r.rect = next;
  r.scaleX = stretchFactor(r.rect.width(), r.naturalRect.width());
  r.scaleY = stretchFactor(r.rect.height(), r.naturalRect.height());
  doc_.changed = 1;
}

void Canvas::setIdleAll() {
  for (std::size_t i = 0; i < doc_.displayList.size(); ++i) {
    CText& d = *doc_.displayList[i];
    if (grabbed(i)) invalidateElement(d);
    d.showRaster = 1;
  }
  grab_.reset();
  zones_.clear();
  if (grabFrame_ >= 0 && static_cast<std::size_t>(grabFrame_) < doc_.displayList.size())
    invalidateElement(*doc_.displayList[static_cast<std::size_t>(grabFrame_)]);
  grabFrame_ = -1;
  dragFrom_ = {};
}

void Canvas::checkpoint(const std::string& label, const std::string& mergeKey) {
  undo_.checkpoint(label, mergeKey);
}

// --- the drag state machine ---

void Canvas::mouseMove(int32_t cx, int32_t cy) {
  const int32_t x = canvasX(cx), y = canvasY(cy);
  pointer_ = std::pair{x, y};
  if (group_) {
    groupMove(x, y);
    return;
  }
  if (bandFrom_) {
    const Rect before = band_.value_or(Rect{x, y, x, y});
    band_ = Rect{std::min(bandFrom_->first, x), std::min(bandFrom_->second, y), std::max(bandFrom_->first, x) + 1,
                 std::max(bandFrom_->second, y) + 1};
    if (host_) host_->invalidate(grown(united(before, *band_), 2));
    return;
  }
  if (grabFrame_ >= 0 && static_cast<std::size_t>(grabFrame_) < doc_.displayList.size()) {
    invalidateElement(*doc_.displayList[static_cast<std::size_t>(grabFrame_)]);
    grabFrame_ = -1;
  }
  CursorRole cursor = CursorRole::Arrow;
  const int32_t minX = static_cast<int32_t>(scale_.kx), minY = static_cast<int32_t>(scale_.ky);
  for (std::size_t i = 0; i < doc_.displayList.size(); ++i) {
    CText& d = *doc_.displayList[i];
    if (!grabbed(i)) {
      // Handles follow the rectangle, so every element shows its resize cursors where it is now.
      const int32_t zone = hitAt(d, x, y);
      if (zone != -1) cursor = cursorForZone(zone);
      continue;
    }
    cursor = cursorForZone(zoneOf(d));
    if (d.locked) continue;
    const Rect before = d.rect;
    Rect& r = d.rect;
    switch (zoneOf(d)) {
      case 0:
        if (x < r.right && y < r.bottom) r.left = x, r.top = y;
        break;
      case 1:
        if (y < r.bottom) r.top = y;
        break;
      case 2:
        if (r.left < x && y < r.bottom) r.right = x, r.top = y;
        break;
      case 3:
        if (r.left < x) r.right = x;
        break;
      case 4:
        if (r.left < x && r.top < y) r.right = x, r.bottom = y;
        break;
      case 5:
        if (r.top < y) r.bottom = y;
        break;
      case 6:
        if (x < r.right && r.top < y) r.left = x, r.bottom = y;
        break;
      case 7:
        if (x < r.right) r.left = x;
        break;
      case kMoveZone:
        if (grab_ && grab_->element == &d) grab_->moveTo(r, x, y, minX, minY);
        break;
      default: break;
    }
    if (!(d.rect == before)) {
      updateReference(i);
      if (host_) host_->invalidate(grown(united(before, d.rect), 4));
    }
  }
  if (host_) host_->setCursor(cursor);
}

void Canvas::mouseDown(int32_t cx, int32_t cy, bool extend) {
  const int32_t x = canvasX(cx), y = canvasY(cy);
  extendedThisPress_ = false;
  group_.reset();
  bandFrom_.reset();
  band_.reset();
  // The topmost element under the pointer.
  auto hit = [&]() -> int32_t {
    for (std::size_t i = doc_.displayList.size(); i-- > 0;) {
      if (hitAt(*doc_.displayList[i], x, y) != -1) return static_cast<int32_t>(i);
    }
    return -1;
  };
  if (extend && tool_ == kToolNone) {
    // Shift or Ctrl: the element joins the selection or leaves it; nothing is grabbed.
    setIdleAll();
    extendedThisPress_ = true;
    const int32_t i = hit();
    if (i < 0) return;
    if (i == selected_) {
      selected_ = extra_.empty() ? -1 : extra_.back();
      if (!extra_.empty()) extra_.pop_back();
    } else if (auto it = std::find(extra_.begin(), extra_.end(), i); it != extra_.end()) {
      extra_.erase(it);
    } else {
      if (selected_ >= 0) extra_.push_back(selected_);
      selected_ = i;
    }
    quick_.disable();
    invalidateAll();
    notifyState();
    return;
  }
  if (tool_ == kToolNone && !extra_.empty()) {
    // A press on one of several selected elements drags them all.
    const int32_t i = hit();
    if (i >= 0 && isSelected(i)) {
      setIdleAll();
      GroupDrag g{x, y, false, i, {}};
      for (const auto& unit : selectedUnits())
        for (std::size_t m : unit)
          if (!doc_.displayList[m]->locked) g.refs.emplace_back(m, doc_.printList[m]->rect);
      group_ = std::move(g);
      if (host_) host_->setCursor(CursorRole::Move);
      return;
    }
  }
  setIdleAll();
  if (!extra_.empty()) invalidateAll();
  clearExtra();
  if (const CText* s = selectedElement()) invalidateElement(*s);
  selected_ = -1;
  // Elements later in the list are drawn over the earlier ones: the topmost under the pointer
  // is the one taken.
  for (std::size_t i = doc_.displayList.size(); i-- > 0;) {
    CText& d = *doc_.displayList[i];
    const int32_t zone = hitAt(d, x, y);
    if (zone == -1) continue;
    zones_.erase(&d);
    grab_ = Grab::at(&d, d.rect, zone, x, y);
    grabFrame_ = static_cast<int32_t>(i);
    dragFrom_ = {static_cast<int32_t>(i), d.rect, doc_.printList[i]->rect};
    invalidateElement(d);
    if (host_) host_->setCursor(cursorForZone(zone));
    break;
  }
  // Beside every element: a rubber band begins.
  if (grabFrame_ < 0 && tool_ == kToolNone) bandFrom_ = std::pair{x, y};
  quick_.disable();
  notifyState();
}

void Canvas::storeQuick(const CText& e) { quick_.store(e.logFont); }

void Canvas::mouseUp(int32_t cx, int32_t cy) {
  const int32_t x = canvasX(cx), y = canvasY(cy);
  if (tool_ != kToolNone) {
    // A placement ends any drag the button-down began.
    setIdleAll();
    create(x, y);
    return;
  }
  if (extendedThisPress_) {
    extendedThisPress_ = false;
    return;
  }
  if (group_) {
    const bool moved = group_->moved;
    const int32_t pressed = group_->pressed;
    group_.reset();
    if (!moved && pressed >= 0 && static_cast<std::size_t>(pressed) < doc_.displayList.size()) {
      // A click on one of them: it alone is the selection.
      clearExtra();
      selected_ = pressed;
      const CText& e = *doc_.displayList[static_cast<std::size_t>(pressed)];
      storeQuick(e);
      quick_.load();
      if (e.is(ElementKind::Picture) || e.is(ElementKind::Barcode)) quick_.disable();
      invalidateAll();
    }
    notifyState();
    if (moved) checkpoint(uiGbk("Canvas", "移动"));
    return;
  }
  if (bandFrom_) {
    const bool drawn = band_ && band_->width() > 3 && band_->height() > 3;
    if (drawn) {
      endBand(x, y);
      return;
    }
    bandFrom_.reset();
    band_.reset();
  }
  selected_ = -1;
  int32_t grabbed = -1, zone = -1;
  for (std::size_t i = 0; i < doc_.displayList.size(); ++i)
    if (this->grabbed(i)) {
      grabbed = static_cast<int32_t>(i);
      zone = zoneOf(i);
      break;
    }
  if (grabbed >= 0) {
    // The element that was dragged stays the selection, even when it was let go over another.
    selected_ = grabbed;
    storeQuick(*doc_.displayList[static_cast<std::size_t>(grabbed)]);
    quick_.load();
  } else {
    for (std::size_t i = 0; i < doc_.displayList.size(); ++i) {
      if (zoneOf(i) == -1) continue;
      selected_ = static_cast<int32_t>(i);
      storeQuick(*doc_.displayList[i]);
      quick_.load();
    }
  }
  setIdleAll();
  // A code stretched by a handle takes the nearest whole module (and its bars the height dragged).
  if (grabbed >= 0 && zone >= 0 && zone != 8) snapCode(static_cast<std::size_t>(grabbed));
  const CText* s = selectedElement();
  if (!s || s->is(ElementKind::Picture) || s->is(ElementKind::Barcode)) quick_.disable();
  if (s) invalidateElement(*s);
  notifyState();
  checkpoint(zone == 8 ? uiGbk("Canvas", "移动") : uiGbk("Canvas", "调整大小"));
}

void Canvas::snapCode(std::size_t i) {
  if (i >= doc_.printList.size() || i >= doc_.displayList.size()) return;
  CText& r = *doc_.printList[i];
  CText& d = *doc_.displayList[i];
  if (r.kind != kKindBarcode) return;
  const Rect before = d.rect;
  CText drawn(r);
  doc_.renderer().renderBarcode(drawn, r.rect.left, r.rect.top);
  if (!doc_.renderer().barcodeDrawn()) return;
  drawn.applyStoredStretch();
  r.raster = drawn.raster;
  r.naturalRect = drawn.naturalRect;
  r.rect = drawn.rect;
  d.raster = drawn.raster;
  d.scaleX = r.scaleX;
  d.scaleY = r.scaleY;
  d.rect = displayedFromReference(r.rect, zoom_, scale_);
  d.naturalRect = displayedFromReference(r.naturalRect, zoom_, scale_);
  if (host_) host_->invalidate(grown(united(before, d.rect), 4));
}

void Canvas::doubleClick(int32_t cx, int32_t cy) {
  const int32_t x = canvasX(cx), y = canvasY(cy);
  // Every element under the pointer, lower index first; an edit may delete its element, so they
  // are found again by identity.
  std::vector<CText*> under;
  for (auto& d : doc_.displayList)
    if (hitAt(*d, x, y) != -1) under.push_back(d.get());
  for (CText* e : under) edit(e);
  refreshCellViews();
  checkpoint(uiGbk("Canvas", "编辑"));
  notifyState();
}

void Canvas::editSelected() {
  if (CText* e = const_cast<CText*>(selectedElement())) {
    edit(e);
    refreshCellViews();
    checkpoint(uiGbk("Canvas", "编辑"));
    notifyState();
  }
}

void Canvas::placeAt(int32_t x, int32_t y) {
  if (tool_ == kToolNone) return;
  setIdleAll();
  create(x, y);
}

void Canvas::deleteKey() {
  if (selected_ < 0 || static_cast<std::size_t>(selected_) >= doc_.displayList.size()) return;
  doc_.changed = 1;
  // The list changed; the copy buffer outlives a deletion (only a new document empties it).
  loop_.post(life_, [this] {
    quick_.disable();
    quick_.reset();
    selected_ = -1;
    notifyState();
  });
  // Every selected element goes; a barcode takes its caption with it and a caption its barcode,
  // so no barcode is left without the caption that composes its data.
  std::vector<std::size_t> gone;
  for (const auto& unit : selectedUnits()) gone.insert(gone.end(), unit.begin(), unit.end());
  std::sort(gone.begin(), gone.end());
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) removeAt(*it);
  selected_ = -1;
  clearExtra();
  notifyState();
  checkpoint(uiGbk("Canvas", "删除"));
}

void Canvas::removeAt(std::size_t i) {
  if (i >= doc_.displayList.size()) return;
  if (host_) host_->invalidate(grown(doc_.displayList[i]->rect, 4));
  forget(*doc_.displayList[i]);
  doc_.displayList.erase(doc_.displayList.begin() + static_cast<std::ptrdiff_t>(i));
  if (i < doc_.printList.size()) doc_.printList.erase(doc_.printList.begin() + static_cast<std::ptrdiff_t>(i));
  if (selected_ == static_cast<int32_t>(i)) selected_ = -1;
  else if (selected_ > static_cast<int32_t>(i)) --selected_;
  if (i < cellViews_.size()) cellViews_.erase(cellViews_.begin() + static_cast<std::ptrdiff_t>(i));
  if (i < startOf_.size()) startOf_.erase(startOf_.begin() + static_cast<std::ptrdiff_t>(i));
  if (i < first_.size()) first_.erase(first_.begin() + static_cast<std::ptrdiff_t>(i));
  std::erase(extra_, static_cast<int32_t>(i));
  for (int32_t& e : extra_)
    if (e > static_cast<int32_t>(i)) --e;
}

std::optional<std::size_t> Canvas::keyboardTarget() const {
  const CText* d = selectedElement();
  if (!d || d->locked || dragging()) return std::nullopt;
  return static_cast<std::size_t>(selected_);
}

void Canvas::nudge(int32_t dx, int32_t dy) {
  if (!extra_.empty() && !dragging() && !group_) {
    // Several selected: they move together, or not at all where one would reach the corner.
    const auto units = selectedUnits();
    for (const auto& unit : units) {
      if (doc_.displayList[unit.front()]->locked) continue;
      const Rect r = unitRect(unit);
      const Rect shown = displayedFromReference({r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, zoom_, scale_);
      if (shown.left < static_cast<int32_t>(scale_.kx) || shown.top < static_cast<int32_t>(scale_.ky)) return;
    }
    for (const auto& unit : units)
      if (!doc_.displayList[unit.front()]->locked) moveUnit(unit, dx, dy);
    applyZoom();
    checkpoint(uiGbk("Canvas", "移动"), "nudge");
    return;
  }
  const auto i = keyboardTarget();
  if (!i) return;
  CText& d = *doc_.displayList[*i];
  CText& r = *doc_.printList[*i];
  Rect moved{r.rect.left + dx, r.rect.top + dy, r.rect.right + dx, r.rect.bottom + dy};
  const Rect shown = displayedFromReference(moved, zoom_, scale_);
  // The same floor as a drag: nothing goes within 1 mm of the canvas's corner.
  if (shown.left < static_cast<int32_t>(scale_.kx) || shown.top < static_cast<int32_t>(scale_.ky)) return;
  const Rect before = d.rect;
  r.rect = moved;
  d.rect = shown;
  doc_.changed = 1;
  if (host_) host_->invalidate(grown(united(before, shown), 4));
  checkpoint(uiGbk("Canvas", "移动"), "nudge");
}

void Canvas::stretchSelected(int32_t dw, int32_t dh) {
  const auto i = keyboardTarget();
  if (!i) return;
  CText& d = *doc_.displayList[*i];
  CText& r = *doc_.printList[*i];
  if (r.kind == kKindBarcode && r.raster.module > 0) {
    // A code grows and shrinks by whole modules along its modules (a matrix code both ways), and
    // a linear code's bars by the pixels asked for.
    const bool turned = r.turnedSideways();
    const bool linear = !isZintSymbology(r.barcodeSymbology) || r.barcodeSymbology == kSymbologyGs1_128;
    const int32_t base = isZintSymbology(r.barcodeSymbology) ? zintOptionsOf(r).moduleDots : 1;
    const int32_t along = turned ? dh : dw, across = turned ? dw : dh;
    const int32_t step = linear ? (along > 0) - (along < 0) : (dw + dh > 0) - (dw + dh < 0);
    const double module = std::clamp(r.raster.module + step, 1, kMaxModuleDots) / double(base);
    double& alongScale = turned ? r.scaleY : r.scaleX;
    double& acrossScale = turned ? r.scaleX : r.scaleY;
    if (!linear) {
      alongScale = acrossScale = module;
    } else {
      if (step != 0) alongScale = module;
      const int32_t naturalAcross = turned ? r.naturalRect.width() : r.naturalRect.height();
      const int32_t nowAcross = turned ? r.rect.width() : r.rect.height();
      if (across != 0 && naturalAcross > 0)
        acrossScale = std::max(1, nowAcross + across) / double(naturalAcross);
    }
    snapCode(*i);
    doc_.changed = 1;
    checkpoint(uiGbk("Canvas", "调整大小"), "stretch");
    return;
  }
  Rect next = r.rect;
  next.right = std::max(next.left + 1, next.right + dw);
  next.bottom = std::max(next.top + 1, next.bottom + dh);
  if (next == r.rect) return;
  const Rect before = d.rect;
  r.rect = next;
  r.scaleX = stretchFactor(next.width(), r.naturalRect.width());
  r.scaleY = stretchFactor(next.height(), r.naturalRect.height());
  d.rect = displayedFromReference(next, zoom_, scale_);
  doc_.changed = 1;
  if (host_) host_->invalidate(grown(united(before, d.rect), 4));
  checkpoint(uiGbk("Canvas", "调整大小"), "stretch");
}

void Canvas::selectNext(int32_t direction) {
  const int32_t n = static_cast<int32_t>(doc_.displayList.size());
  if (n == 0 || dragging()) return;
  int32_t i = selected_;
  for (int32_t tries = 0; tries < n; ++tries) {
    i = i < 0 ? (direction > 0 ? 0 : n - 1) : ((i + (direction > 0 ? 1 : -1)) % n + n) % n;
    if (doc_.displayList[static_cast<std::size_t>(i)]->hasKnownKind()) break;
  }
  if (const CText* s = selectedElement()) invalidateElement(*s);
  select(i);
  const CText& e = *doc_.displayList[static_cast<std::size_t>(i)];
  storeQuick(e);
  quick_.load();
  if (e.is(ElementKind::Picture) || e.is(ElementKind::Barcode)) quick_.disable();
  notifyState();
}

// --- messages ---

void Canvas::select(int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= doc_.displayList.size()) return;
  if (!extra_.empty()) invalidateAll();
  clearExtra();
  selected_ = index;
  const CText& e = *doc_.displayList[static_cast<std::size_t>(index)];
  invalidateElement(e);
  if (e.is(ElementKind::Picture) || e.is(ElementKind::Barcode)) quick_.disable();
  notifyState();
}

void Canvas::post(uint32_t message) {
  loop_.post(life_, [this, message, generation = replaced_] {
    if (generation != replaced_) return;
    if (message == MSG_LIST_CHANGED) listChanged();
    else if (message == MSG_DOC_LOADED) docLoaded();
  });
}

bool Canvas::takeOpeningZoom() {
  if (!doc_.loading) return false;
  zoom_ = 2;
  doc_.loading = 0;
  return true;
}

// A document's own width sets how far the canvas scrolls, so a wide label can be seen whole.
void Canvas::scrollPast(int32_t editWidthMm) {
  scrollWidthMm_ = editWidthMm + 200;
  if (host_) host_->scrollSizesChanged();
}

void Canvas::listChanged() {
  takeOpeningZoom();
  quick_.disable();
  quick_.reset();
  clipboard_ = CText();
  clipboardCaption_ = CText();
  clipboardGroup_.clear();
  selected_ = -1;
  clearExtra();
  group_.reset();
  bandFrom_.reset();
  band_.reset();
  grabFrame_ = -1;
  grab_.reset();  // the elements it knew are gone
  zones_.clear();
  scrollPast(doc_.options.editWidthMm);
  applyZoom();
  refreshCellViews();
  notifyState();
}

void Canvas::documentReplaced() {
  ++replaced_;
  listChanged();
  docLoaded();
  renewDates();
}

namespace {
int64_t minuteOf(const LocalDateTime& t) { return daysFromCivil(t.year, t.month, t.day) * 1440 + t.hour * 60 + t.minute; }
}  // namespace

void Canvas::dateTick() {
  if (minuteOf(clock_.localNow()) != datesMinute_) renewDates();
}

bool Canvas::renewDates() {
  if (dialogsOpen_ > 0 || dragging()) return false;
  datesMinute_ = minuteOf(clock_.localNow());
  ElementList& refs = doc_.printList;
  if (refs.size() != doc_.displayList.size()) return false;
  const std::vector<std::size_t> renewed = mq::renewDates(refs, doc_.renderer(), clock_, ui_);
  if (renewed.empty()) return false;
  std::vector<const CText*> live;
  for (std::size_t i : renewed) {
    CText& d = *doc_.displayList[i];
    const CText& r = *refs[i];
    invalidateElement(d);
    d.text = r.text;
    d.partText = r.partText;
    d.raster = r.raster;
    d.naturalRect = r.naturalRect;
    d.rect = displayedFromReference(r.rect, zoom_, scale_);
    invalidateElement(d);
    live.push_back(&r);
  }
  undo_.absorb(live);
  // A caption the record goes on from shows its parts of the new minute too.
  if (!cellViews_.empty()) refreshCellViews();
  notifyState();
  return true;
}

void Canvas::docLoaded() {
  if (takeOpeningZoom()) applyZoom();
  scrollPast(doc_.options.editWidthMm);
  quick_.reset();
  notifyState();
}

void Canvas::setEditWidth(int32_t widthMm) {
  doc_.options.editWidthMm = widthMm;
  scrollPast(widthMm);
  invalidateAll();
}

void Canvas::printOptionChanged(const char* what) {
  const std::string key = what;
  const std::string label = key == "speed" ? uiGbk("Canvas", "喷印速度") : key == "delay" ? uiGbk("Canvas", "喷印延迟") : uiGbk("Canvas", "编辑区宽度");
  checkpoint(label, "option-" + key);
}

// --- the frame's commands ---

bool Canvas::canCutOrCopy() const {
  if (!extra_.empty()) return true;
  const CText* s = selectedElement();
  return s && !s->is(ElementKind::Caption);
}

namespace {
CText bufferCopy(const CText& e) {
  CText c(e);
  c.showRaster = 1;
  return c;
}
}  // namespace

void Canvas::copy() {
  if (!canCutOrCopy()) return;
  clipboardGroup_.clear();
  if (!extra_.empty()) {
    // Several: every one of them in list order, a barcode with its caption.
    std::vector<std::size_t> members;
    for (const auto& unit : selectedUnits()) members.insert(members.end(), unit.begin(), unit.end());
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    for (std::size_t m : members) clipboardGroup_.push_back(bufferCopy(*doc_.printList[m]));
    clipboard_ = clipboardGroup_.front();
    clipboardCaption_ = CText();
    pasteCount_ = 0;
    notifyState();
    return;
  }
  const std::size_t i = static_cast<std::size_t>(selected_);
  clipboard_ = bufferCopy(*doc_.printList[i]);
  clipboardCaption_ = CText();
  if (clipboard_.is(ElementKind::Barcode) && i > 0 && doc_.printList[i - 1]->is(ElementKind::Caption))
    clipboardCaption_ = bufferCopy(*doc_.printList[i - 1]);
  pasteCount_ = 0;
  notifyState();
}

void Canvas::cut() {
  if (!canCutOrCopy()) return;
  if (!extra_.empty()) {
    copy();
    std::vector<std::size_t> members;
    for (const auto& unit : selectedUnits()) members.insert(members.end(), unit.begin(), unit.end());
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    for (auto it = members.rbegin(); it != members.rend(); ++it) removeAt(*it);
    selected_ = -1;
    clearExtra();
    quick_.disable();
    notifyState();
    checkpoint(uiGbk("Canvas", "剪切"));
    return;
  }
  copy();
  const std::size_t i = static_cast<std::size_t>(selected_);
  const bool withCaption = clipboardCaption_.is(ElementKind::Caption);
  removeAt(i);
  if (withCaption) removeAt(i - 1);
  selected_ = -1;
  pasteCount_ = 0;
  quick_.disable();
  notifyState();
  checkpoint(uiGbk("Canvas", "剪切"));
}

void Canvas::paste() {
  if (!canPaste()) return;
  if (clipboardGroup_.size() > 1) {
    pasteGroup();
    return;
  }
  const int32_t k = ++pasteCount_;
  const bool withCaption = clipboard_.is(ElementKind::Barcode) && clipboardCaption_.is(ElementKind::Caption);
  // Where the copy goes, in reference coordinates: its top-left (with its caption's) at the
  // pointer, else 2 mm right of and below the original for every paste so far.
  Rect anchor = clipboard_.rect;
  if (withCaption) anchor = united(anchor, clipboardCaption_.rect);
  int32_t dx, dy;
  if (pointer_) {
    const Rect at = referenceFromDisplayed({pointer_->first, pointer_->second, pointer_->first, pointer_->second}, zoom_, scale_);
    dx = at.left - anchor.left;
    dy = at.top - anchor.top;
  } else {
    dx = k * static_cast<int32_t>(std::lround(2 * kReferenceZoom * scale_.kx));
    dy = k * static_cast<int32_t>(std::lround(2 * kReferenceZoom * scale_.ky));
  }
  auto placed = [&](const CText& source) {
    auto e = std::make_unique<CText>(source);
    e->rect = {e->rect.left + dx, e->rect.top + dy, e->rect.right + dx, e->rect.bottom + dy};
    e->showRaster = 1;
    return e;
  };
  // A barcode's caption comes first and moves with it, so the pair stays together.
  if (withCaption) {
    doc_.printList.push_back(placed(clipboardCaption_));
    doc_.displayList.push_back(placed(clipboardCaption_));
  }
  doc_.printList.push_back(placed(clipboard_));
  doc_.displayList.push_back(placed(clipboard_));
  doc_.changed = 1;
  applyZoom();
  refreshCellViews();
  setIdleAll();
  clearExtra();
  selected_ = static_cast<int32_t>(doc_.displayList.size() - 1);
  const CText& copy = *doc_.displayList.back();
  storeQuick(copy);
  quick_.load();
  if (copy.is(ElementKind::Picture) || copy.is(ElementKind::Barcode)) quick_.disable();
  notifyState();
  checkpoint(uiGbk("Canvas", "粘贴"));
}

void Canvas::toggleLock() {
  if (selected_ < 0 || static_cast<std::size_t>(selected_) >= doc_.displayList.size()) return;
  const std::size_t i = static_cast<std::size_t>(selected_);
  doc_.displayList[i]->locked = doc_.displayList[i]->locked ? 0 : 1;
  doc_.printList[i]->locked = doc_.printList[i]->locked ? 0 : 1;
  doc_.changed = 1;
  invalidateElement(*doc_.displayList[i]);
  notifyState();
  checkpoint(uiGbk("Canvas", "锁定"));
}

bool Canvas::quickTimer() {
  if (quickTimerDone_) return false;
  quickTimerDone_ = true;
  quick_.open();
  quick_.setShown(true);
  notifyState();
  return true;
}

void Canvas::toggleQuickPanel() {
  quickTimerDone_ = true;  // the panel is made now; the timer must not open it a second time
  if (quick_.created() && quick_.shown()) {
    quick_.setShown(false);
  } else {
    quick_.open();
    quick_.setShown(true);
  }
  notifyState();
}

bool Canvas::undo() {
  setIdleAll();
  checkpoint(uiGbk("Canvas", "编辑"));  // what is under way becomes a step of its own first
  if (!undo_.undo([this] { applyZoom(); })) return false;
  restored();
  return true;
}

bool Canvas::redo() {
  setIdleAll();
  if (!undo_.redo([this] { applyZoom(); })) return false;
  restored();
  return true;
}

void Canvas::restored() {
  selected_ = -1;
  clearExtra();
  quick_.disable();
  quick_.reset();
  setEditWidth(doc_.options.editWidthMm);
  renewDates();  // a step put back may hold the dates of an earlier minute
  refreshCellViews();
  notifyState();
}

std::size_t Canvas::indexOf(const CText* e) const {
  for (std::size_t i = 0; i < doc_.displayList.size(); ++i)
    if (doc_.displayList[i].get() == e) return i;
  return doc_.displayList.size();
}

}  // namespace mq
