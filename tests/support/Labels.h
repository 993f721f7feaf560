#pragma once
// Labels for the print tests, made through the program's own renderer: texts in real fonts, a
// picture written as a BMP, a barcode drawn by the barcode library with its composed caption.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "model/CMarquillDoc.h"
#include "model/CText.h"
#include "platform/Gbk.h"
#include "render/Barvel.h"
#include "render/Counter.h"
#include "render/Parts.h"
#include "render/Picture.h"
#include "render/Renderer.h"
#include "tests/support/BmpWriter.h"

namespace mq::test {

// Canvas pixels of the label area's top-left at 96 dpi (22 mm).
inline constexpr int32_t kAreaOrigin = 83;

inline std::unique_ptr<CText> textElement(Renderer& r, int32_t kind, std::string_view utf8, int32_t x, int32_t y,
                                          int32_t height = -24, const char* face = "Arial") {
  auto e = std::make_unique<CText>();
  e->kind = kind;
  e->text = gbk(utf8);
  e->logFont.height = height;
  e->logFont.weight = 400;
  e->logFont.charSet = kGb2312Charset;
  e->logFont.faceName = gbk(face);
  e->recreateFont();
  r.renderText(*e, x, y);
  return e;
}

inline std::unique_ptr<CText> counterElement(Renderer& r, int32_t value, int32_t min, int32_t max, int32_t x,
                                             int32_t y) {
  auto e = textElement(r, kKindCounter, "", x, y);
  e->counterDigits = 6;
  e->counterValue = value;
  e->counterMin = min;
  e->counterMax = max;
  e->counterStep = 1;
  e->text = counterElementText(*e);
  r.renderText(*e, x, y);
  return e;
}

// An external-data element: column `column` of `sheet` in the workbook at `path`, rows `first` to
// `last` (the element keeps the sheet in counterSuffix, the column in counterValue and the rows in
// counterDigits and counterMax).
inline std::unique_ptr<CText> externalElement(Renderer& r, const std::string& path, const std::string& sheet,
                                              int32_t column, int32_t first, int32_t last, int32_t x, int32_t y) {
  auto e = textElement(r, kKindExternal, "x", x, y);
  e->filePath = path;
  e->counterSuffix = sheet;
  e->counterValue = column;
  e->counterDigits = first;
  e->counterMax = last;
  return e;
}

// Puts `e` on the document as the editor places an element: a copy on the print list, the element
// itself on the display list.
inline void addElement(CMarquillDoc& doc, Renderer& r, std::unique_ptr<CText> e) {
  doc.printList.push_back(CText::clone(*e, r));
  doc.displayList.push_back(std::move(e));
}

// A caption "LOT" + counter part, and its barcode (Code 128) drawn from it.
inline void addBarcode(ElementList& list, Renderer& r, int32_t value, int32_t max, int32_t x, int32_t y) {
  auto caption = textElement(r, kKindCaption, "", x, y + 64, -16);
  caption->partKind = {1, 2, 0};
  caption->partText[0] = "LOT";
  caption->partValue[1] = value;
  caption->partDigits[1] = 6;
  caption->partStep[1] = 1;
  caption->partMin[1] = 1;
  caption->partMax[1] = max;
  caption->text = "LOT" + counterNumberText(value, 6) + " ";
  r.renderText(*caption, x, y + 64);
  auto bar = std::make_unique<CText>();
  bar->kind = kKindBarcode;
  bar->text = barcodeDataFromCaption(*caption);
  bar->barcodeSymbology = 23;
  bar->barcodeHeight = 60;
  bar->filePath = kBarcodeFileName;
  r.renderBarcode(*bar, x, y);
  list.push_back(std::move(caption));
  list.push_back(std::move(bar));
}

// A caption whose only part is a 7-digit counter at `value` (shown once already), feeding an EAN-8
// barcode: from 9999999 the counter reaches eight digits, whose last is no EAN-8 check digit.
inline void addCounterEan8(ElementList& list, Renderer& r, int32_t value, int32_t x, int32_t y) {
  addBarcode(list, r, value, 99999999, x, y);
  CText& caption = *list[list.size() - 2];
  caption.partKind = {0, 2, 0};
  caption.partText[0] = "";
  caption.partDigits[1] = 7;
  caption.partRepeatCount[1] = 1;
  caption.text = counterNumberText(value, 7) + " ";
  CText& bar = *list.back();
  bar.barcodeSymbology = 13;
  bar.text = barcodeDataFromCaption(caption);
  r.renderBarcode(bar, x, y);
}

// A picture of coloured squares written to `path` and loaded as an element.
inline std::unique_ptr<CText> pictureElement(Renderer& r, const std::string& path, int32_t x, int32_t y) {
  std::vector<std::vector<uint32_t>> rows;
  for (int yy = 0; yy < 24; ++yy) {
    std::vector<uint32_t> row;
    for (int xx = 0; xx < 40; ++xx) {
      const uint32_t colours[] = {0xC00000, 0x00A000, 0x808080, 0x7C7C7C, 0xFFFFFF, 0x000000};
      row.push_back(colours[(xx / 8 + yy / 8) % 6]);
    }
    rows.push_back(row);
  }
  BmpLayout b;
  b.width = 40;
  b.height = 24;
  b.pixels = packRows(rows, 24, false);
  std::ofstream(path, std::ios::binary) << assemble(b);
  auto e = std::make_unique<CText>();
  e->kind = kKindPicture;
  e->filePath = path;
  r.renderPicture(*e, x, y);
  return e;
}

}  // namespace mq::test
