// The canvas with several elements selected: selecting all, with Shift or Ctrl, or with a rubber
// band; moving them together; aligning, distributing and reordering them; pasting several.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "editor/Canvas.h"
#include "platform/Gbk.h"
#include "platform/UiText.h"

namespace mq {

std::vector<int32_t> Canvas::selection() const {
  std::vector<int32_t> all = extra_;
  if (selected_ >= 0) all.push_back(selected_);
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

bool Canvas::isSelected(int32_t i) const {
  return i >= 0 && (i == selected_ || std::find(extra_.begin(), extra_.end(), i) != extra_.end());
}

void Canvas::selectAll() {
  if (doc_.displayList.empty() || dragging()) return;
  setIdleAll();
  clearExtra();
  const auto n = static_cast<int32_t>(doc_.displayList.size());
  for (int32_t i = 0; i + 1 < n; ++i) extra_.push_back(i);
  selected_ = n - 1;
  if (extra_.empty()) {
    const CText& e = *doc_.displayList.back();
    storeQuick(e);
    quick_.load();
    if (e.is(ElementKind::Picture) || e.is(ElementKind::Barcode)) quick_.disable();
  } else {
    quick_.disable();
  }
  invalidateAll();
  notifyState();
}

std::optional<Rect> Canvas::band() const { return band_; }

void Canvas::endBand(int32_t, int32_t) {
  const Rect b = *band_;
  bandFrom_.reset();
  band_.reset();
  clearExtra();
  selected_ = -1;
  // Every element wholly inside the band.
  for (std::size_t i = 0; i < doc_.displayList.size(); ++i) {
    const Rect& r = doc_.displayList[i]->rect;
    if (r.left < b.left || r.top < b.top || r.right > b.right || r.bottom > b.bottom) continue;
    if (selected_ >= 0) extra_.push_back(selected_);
    selected_ = static_cast<int32_t>(i);
  }
  if (const CText* s = selectedElement(); s && extra_.empty()) {
    storeQuick(*s);
    quick_.load();
    if (s->is(ElementKind::Picture) || s->is(ElementKind::Barcode)) quick_.disable();
  } else {
    quick_.disable();
  }
  invalidateAll();
  notifyState();
}

std::vector<std::vector<std::size_t>> Canvas::selectedUnits() const {
  std::vector<std::vector<std::size_t>> units;
  std::vector<bool> taken(doc_.displayList.size(), false);
  const std::size_t n = std::min(doc_.displayList.size(), doc_.printList.size());
  for (int32_t s : selection()) {
    auto i = static_cast<std::size_t>(s);
    if (i >= n) continue;
    const ElementKind kind = doc_.displayList[i]->elementKind();
    std::vector<std::size_t> unit{i};
    if (kind == ElementKind::Barcode && i > 0 && doc_.displayList[i - 1]->is(ElementKind::Caption)) unit = {i - 1, i};
    else if (kind == ElementKind::Caption && i + 1 < n && doc_.displayList[i + 1]->is(ElementKind::Barcode)) unit = {i, i + 1};
    if (taken[unit.front()]) continue;
    for (std::size_t m : unit) taken[m] = true;
    units.push_back(std::move(unit));
  }
  return units;
}

Rect Canvas::unitRect(const std::vector<std::size_t>& unit) const {
  Rect r = doc_.printList[unit.front()]->rect;
  for (std::size_t m : unit) r = united(r, doc_.printList[m]->rect);
  return r;
}

void Canvas::moveUnit(const std::vector<std::size_t>& unit, int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  for (std::size_t m : unit) {
    Rect& r = doc_.printList[m]->rect;
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  }
  doc_.changed = 1;
}

void Canvas::groupMove(int32_t x, int32_t y) {
  GroupDrag& g = *group_;
  auto along = [this](int32_t to, int32_t at) { return static_cast<int32_t>(((int64_t{to} - at) * 2) / zoom_); };
  const int32_t dx = along(x, g.x), dy = along(y, g.y);
  // The same floor as a single drag: nothing goes within 1 mm of the canvas's corner.
  for (const auto& [i, ref] : g.refs) {
    const Rect shown = displayedFromReference({ref.left + dx, ref.top + dy, ref.right + dx, ref.bottom + dy}, zoom_, scale_);
    if (shown.left < static_cast<int32_t>(scale_.kx) || shown.top < static_cast<int32_t>(scale_.ky)) return;
  }
  for (const auto& [i, ref] : g.refs) {
    const Rect next{ref.left + dx, ref.top + dy, ref.right + dx, ref.bottom + dy};
    if (doc_.printList[i]->rect == next) continue;
    doc_.printList[i]->rect = next;
    doc_.displayList[i]->rect = displayedFromReference(next, zoom_, scale_);
    doc_.changed = 1;
    g.moved = true;
  }
  invalidateAll();
  if (host_) host_->setCursor(CursorRole::Move);
}

void Canvas::align(Align a) {
  const auto units = selectedUnits();
  if (units.size() < 2) return;
  Rect all = unitRect(units.front());
  for (const auto& u : units) all = united(all, unitRect(u));
  for (const auto& u : units) {
    if (doc_.displayList[u.front()]->locked || doc_.displayList[u.back()]->locked) continue;
    const Rect r = unitRect(u);
    int32_t dx = 0, dy = 0;
    switch (a) {
      case Align::Left: dx = all.left - r.left; break;
      case Align::Right: dx = all.right - r.right; break;
      case Align::Top: dy = all.top - r.top; break;
      case Align::Bottom: dy = all.bottom - r.bottom; break;
      case Align::CentreX: dx = (all.left + all.right) / 2 - (r.left + r.right) / 2; break;
      case Align::CentreY: dy = (all.top + all.bottom) / 2 - (r.top + r.bottom) / 2; break;
    }
    moveUnit(u, dx, dy);
  }
  applyZoom();
  notifyState();
  checkpoint(uiGbk("Canvas", "对齐"));
}

void Canvas::distribute(bool horizontally) {
  auto units = selectedUnits();
  if (units.size() < 3) return;
  auto start = [&](const std::vector<std::size_t>& u) { return horizontally ? unitRect(u).left : unitRect(u).top; };
  auto length = [&](const std::vector<std::size_t>& u) {
    const Rect r = unitRect(u);
    return horizontally ? r.width() : r.height();
  };
  std::stable_sort(units.begin(), units.end(), [&](const auto& a, const auto& b) { return start(a) < start(b); });
  const int64_t from = start(units.front());
  const int64_t to = start(units.back()) + length(units.back());
  int64_t lengths = 0;
  for (const auto& u : units) lengths += length(u);
  const double gap = double(to - from - lengths) / double(units.size() - 1);
  // The outermost two stay; the others follow one another at equal gaps.
  int64_t used = length(units.front());
  for (std::size_t k = 1; k + 1 < units.size(); ++k) {
    const auto at = static_cast<int32_t>(from + used + std::lround(gap * double(k)));
    const int32_t d = at - start(units[k]);
    if (!doc_.displayList[units[k].front()]->locked) moveUnit(units[k], horizontally ? d : 0, horizontally ? 0 : d);
    used += length(units[k]);
  }
  applyZoom();
  notifyState();
  checkpoint(uiGbk("Canvas", "分布"));
}

void Canvas::reorder(Order o) {
  const auto units = selectedUnits();
  if (units.empty()) return;
  const std::size_t n = std::min(doc_.displayList.size(), doc_.printList.size());
  // The list as units (a barcode with its caption stays one), so that no pair is split.
  std::vector<std::vector<std::size_t>> all;
  for (std::size_t i = 0; i < n; ++i) {
    if (doc_.displayList[i]->is(ElementKind::Caption) && i + 1 < n && doc_.displayList[i + 1]->is(ElementKind::Barcode)) {
      all.push_back({i, i + 1});
      ++i;
    } else {
      all.push_back({i});
    }
  }
  auto chosen = [&](const std::vector<std::size_t>& u) {
    return std::any_of(units.begin(), units.end(), [&](const auto& s) { return s.front() == u.front(); });
  };
  switch (o) {
    case Order::Top: std::stable_partition(all.begin(), all.end(), [&](const auto& u) { return !chosen(u); }); break;
    case Order::Bottom: std::stable_partition(all.begin(), all.end(), chosen); break;
    case Order::Raise:
      for (std::size_t k = all.size(); k-- > 1;)
        if (chosen(all[k - 1]) && !chosen(all[k])) std::swap(all[k - 1], all[k]);
      break;
    case Order::Lower:
      for (std::size_t k = 0; k + 1 < all.size(); ++k)
        if (chosen(all[k + 1]) && !chosen(all[k])) std::swap(all[k], all[k + 1]);
      break;
  }
  std::vector<std::size_t> order;
  for (const auto& u : all) order.insert(order.end(), u.begin(), u.end());
  bool same = true;
  for (std::size_t i = 0; i < order.size(); ++i) same = same && order[i] == i;
  if (same) return;
  // The selection follows its elements to their new places.
  std::vector<int32_t> where(n);
  for (std::size_t i = 0; i < order.size(); ++i) where[order[i]] = static_cast<int32_t>(i);
  ElementList shown, refs;
  for (std::size_t i : order) {
    shown.push_back(std::move(doc_.displayList[i]));
    refs.push_back(std::move(doc_.printList[i]));
  }
  doc_.displayList = std::move(shown);
  doc_.printList = std::move(refs);
  if (selected_ >= 0 && static_cast<std::size_t>(selected_) < n) selected_ = where[static_cast<std::size_t>(selected_)];
  for (int32_t& e : extra_) e = where[static_cast<std::size_t>(e)];
  doc_.changed = 1;
  refreshCellViews();
  invalidateAll();
  notifyState();
  checkpoint(uiGbk("Canvas", "叠放次序"));
}

void Canvas::pasteGroup() {
  const int32_t k = ++pasteCount_;
  Rect anchor = clipboardGroup_.front().rect;
  for (const CText& c : clipboardGroup_) anchor = united(anchor, c.rect);
  int32_t dx, dy;
  if (pointer_) {
    const Rect at = referenceFromDisplayed({pointer_->first, pointer_->second, pointer_->first, pointer_->second}, zoom_, scale_);
    dx = at.left - anchor.left;
    dy = at.top - anchor.top;
  } else {
    dx = k * static_cast<int32_t>(std::lround(2 * kReferenceZoom * scale_.kx));
    dy = k * static_cast<int32_t>(std::lround(2 * kReferenceZoom * scale_.ky));
  }
  setIdleAll();
  clearExtra();
  selected_ = -1;
  for (const CText& source : clipboardGroup_) {
    for (ElementList* list : {&doc_.printList, &doc_.displayList}) {
      auto e = std::make_unique<CText>(source);
      e->rect = {e->rect.left + dx, e->rect.top + dy, e->rect.right + dx, e->rect.bottom + dy};
      e->showRaster = 1;
      list->push_back(std::move(e));
    }
    if (selected_ >= 0) extra_.push_back(selected_);
    selected_ = static_cast<int32_t>(doc_.displayList.size() - 1);
  }
  doc_.changed = 1;
  applyZoom();
  refreshCellViews();
  quick_.disable();
  notifyState();
  checkpoint(uiGbk("Canvas", "粘贴"));
}

}  // namespace mq
