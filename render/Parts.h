#pragma once
// Texts that come from elsewhere: barcode captions composed of three parts, one spreadsheet cell
// per print, and the last value of a measuring instrument.
#include <string>
#include <string_view>
#include <vector>

#include "render/Counter.h"

namespace mq {

class CText;
class Clock;
class Ui;

// Brings each part up to date by its kind (0 emptied, 2 counter, 3 date, others kept as typed)
// and sets text := part 1 + part 2 + part 3 + " ". A counter part advances once per call. The
// result is Exhausted when a counter part could not step any further.
CounterMove composeParts(CText& caption, const Clock& clock);

// Brings the date parts (kind 3) up to date without advancing any counter part. When one of them
// changed, the other parts are settled as composeParts settles them (a part of kind 0 emptied,
// the rest kept) and text := part 1 + part 2 + part 3 + " "; returns whether it did.
bool renewPartDates(CText& caption, const Clock& clock);

// The barcode's data: the caption's text without its trailing blanks.
std::string barcodeDataFromCaption(const CText& caption);

// The text of an external-data element for one row: the cell of its column (counterValue,
// counted from 1), or nothing when the row is shorter, followed by one space.
std::string externalDataText(const CText& e, const std::vector<std::string>& row);
// Sets that text, lays the element out again at its place and applies its stretch.
void applyExternalRow(CText& e, const std::vector<std::string>& row, Ui& ui);

// A new measure element's texts: the value is `length` spaces, the unit is followed by a space;
// text := the value, then the element is laid out at (x, y).
void initMeasureText(CText& e, int32_t length, std::string_view unit, int32_t x, int32_t y, Ui& ui);

}  // namespace mq
