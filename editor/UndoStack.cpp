#include "editor/UndoStack.h"

namespace mq {
namespace {

std::shared_ptr<const CText> copyOf(const CText& live) {
  auto c = std::make_shared<CText>(live);
  // A restored element shows its raster, as every snapshot is taken of idle elements.
  c->showRaster = 1;
  return c;
}

bool sameRaster(const ElementRaster& a, const ElementRaster& b) {
  if (a.isColor != b.isColor) return false;
  return a.isColor ? a.color == b.color : a.mono == b.mono;
}

}  // namespace

UndoStack::UndoStack(CMarquillDoc& doc, std::size_t depth) : doc_(doc), depth_(depth < 1 ? 1 : depth) { reset(); }

bool UndoStack::sameElement(const CText& a, const CText& b) {
  return a.counterDown == b.counterDown && a.sameRecord(b) && sameRaster(a.raster, b.raster);
}

UndoStack::State UndoStack::capture() {
  State s;
  s.options = doc_.options;
  s.heads = doc_.heads;
  if (auto it = doc_.extras.find("ppi"); it != doc_.extras.end()) s.madeAt = it->second;
  s.elements.reserve(doc_.printList.size());
  std::map<const CText*, std::shared_ptr<const CText>> seen;
  for (const auto& e : doc_.printList) {
    auto it = copies_.find(e.get());
    std::shared_ptr<const CText> c;
    if (it != copies_.end() && sameElement(*it->second, *e)) c = it->second;
    else c = copyOf(*e);
    seen[e.get()] = c;
    s.elements.push_back(std::move(c));
  }
  copies_ = std::move(seen);  // elements that left the list are forgotten (snapshots keep them)
  return s;
}

bool UndoStack::equal(const State& a, const State& b) const {
  // A scale first written by a save is no change; one converted to another is.
  const bool sameScale = a.madeAt.empty() || b.madeAt.empty() || a.madeAt == b.madeAt;
  if (!(a.options == b.options) || a.heads != b.heads || !sameScale || a.elements.size() != b.elements.size()) return false;
  for (std::size_t i = 0; i < a.elements.size(); ++i)
    if (a.elements[i] != b.elements[i] && !sameElement(*a.elements[i], *b.elements[i])) return false;
  return true;
}

void UndoStack::reset() {
  copies_.clear();
  states_.clear();
  states_.push_back({capture(), {}, {}});
  current_ = 0;
  saved_ = states_.front().state;
  mergeOpen_ = false;
  notify();
}

void UndoStack::markSaved() {
  State now = capture();
  if (!equal(now, states_[current_].state)) checkpoint({});
  saved_ = states_[current_].state;
  mergeOpen_ = false;  // a later change is a step of its own, so undo stops at the saved state
  notify();
}

void UndoStack::absorb(const std::vector<const CText*>& renewed) {
  std::map<const CText*, std::shared_ptr<const CText>> fresh;  // old copy -> the renewed one
  std::vector<std::shared_ptr<const CText>> old;                 // held, so no address is reused
  for (const CText* live : renewed) {
    auto it = copies_.find(live);
    if (it == copies_.end()) continue;
    old.push_back(it->second);
    it->second = copyOf(*live);
    fresh[old.back().get()] = it->second;
  }
  if (fresh.empty()) return;
  auto renew = [&](State& s) {
    for (auto& e : s.elements)
      if (auto f = fresh.find(e.get()); f != fresh.end()) e = f->second;
  };
  for (Step& step : states_) renew(step.state);
  renew(saved_);
}

bool UndoStack::differsFromSaved() { return !equal(capture(), saved_); }

bool UndoStack::checkpoint(const std::string& label, const std::string& mergeKey) {
  State now = capture();
  bool recorded = false;
  if (!equal(now, states_[current_].state)) {
    states_.resize(current_ + 1);  // a new change drops what could be redone
    if (!mergeKey.empty() && mergeOpen_ && current_ > 0 && states_[current_].mergeKey == mergeKey) {
      states_[current_].state = std::move(now);
    } else {
      states_.push_back({std::move(now), label, mergeKey});
      ++current_;
      if (states_.size() > depth_ + 1) {
        states_.erase(states_.begin());
        --current_;
      }
    }
    mergeOpen_ = !mergeKey.empty();
    recorded = true;
  } else if (mergeKey.empty()) {
    mergeOpen_ = false;
  }
  // `changed` follows the document: a drag that ends where it began leaves nothing to save.
  doc_.changed = equal(states_[current_].state, saved_) ? 0 : 1;
  if (recorded) notify();
  return recorded;
}

std::string UndoStack::undoLabel() const { return canUndo() ? states_[current_].label : std::string(); }
std::string UndoStack::redoLabel() const { return canRedo() ? states_[current_ + 1].label : std::string(); }

void UndoStack::restore(const State& s, const Relayout& relayout) {
  doc_.options = s.options;
  doc_.heads = s.heads;
  // A conversion to another scale goes back with the elements it converted; a state from before
  // the scale was written leaves it as it is.
  if (!s.madeAt.empty()) doc_.extras["ppi"] = s.madeAt;
  doc_.printList.clear();
  doc_.displayList.clear();
  copies_.clear();
  for (const auto& c : s.elements) {
    auto live = std::make_unique<CText>(*c);
    copies_[live.get()] = c;
    doc_.displayList.push_back(std::make_unique<CText>(*c));
    doc_.printList.push_back(std::move(live));
  }
  if (relayout) relayout();
  doc_.changed = equal(s, saved_) ? 0 : 1;
  mergeOpen_ = false;
}

bool UndoStack::undo(const Relayout& relayout) {
  if (!canUndo()) return false;
  --current_;
  restore(states_[current_].state, relayout);
  notify();
  return true;
}

bool UndoStack::redo(const Relayout& relayout) {
  if (!canRedo()) return false;
  ++current_;
  restore(states_[current_].state, relayout);
  notify();
  return true;
}

}  // namespace mq
