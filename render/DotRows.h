#pragma once
// How the drawing's rows fall on a print's dot rows: the label area's rows are squeezed (or
// stretched) onto 128 dot rows per head, so a symbol whose modules must be whole dots is drawn for
// the rows it will print on.
#include <cstdint>
#include <utility>

namespace mq {

struct DotRowGrid {
  int32_t top = 0;         // the canvas row the label area starts at
  int32_t sourceRows = 0;  // the label area's rows
  int32_t dotRows = 0;     // the print's dot rows: 128 per head
  bool valid() const { return sourceRows > 0 && dotRows > 0; }
  // The label-area rows [first, last) that dot row y takes: when the rows shrink, every row that
  // falls on it, combined so that black wins; otherwise the one row it replicates.
  std::pair<int64_t, int64_t> span(int64_t y) const {
    const int64_t a = y * sourceRows / dotRows;
    if (sourceRows <= dotRows) return {a, a + 1};
    return {a, ((y + 1) * sourceRows + dotRows - 1) / dotRows};
  }
};

}  // namespace mq
