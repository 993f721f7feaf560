#pragma once
// Undo and redo of every change of the document, as snapshots of its state (print options, head
// settings and the reference copies of the elements). Snapshots share the copies of elements that
// did not change, so a step costs one copy of what it changed; the displayed copies are derived
// from the reference ones when a snapshot is put back.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/CMarquillDoc.h"

namespace mq {

class UndoStack {
 public:
  // The state of the document that undo puts back.
  struct State {
    PrintOptions options;
    HeadSettings heads{};
    std::vector<std::shared_ptr<const CText>> elements;  // the print list
    std::string madeAt;  // the scale the label says it is made at ("ppi" of its extras), "" for not yet
  };

  // Rebuilds the displayed list from a restored print list (the canvas knows the zoom).
  using Relayout = std::function<void()>;

  explicit UndoStack(CMarquillDoc& doc, std::size_t depth = 200);

  // The document was replaced (new, open) or saved as a whole: history starts again from it and
  // it is the saved state.
  void reset();
  // The document was saved: its current state is the one on disk.
  void markSaved();

  // After an operation: when the document differs from the last state, that difference becomes
  // one step named `label` (GBK). A `mergeKey` other than empty joins this step to the previous
  // one when that step has the same key and nothing was undone in between (arrow-key moves, typed
  // digits). Then `changed` is set from whether the document differs from the saved state.
  // Returns whether a step was recorded or extended.
  bool checkpoint(const std::string& label, const std::string& mergeKey = {});

  bool canUndo() const { return current_ > 0; }
  bool canRedo() const { return current_ + 1 < states_.size(); }
  // The label of the step undo or redo would take back / do again (GBK; empty when none).
  std::string undoLabel() const;
  std::string redoLabel() const;

  // Put the document back into the state before / after the step; `relayout` rebuilds the
  // displayed copies. False when there is nothing to undo / redo.
  bool undo(const Relayout& relayout);
  bool redo(const Relayout& relayout);

  // These live elements (of the print list) changed by themselves, not by an edit: dates the clock
  // moved on. Every snapshot, the saved state among them, that holds an element as it was now holds
  // it as it is, so no step is recorded, `changed` stays, and undo and redo bring back the renewed
  // element. An element no snapshot has taken yet is left to the next checkpoint.
  void absorb(const std::vector<const CText*>& renewed);

  // Whether the document now differs from the saved state (what `changed` follows).
  bool differsFromSaved();

  std::size_t steps() const { return states_.size() - 1; }
  // Called after every checkpoint that recorded something, undo, redo and reset.
  void setOnChange(std::function<void()> f) { onChange_ = std::move(f); }

  // Whether two elements are the same as far as the document and its look are concerned:
  // record, count direction and raster.
  static bool sameElement(const CText& a, const CText& b);

 private:
  struct Step {
    State state;
    std::string label;     // of the step that led to this state
    std::string mergeKey;
  };

  State capture();
  bool equal(const State& a, const State& b) const;
  void restore(const State& s, const Relayout& relayout);
  void notify() {
    if (onChange_) onChange_();
  }

  CMarquillDoc& doc_;
  std::size_t depth_;
  std::vector<Step> states_;  // states_[current_] is the document as it is now
  std::size_t current_ = 0;
  State saved_;
  bool mergeOpen_ = false;      // the last step may still take merges
  // Live element -> its last copy, so unchanged elements share one copy across snapshots.
  std::map<const CText*, std::shared_ptr<const CText>> copies_;
  std::function<void()> onChange_;
};

}  // namespace mq
