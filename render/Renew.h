#pragma once
// Today's dates on a label's elements, as the editor shows them and the next print makes them.
#include <cstddef>
#include <vector>

#include "model/CMarquillDoc.h"

namespace mq {

class Clock;
class Ui;

// Brings the date elements, the date parts of captions and the barcodes those captions give
// their data to up to `clock`'s now, each redrawn where it stands with its stretch; returns the
// indexes of the elements that changed, in order. Counters stay where they are.
std::vector<std::size_t> renewDates(ElementList& list, ElementRenderer& renderer, const Clock& clock, Ui& ui);

}  // namespace mq
