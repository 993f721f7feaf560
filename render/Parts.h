#pragma once
// Texts that come from elsewhere: barcode captions composed of three parts, one spreadsheet cell
// per print, and the last value of a measuring instrument.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/CMarquillDoc.h"
#include "render/Counter.h"

namespace mq {

class CText;
class Clock;
class Ui;

// Brings each part up to date by its kind (emptied, counter, date; others kept as typed)
// and sets text := the data + " ", the data being part 1 + part 2 + part 3 as the barcode of
// `symbology` carries it (symbolData; -1: as composed). A caption with text but no part keeps its
// text as the one fixed part it stands for. For a GS1 symbology, a caption with a counter part
// that makes (00) 17 digits or (01) 13 digits long gets the GS1 check digit that completes it. A
// counter part advances once per call. The result is
// Exhausted when a counter part could not step any further.
CounterMove composeParts(CText& caption, const Clock& clock, int32_t symbology = -1);

// Brings the date parts up to date without advancing any counter part. When one of them
// changed, the other parts are settled as composeParts settles them (an empty part emptied,
// the rest kept) and the text set as composeParts sets it; returns whether it did.
bool renewPartDates(CText& caption, const Clock& clock, int32_t symbology = -1);

// A caption part of kind 4 (PartKind::External) shows an external-data element of the same list (a spreadsheet column or
// a code pool), so the code that element prints goes into the barcode too. The part names the
// element by what it reads, which moving or deleting other elements leaves alone: partSuffix is
// the element's file ("pool:NAME" for a code pool, else the workbook), partValue its column (0:
// whichever). Composing keeps such a part as it was filled.
inline constexpr int32_t kPartExternal = static_cast<int32_t>(PartKind::External);  // as the record holds it

// The place (from 0) of the first external-data element a part of kind 4 names, or -1 for none.
int64_t externalPartSource(const CText& caption, std::size_t part, const ElementList& list);
// Fills every part of kind 4 with its element's text, without the blank after it. False when one
// of them names no external-data element (that part is then emptied).
bool fillExternalParts(CText& caption, const ElementList& list);

// The barcode's data: the caption's text without the one blank composing puts after it (blanks of
// the data itself stay).
std::string barcodeDataFromCaption(const CText& caption);

// What a symbol of the barcode library's `symbology` carries for `data`, as scanners report it and
// a caption must show it: EAN-13, EAN-8 and UPC-A with their check digit (and leading zeros up to
// their length), UPC-E as its eight digits (number system, six digits, check digit), Interleaved 2
// of 5 and Code 128C with the leading zero an odd count of digits gets; blanks round digits-only
// data trimmed. Data the symbology cannot take, and other symbologies, come back as they are.
std::string symbolData(int32_t symbology, std::string_view data);

// The text of an external-data element for one row: the cell of its column (column(),
// counted from 1), or nothing when the row is shorter, followed by one space.
std::string externalDataText(const CText& e, const std::vector<std::string>& row);
// Sets that text, lays the element out again at its place and applies its stretch.
void applyExternalRow(CText& e, const std::vector<std::string>& row, Ui& ui);

// A new measure element's texts: the value is `length` spaces, the unit is followed by a space;
// text := the value, then the element is laid out at (x, y).
void initMeasureText(CText& e, int32_t length, std::string_view unit, int32_t x, int32_t y, Ui& ui);

}  // namespace mq
