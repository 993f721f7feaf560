#pragma once
// Converting a label laid out at one resolution to another: every element keeps its place on the
// label and in the heads' band, texts and pictures their printed size, codes their modules in
// whole dots; and the words that tell the user what that changes before it is done.
#include <string>

#include "model/CMarquillDoc.h"

namespace mq {

// What converting `doc` from `from` to `to` pixels per inch changes, for the question before it
// (GBK, lines joined by "\n"): the factor on places and sizes, each text's 字号 from and to, the
// codes' modules kept, the bars' heights.
std::string resolutionChangeText(const CMarquillDoc& doc, double from, double to);

// Converts the document's elements (both lists, drawn again with the document's renderer) and
// records `to` as the scale the label is made at. The display list takes copies of the print
// list: the canvas sets their rectangles for its zoom. Marks the document changed.
void convertResolution(CMarquillDoc& doc, double from, double to);

// Why a label made before its scale was kept is asked about (GBK): it prints at any resolution,
// laid out as at this one.
std::string unknownResolutionQuestion(double now);

}  // namespace mq
