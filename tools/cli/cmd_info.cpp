// marquill-cli info FILE.hd [--json]: what a document holds.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "model/CMarquillDoc.h"
#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Json.h"
#include "platform/Ui.h"
#include "render/Renderer.h"
#include "tools/cli/Cli.h"

namespace mq::cli {
namespace {

using nlohmann::ordered_json;

std::string u8(std::string_view gbkText) { return gbkToUtf8Lossy(gbkText); }

ordered_json rectJson(const Rect& r) { return ordered_json::array({r.left, r.top, r.right, r.bottom}); }

template <class T>
ordered_json arr(const std::array<T, 3>& a) {
  ordered_json j = ordered_json::array();
  for (const auto& v : a) {
    if constexpr (std::is_same_v<T, int32_t>) j.push_back(v);
    else j.push_back(u8(std::string_view(v)));
  }
  return j;
}

ordered_json elementJson(const CText& e) {
  const LogFont& f = e.logFont;
  ordered_json j;
  j["kind"] = e.kind;
  j["text"] = u8(e.text.str());
  j["scaleX"] = e.scaleX;
  j["scaleY"] = e.scaleY;
  j["rect"] = rectJson(e.rect);
  j["naturalRect"] = rectJson(e.naturalRect);
  j["rotation"] = e.rotation;
  j["mirror"] = e.mirror;
  j["locked"] = e.locked;
  j["logFont"] = {{"height", f.height},         {"width", f.width},
                  {"escapement", f.escapement}, {"orientation", f.orientation},
                  {"weight", f.weight},         {"italic", f.italic},
                  {"underline", f.underline},   {"strikeOut", f.strikeOut},
                  {"charSet", f.charSet},       {"outPrecision", f.outPrecision},
                  {"clipPrecision", f.clipPrecision}, {"quality", f.quality},
                  {"pitchAndFamily", f.pitchAndFamily}, {"faceName", u8(f.faceName)}};
  j["dateFormat"] = e.dateFormat;
  j["yearOffset"] = e.yearOffset;
  j["monthOffset"] = e.monthOffset;
  j["weekOffset"] = e.weekOffset;
  j["dayOffset"] = e.dayOffset;
  j["counterDigits"] = e.counterDigits;
  j["counterValue"] = e.counterValue;
  j["counterSuffix"] = u8(e.counterSuffix);
  j["counterMax"] = e.counterMax;
  j["counterMin"] = e.counterMin;
  j["counterRepeat"] = e.counterRepeat;
  j["counterRepeatCount"] = e.counterRepeatCount;
  j["counterStep"] = e.counterStep;
  j["counterLoop"] = e.counterLoop;
  j["counterDown"] = e.counterDown;
  j["filePath"] = u8(e.filePath);
  j["barcodeHeight"] = e.barcodeHeight;
  j["barcodeSymbology"] = e.barcodeSymbology;
  j["partKind"] = arr(e.partKind);
  j["partText"] = arr(e.partText);
  j["partDigits"] = arr(e.partDigits);
  j["partValue"] = arr(e.partValue);
  j["partSuffix"] = arr(e.partSuffix);
  j["partMax"] = arr(e.partMax);
  j["partMin"] = arr(e.partMin);
  j["partRepeat"] = arr(e.partRepeat);
  j["partRepeatCount"] = arr(e.partRepeatCount);
  j["partStep"] = arr(e.partStep);
  j["partLoop"] = arr(e.partLoop);
  j["partDateFormat"] = arr(e.partDateFormat);
  j["partYearOffset"] = arr(e.partYearOffset);
  j["partMonthOffset"] = arr(e.partMonthOffset);
  j["partDayOffset"] = arr(e.partDayOffset);
  j["partWeekOffset"] = arr(e.partWeekOffset);
  j["frameWidth"] = e.frameWidth;
  j["reserved"] = e.reserved;
  j["partDown"] = arr(e.partDown);
  j["measurePort"] = e.measurePort;
  j["measureUnit"] = u8(e.measureUnit.str());
  j["measureText"] = u8(e.measureText.str());
  return j;
}

ordered_json documentJson(const CMarquillDoc& doc) {
  const PrintOptions& o = doc.options;
  ordered_json j;
  j["accelPercent"] = o.accelPercent;
  j["reverseHeadOrder"] = o.reverseHeadOrder;
  j["autoUpdate"] = o.autoUpdate;
  j["encoder"] = o.encoder;
  j["continuousOn"] = o.continuousOn;
  j["continuousMm"] = o.continuousMm;
  j["idleCleanMm"] = o.idleCleanMm;
  j["spitCount"] = o.spitCount;
  j["delayMm"] = o.delayMm;
  j["headConfig"] = o.headConfig;
  j["headCount"] = o.headCount;
  j["editWidthMm"] = o.editWidthMm;
  j["speed"] = o.speed;
  j["heads"] = ordered_json::array();
  for (const auto& h : doc.heads)
    j["heads"].push_back({{"upsideDown", h.upsideDown}, {"mirror", h.mirror}, {"offsetMm", h.offsetMm}, {"port", h.port}});
  j["elements"] = ordered_json::array();
  for (const auto& e : doc.printList) j["elements"].push_back(elementJson(*e));
  return j;
}

// The plant calendar of the configuration the document was read with.
ordered_json plantCalendarJson(const ComConfig& config) {
  std::vector<std::string> ignored;
  const PlantCalendar c = config.plantCalendar(&ignored);
  ordered_json j;
  j["file"] = config.readPath();
  j["dayStart"] = timeOfDayText(c.dayStartMinute);
  j["shifts"] = ordered_json::array();
  for (const auto& s : c.shifts) j["shifts"].push_back({{"code", u8(s.code)}, {"start", timeOfDayText(s.minute)}});
  j["calendarMonths"] = c.calendarMonths;
  j["ignored"] = ignored;
  return j;
}

void printPlantCalendar(const ComConfig& config) {
  const ordered_json j = plantCalendarJson(config);
  std::string shifts;
  for (const auto& s : j["shifts"])
    shifts += (shifts.empty() ? "" : ", ") + s["code"].get<std::string>() + " " + s["start"].get<std::string>();
  std::printf("plant calendar (%s): day starts %s, shifts %s, month offsets %s\n", j["file"].get<std::string>().c_str(),
              j["dayStart"].get<std::string>().c_str(), shifts.empty() ? "none" : shifts.c_str(),
              j["calendarMonths"].get<bool>() ? "by calendar months" : "30 days a month");
  for (const auto& k : j["ignored"]) std::printf("    not understood, left out: %s\n", k.get<std::string>().c_str());
}

std::string rectText(const Rect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// The text of a GBK string for a terminal: quoted, with CR LF shown as \r\n.
std::string quotedText(std::string_view gbkText) {
  std::string s = u8(gbkText), out = "\"";
  for (char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '"') out += "\\\"";
    else out += c;
  }
  return out + "\"";
}

void printText(const CMarquillDoc& doc) {
  const PrintOptions& o = doc.options;
  std::printf("print options: accelPercent %d, reverseHeadOrder %d, autoUpdate %d, encoder %d, continuousOn %d, "
              "continuousMm %d, idleCleanMm %d, spitCount %d, delayMm %d, headConfig %d, headCount %d, "
              "editWidthMm %d, speed %d\n",
              o.accelPercent, o.reverseHeadOrder, o.autoUpdate, o.encoder, o.continuousOn, o.continuousMm,
              o.idleCleanMm, o.spitCount, o.delayMm, o.headConfig, o.headCount, o.editWidthMm, o.speed);
  for (size_t i = 0; i < doc.heads.size(); ++i) {
    const auto& h = doc.heads[i];
    std::printf("head %zu: upsideDown %d, mirror %d, offsetMm %d, port %d\n", i + 1, h.upsideDown, h.mirror,
                h.offsetMm, h.port);
  }
  std::printf("elements: %zu\n", doc.printList.size());
  for (size_t i = 0; i < doc.printList.size(); ++i) {
    const CText& e = *doc.printList[i];
    const LogFont& f = e.logFont;
    std::printf("[%zu] %s (kind %d) rect %s natural %s scale %g x %g rotation %d mirror %d locked %d\n", i,
                kindName(e.kind), e.kind, rectText(e.rect).c_str(), rectText(e.naturalRect).c_str(), e.scaleX,
                e.scaleY, e.rotation, e.mirror, e.locked);
    std::printf("    text %s\n", quotedText(e.text.str()).c_str());
    if (e.isText())
      std::printf("    font %s height %d width %d weight %d italic %d underline %d strikeOut %d charSet %d\n",
                  quotedText(f.faceName).c_str(), f.height, f.width, f.weight, f.italic, f.underline, f.strikeOut,
                  f.charSet);
    switch (e.elementKind()) {
      case ElementKind::Date:
        std::printf("    dateFormat %d, offsets: year %d month %d week %d day %d\n", e.dateFormat, e.yearOffset,
                    e.monthOffset, e.weekOffset, e.dayOffset);
        break;
      case ElementKind::Counter:
        std::printf("    counter value %d digits %d step %d min %d max %d repeat %d (%d so far) loop %d %s suffix %s\n",
                    e.counterValue, e.counterDigits, e.counterStep, e.counterMin, e.counterMax, e.counterRepeat,
                    e.counterRepeatCount, e.counterLoop, e.counterDown ? "down" : "up", quotedText(e.counterSuffix).c_str());
        break;
      case ElementKind::Picture:
        std::printf("    file %s frameWidth %d\n", quotedText(e.filePath).c_str(), e.frameWidth);
        break;
      case ElementKind::External:
        std::printf("    workbook %s sheet %s column %d, row %d of rows up to %d\n", quotedText(e.filePath).c_str(),
                    quotedText(e.counterSuffix).c_str(), e.counterValue, e.counterDigits, e.counterMax);
        break;
      case ElementKind::Barcode:
        std::printf("    symbology %d height %d file %s frameWidth %d\n", e.barcodeSymbology, e.barcodeHeight,
                    quotedText(e.filePath).c_str(), e.frameWidth);
        break;
      case ElementKind::Caption:
        for (int p = 0; p < 3; ++p)
          std::printf("    part %d: kind %d text %s digits %d value %d step %d min %d max %d dateFormat %d\n", p + 1,
                      e.partKind[p], quotedText(e.partText[p].str()).c_str(), e.partDigits[p], e.partValue[p],
                      e.partStep[p], e.partMin[p], e.partMax[p], e.partDateFormat[p]);
        break;
      case ElementKind::Measure:
        std::printf("    port %d length %d unit %s last value %s\n", e.measurePort, e.frameWidth,
                    quotedText(e.measureUnit.str()).c_str(), quotedText(e.measureText.str()).c_str());
        break;
      default: break;
    }
  }
}

Registrar reg([](CLI::App& app) {
  auto* sub = app.add_subcommand("info", "Print the print options, head settings and elements of a document");
  auto file = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  addDocumentArgument(sub, *file);
  sub->add_flag("--json", *json, "print one JSON object keyed by the record's field names");
  sub->callback([file, json] {
    failuresAsJson(*json);
    StderrUi ui;
    Renderer renderer(ui);
    CMarquillDoc doc(renderer, ComConfig::standard());
    std::string error;
    auto bytes = readFile(*file, CMarquillDoc::kMaxFileBytes, &error);
    if (!bytes) fail(cannotRead(*file, error));
    // A file that does not read as a label (a sheet, a picture given the suffix) is named as such,
    // not by the record it happened to stop in.
    if (!doc.read(*bytes)) fail(notALabel(*file));
    if (*json) {
      ordered_json j = documentJson(doc);
      j["plantCalendar"] = plantCalendarJson(doc.config());
      std::printf("%s\n", jsonText(j, 2).c_str());
    } else {
      printText(doc);
      printPlantCalendar(doc.config());
    }
  });
});

}  // namespace
}  // namespace mq::cli
