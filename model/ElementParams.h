#pragma once
// The values an element's kinds keep in its record, as typed structs: a counter's state, a date's
// format and offsets, one part of a barcode caption.
#include <cstdint>
#include <string>

namespace mq {

struct CounterState {
  int32_t value = 0, step = 0, min = 0, max = 0, repeat = 0, repeatCount = 0, loop = 0, down = 0;
};

struct DateParams {
  int32_t format = 0;
  int32_t yearOffset = 0, monthOffset = 0, dayOffset = 0, weekOffset = 0;
};

// What one part of a barcode caption gives; the codes are the ones the record stores.
enum class PartKind : int32_t {
  Empty = 0,     // emptied when composed
  Fixed = 1,     // text as typed
  Counter = 2,   // a counter of its own
  Date = 3,      // a date of its own
  External = 4,  // the code an external-data element of the same list prints
};

// One caption part read out of the record's parallel arrays. A counter part keeps its joining
// characters in `suffix`; an external part names its element by file (`suffix`) and column
// (`counter.value`, 0: whichever).
struct CaptionPart {
  PartKind kind = PartKind::Empty;
  std::string text;
  int32_t digits = 0;
  std::string suffix;
  CounterState counter;
  DateParams date;

  const std::string& source() const { return suffix; }
  int32_t column() const { return counter.value; }
};

}  // namespace mq
