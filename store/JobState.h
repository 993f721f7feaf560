#pragma once
// A label's advancing values as one text: every counter's value and repeat count, every caption's
// counter parts, every spreadsheet element's next row, each with its place and kind. The store
// keeps it per document; two labels with the same text continue the same way.
#include <string>

#include "model/CMarquillDoc.h"

namespace mq {

// JSON, compact and stable (the same values give the same text).
std::string advancingState(const ElementList& elements);
// Sets the values of `state` on the document's elements (both lists). False, with nothing
// changed, when the text does not fit the label (other places or kinds).
bool applyAdvancingState(const std::string& state, CMarquillDoc& doc);
// The same on one list (a job's copies).
bool applyAdvancingState(const std::string& state, ElementList& elements);

// The texts a print changed, as a JSON array (UTF-8): counters, dates, cells, captions, measures.
std::string changedTexts(const ElementList& elements);

}  // namespace mq
