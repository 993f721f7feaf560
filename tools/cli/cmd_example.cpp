// marquill-cli example OUT.hd: writes the example label that ships with the program (--gs1: the
// GS1 DataMatrix label; --pool NAME: a trace code of a code pool as text and as a barcode; --field
// NAME: a variable field's value so).
#include <cstdio>

#include "model/CMarquillDoc.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Counter.h"
#include "render/Date.h"
#include "app/Application.h"
#include "render/Parts.h"
#include "render/Picture.h"
#include "render/Renderer.h"
#include "render/ZintSymbol.h"
#include "tools/cli/Cli.h"

namespace mq::cli {
namespace {

// Canvas pixels at the reference zoom: the label area starts 22 mm in, at 96 dpi that is 83.
constexpr int32_t kOrigin = 83;

std::unique_ptr<CText> textElement(Renderer& r, ElementKind kind, std::string_view utf8, int32_t x, int32_t y,
                                   int32_t height, const char* face, Rotation rotation = Rotation::None, int32_t weight = 400) {
  auto e = std::make_unique<CText>();
  e->setKind(kind);
  e->text = gbk(utf8);
  e->logFont.height = height;
  e->logFont.weight = weight;
  e->logFont.charSet = kGb2312Charset;
  e->logFont.faceName = gbk(face);
  e->setTurn(rotation);
  e->recreateFont();
  r.renderText(*e, x, y);
  return e;
}

// Part 2 of a caption counts from `first`, one up a print, between 1 and 999999, in six digits.
void countingPart(CText& caption, int32_t first) {
  caption.partValue[1] = first;
  caption.partDigits[1] = 6;
  caption.partStep[1] = 1;
  caption.partMin[1] = 1;
  caption.partMax[1] = 999999;
}

// The caption composed as of `made` and laid out again, with the barcode it feeds: the counter's
// value it shows is the one the first print takes.
std::unique_ptr<CText> composeWithBarcode(Renderer& r, CText& caption, const Clock& made, int32_t symbology,
                                          int32_t height) {
  composeParts(caption, made);
  caption.partRepeatCount[1] = 0;
  r.renderText(caption, caption.rect.left, caption.rect.top);
  auto barcode = std::make_unique<CText>();
  barcode->setKind(ElementKind::Barcode);
  barcode->text = barcodeDataFromCaption(caption);
  barcode->barcodeSymbology = symbology;
  barcode->barcodeHeight = height;
  barcode->filePath = kBarcodeFileName;
  // The barcode keeps the parts too, as the editor stores a barcode it makes: its dialog's data
  // comes from them.
  barcode->partKind = caption.partKind;
  barcode->partText = caption.partText;
  barcode->partDigits = caption.partDigits;
  barcode->partValue = caption.partValue;
  barcode->partSuffix = caption.partSuffix;
  barcode->partMax = caption.partMax;
  barcode->partMin = caption.partMin;
  barcode->partRepeat = caption.partRepeat;
  barcode->partRepeatCount = caption.partRepeatCount;
  barcode->partStep = caption.partStep;
  barcode->partLoop = caption.partLoop;
  barcode->partDateFormat = caption.partDateFormat;
  barcode->partYearOffset = caption.partYearOffset;
  barcode->partMonthOffset = caption.partMonthOffset;
  barcode->partDayOffset = caption.partDayOffset;
  barcode->partWeekOffset = caption.partWeekOffset;
  barcode->partDown = caption.partDown;
  return barcode;
}

void buildExample(CMarquillDoc& doc, Renderer& r) {
  std::vector<std::unique_ptr<CText>> elements;
  elements.push_back(textElement(r, ElementKind::Text, "Marquill 喷码标签", kOrigin + 8, kOrigin + 6, -40, "黑体", Rotation::None, 700));
  // The dates as of the day the example was made; they roll when the label prints.
  FixedClock made({2026, 12, 24, 9, 0, 0});
  auto date = textElement(r, ElementKind::Date, "", kOrigin + 8, kOrigin + 54, -28, "宋体");
  date->dateFormat = 2;
  date->text = formatDate({2}, made, date->monthNames) + " ";
  r.renderText(*date, date->rect.left, date->rect.top);
  elements.push_back(std::move(date));
  auto best = textElement(r, ElementKind::Date, "", kOrigin + 200, kOrigin + 54, -28, "宋体");
  best->dateFormat = 2;
  best->monthOffset = 6;
  best->text = formatDate({2, 0, 6}, made, best->monthNames) + " ";
  r.renderText(*best, best->rect.left, best->rect.top);
  elements.push_back(std::move(best));
  auto counter = textElement(r, ElementKind::Counter, "", kOrigin + 8, kOrigin + 88, -28, "Arial");
  counter->counterDigits = 6;
  counter->counterValue = 123;
  counter->counterSuffix = "-A";
  counter->counterMin = 0;
  counter->counterMax = 999999;
  counter->counterStep = 1;
  counter->counterRepeat = 1;
  counter->counterLoop = 1;
  counter->text = counterElementText(*counter);
  r.renderText(*counter, counter->rect.left, counter->rect.top);
  elements.push_back(std::move(counter));
  auto turned = textElement(r, ElementKind::Text, "批号 B-17", kOrigin + 400, kOrigin + 6, -20, "宋体", Rotation::Quarter);
  elements.push_back(std::move(turned));
  auto measure = textElement(r, ElementKind::Measure, "", kOrigin + 200, kOrigin + 88, -28, "Arial");
  measure->measurePort = 2;
  initMeasureText(*measure, 5, gbk("米"), measure->rect.left, measure->rect.top, r.ui());
  elements.push_back(std::move(measure));
  // The second head's band: a Code 128 barcode whose data is its caption, "LOT" and a counter.
  auto caption = textElement(r, ElementKind::Caption, "", kOrigin + 12, kOrigin + 206, -16, "Arial");
  caption->setPartKind(0, PartKind::Fixed);
  caption->setPartKind(1, PartKind::Counter);
  caption->partText[0] = "LOT";
  countingPart(*caption, 41);
  caption->partLoop[1] = 1;
  auto barcode = composeWithBarcode(r, *caption, made, 23, 60);  // Code 128, sets chosen automatically
  r.renderBarcode(*barcode, kOrigin + 12, kOrigin + 142);
  elements.push_back(std::move(caption));
  elements.push_back(std::move(barcode));
  elements.push_back(textElement(r, ElementKind::Text, "保质期 180 天", kOrigin + 260, kOrigin + 150, -24, "黑体"));
  doc.options.headCount = 2;
  doc.options.headConfig = 1;  // "2x128", as the count says
  // Its machines on ports 1 and 3 and its instrument on port 2, so the label prints on the
  // simulated line as it is: marquill-sim --machines 2 --instrument --ports 1,3,2.
  doc.heads[0].port = 1;
  doc.heads[1].port = 3;

  for (auto& e : elements) {
    doc.printList.push_back(CText::clone(*e, r));
    doc.displayList.push_back(std::move(e));
  }
}

// The document holds `elements` on one head, on port 1.
void oneHeadOnPort1(CMarquillDoc& doc, Renderer& r, std::vector<std::unique_ptr<CText>> elements) {
  doc.options.headCount = 1;
  doc.heads[0].port = 1;
  for (auto& e : elements) {
    doc.printList.push_back(CText::clone(*e, r));
    doc.displayList.push_back(std::move(e));
  }
}

// A food line's label on one head: a GS1 DataMatrix of the product's GTIN, a serial per print and
// the expiry six calendar months on, with its caption in the bracketed form beside it.
void buildGs1Example(CMarquillDoc& doc, Renderer& r) {
  std::vector<std::unique_ptr<CText>> elements;
  elements.push_back(textElement(r, ElementKind::Text, "GS1 DataMatrix", kOrigin + 110, kOrigin + 8, -24, "Arial", Rotation::None, 700));
  FixedClock made({2026, 12, 24, 9, 0, 0});
  auto caption = textElement(r, ElementKind::Caption, "", kOrigin + 110, kOrigin + 60, -14, "Arial");
  caption->setPartKind(0, PartKind::Fixed);
  caption->setPartKind(1, PartKind::Counter);
  caption->setPartKind(2, PartKind::Date);
  caption->partText[0] = "(01)09501101530003(21)";
  countingPart(*caption, 1);
  caption->partSuffix[1] = "(17)";
  caption->partDateFormat[2] = kDateFormatYYMMDD;
  caption->partMonthOffset[2] = 6;
  auto barcode = composeWithBarcode(r, *caption, made, kSymbologyGs1DataMatrix, 40);
  setZintOptions(*barcode, {3});
  r.renderBarcode(*barcode, kOrigin + 8, kOrigin + 8);
  elements.push_back(std::move(caption));
  elements.push_back(std::move(barcode));
  oneHeadOnPort1(doc, r, std::move(elements));
}

// One head: what `source` gives each print ("pool:NAME", the pool's next trace code; "field:NAME",
// the value last set for the field), as text and as the Code 128 barcode below it, whose caption
// shows the element.
void buildSourceExample(CMarquillDoc& doc, Renderer& r, const std::string& source, const char* tag) {
  std::vector<std::unique_ptr<CText>> elements;
  auto code = textElement(r, ElementKind::External, std::string(tag) + " ", kOrigin + 260, kOrigin + 8, -24, "Arial");
  code->filePath = source;
  code->column() = 1;  // the code stands in the element's column 1
  elements.push_back(std::move(code));
  FixedClock made({2026, 12, 24, 9, 0, 0});
  auto caption = textElement(r, ElementKind::Caption, "", kOrigin + 8, kOrigin + 80, -16, "Arial");
  caption->setPartKind(0, PartKind::External);
  caption->partSuffix[0] = source;  // the code element
  caption->partValue[0] = 1;
  caption->partText[0] = tag;
  auto barcode = composeWithBarcode(r, *caption, made, 23, 60);
  // Clear of the label's left edge by the quiet zone of ten modules a linear code needs.
  r.renderBarcode(*barcode, kOrigin + 12, kOrigin + 8);
  elements.push_back(std::move(caption));
  elements.push_back(std::move(barcode));
  oneHeadOnPort1(doc, r, std::move(elements));
}

Registrar reg([](CLI::App& app) {
  auto* sub = app.add_subcommand("example", "Write the example label that ships with the program");
  auto out = std::make_shared<std::string>();
  auto gs1 = std::make_shared<bool>(false);
  sub->add_option("OUT", *out, "the .hd file to write")->required();
  sub->add_flag("--gs1", *gs1, "write a one-head label with a GS1 DataMatrix (GTIN, serial, expiry) instead");
  auto pool = std::make_shared<std::string>();
  sub->add_option("--pool", *pool, "write a one-head label that prints the next code of this code pool as text and as a barcode");
  auto field = std::make_shared<std::string>();
  sub->add_option("--field", *field,
                  "write a one-head label that prints the value set for this variable field as text and as a barcode");
  sub->callback([out, gs1, pool, field] {
    StderrUi ui;
    Application app(ui, ComConfig::standard());
    app.initInstance({});
    CMarquillDoc& doc = app.document();
    if (*gs1) {
      buildGs1Example(doc, app.renderer());
    } else if (!pool->empty()) {
      if (!app.renderer().barcodesAvailable()) fail(msg(Msg::CliBarcodeLibraryNeeded));
      buildSourceExample(doc, app.renderer(), "pool:" + *pool, "TRACE");
    } else if (!field->empty()) {
      if (!app.renderer().barcodesAvailable()) fail(msg(Msg::CliBarcodeLibraryNeeded));
      buildSourceExample(doc, app.renderer(), "field:" + *field, "LOT");
    } else {
      if (!app.renderer().barcodesAvailable()) fail(msg(Msg::CliBarcodeLibraryNeeded));
      buildExample(doc, app.renderer());
    }
    std::string error;
    if (!doc.saveFile(*out, &error)) fail(cannotWrite(*out, error));
    std::fprintf(summaryStream(*out), "wrote %s (%zu elements)\n", out->c_str(), doc.printList.size());
  });
});

}  // namespace
}  // namespace mq::cli
