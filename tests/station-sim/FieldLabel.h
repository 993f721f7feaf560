#pragma once
// The label the station's tests print: a variable field shown as text and in a barcode's caption.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/CMarquillDoc.h"
#include "render/Picture.h"
#include "render/Renderer.h"
#include "tests/support/Labels.h"

namespace mq::test {

// A label: a fixed text, a serial number, the field "lot" and a Code 128 barcode whose caption shows "L" and the lot.
inline void writeFieldLabel(Renderer& r, CMarquillDoc& doc, int32_t port, const std::string& path, int32_t symbology = 23) {
  doc.newDocument();
  addElement(doc, r, textElement(r, kKindText, "SIM", kAreaOrigin + 4, kAreaOrigin + 4, -30));
  addElement(doc, r, counterElement(r, 1, 1, 999999, kAreaOrigin + 4, kAreaOrigin + 90));
  auto lot = externalElement(r, "field:lot", "", 1, 1, 1, kAreaOrigin + 4, kAreaOrigin + 40);
  addElement(doc, r, std::move(lot));
  auto caption = textElement(r, kKindCaption, "", kAreaOrigin + 200, kAreaOrigin + 70, -16);
  caption->partKind = {1, 4, 0};
  caption->partText[0] = "L";
  caption->partSuffix[1] = "field:lot";
  caption->text = "L ";
  r.renderText(*caption, kAreaOrigin + 200, kAreaOrigin + 70);
  auto bar = std::make_unique<CText>();
  bar->kind = kKindBarcode;
  bar->text = "L";
  bar->barcodeSymbology = symbology;
  bar->barcodeHeight = 40;
  bar->filePath = kBarcodeFileName;
  r.renderBarcode(*bar, kAreaOrigin + 200, kAreaOrigin + 10);
  addElement(doc, r, std::move(caption));
  addElement(doc, r, std::move(bar));
  doc.options.headCount = 1;
  doc.heads[0].port = port;
  ASSERT_TRUE(doc.saveFile(path));
}

}  // namespace mq::test
