#pragma once
// How the drawing's rows fall on a print's dot rows: the label area's rows are squeezed (or
// stretched) onto 128 dot rows per head, so a symbol whose modules must be whole dots is drawn for
// the rows it will print on.
#include <algorithm>
#include <cstdint>
#include <utility>

namespace mq {

struct DotRowGrid {
  int32_t top = 0;         // the canvas row the label area starts at
  int32_t sourceRows = 0;  // the label area's rows
  int32_t dotRows = 0;     // the print's dot rows: 128 per head
  int32_t left = 0;        // the canvas column the label area starts at
  int32_t columns = 0;     // the label area's columns (the edit width), 0 when not known
  bool valid() const { return sourceRows > 0 && dotRows > 0; }
  // The label-area rows [first, last) that dot row y takes: when the rows shrink, every row that
  // falls on it, combined so that black wins; otherwise the one row it replicates.
  std::pair<int64_t, int64_t> span(int64_t y) const {
    const int64_t a = y * sourceRows / dotRows;
    if (sourceRows <= dotRows) return {a, a + 1};
    return {a, ((y + 1) * sourceRows + dotRows - 1) / dotRows};
  }
  // The first dot row that takes no label-area row above row s: a code whose top is at row s
  // prints from there.
  int64_t firstRowAt(int64_t s) const {
    if (s <= 0) return s == 0 ? 0 : -((-s * dotRows + sourceRows - 1) / sourceRows);
    int64_t d = s * dotRows / sourceRows;
    while (d < dotRows && span(d).first < s) ++d;
    return d;
  }
  // The label-area rows, from row s, that dot rows first .. first + n - 1 take.
  int64_t rowsFor(int64_t s, int64_t first, int64_t n) const {
    if (n <= 0) return 0;
    const int64_t last = first + n - 1;
    if (first < 0 || last >= dotRows) return n;  // off the band: one row a dot row
    return std::max<int64_t>(span(last).second - s, 1);
  }
};

}  // namespace mq
