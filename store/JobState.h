#pragma once
// A label's advancing values as one text: every counter's value and repeat count, every caption's
// counter parts, every spreadsheet element's next row. Each value is named by its kind and its
// place among the elements of that kind ("counter#0", "caption#1/2", "rows#0"), not by its index in
// the element list, so that a text or a picture added, moved or removed leaves the names of the
// others as they were. The store keeps it per label; two labels with the same text continue the
// same way.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/CMarquillDoc.h"
#include "store/JobStore.h"

namespace mq {

// JSON, compact and stable (the same values give the same text).
std::string advancingState(const ElementList& elements);
// Sets the values of `state` on the document's elements (both lists), the ones the label has; a
// name the label does not have is passed over. False, with nothing changed, when the text is not
// a state.
bool applyAdvancingState(const std::string& state, CMarquillDoc& doc);
// The same on one list (a job's copies).
bool applyAdvancingState(const std::string& state, ElementList& elements);

// The texts a print changed, as a JSON array (UTF-8): counters, dates, cells, captions, measures.
std::string changedTexts(const ElementList& elements);

// Where a run starts, value by value, from the document's own values, the store's values for the
// label (after its last print sent) and the document's values when the label's record last
// (re)started (its origin).
struct MergedStart {
  std::string state;                 // where the run starts
  std::vector<std::string> fromDocument;  // names taken from the document that differ from the store's
};
MergedStart mergeStart(const std::string& document, const std::string& origin, const std::string& held, StartFrom how);
// Whether the state names any value at all (counters, caption counters, rows).
bool hasAdvancingValues(const std::string& state);

// A value that would be printed again: a counter's or caption counter's number as it prints
// ("000003"), or a spreadsheet row's number.
struct RepeatedValue {
  bool row = false;
  std::string value;
  bool operator==(const RepeatedValue&) const = default;
};

// The values a label printed, per name, as closed ranges: what a new print must not print again.
class SpentValues {
 public:
  // One earlier run of the label: its start state and its state after its last print sent, read
  // with the counting rules of `elements` (step, repeat, direction). Counters that wrap around
  // are passed over: they print their values again by design.
  void addRun(const ElementList& elements, const std::string& start, const std::string& last);
  // The values the next print from `state` would print that were printed before.
  std::vector<RepeatedValue> nextRepeats(const ElementList& elements, const std::string& state) const;
  // The same for a print just prepared: the values the elements hold now.
  std::vector<RepeatedValue> repeatsNow(const ElementList& elements) const;
  bool empty() const { return spans_.empty(); }

 private:
  struct Span {
    int64_t lo, hi;
    std::string source;  // rows: the workbook, sheet and column they were read from
  };
  std::map<std::string, std::vector<Span>> spans_;
};

}  // namespace mq
