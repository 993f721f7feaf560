#include "tools/cli/Cli.h"

#include <cstdio>

#include "model/CText.h"
#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "app/Application.h"
#include "render/Resolution.h"

namespace mq::cli {

void addDocumentArgument(CLI::App* sub, std::string& file) {
  sub->add_option("FILE", file, "the .hd document")->required();
}

void addDpiOption(CLI::App* sub, double& dpi) {
  // The resolutions the editor offers, so a label composes here as it does there.
  CLI::Validator resolution(
      [](std::string& text) -> std::string {
        std::size_t used = 0;
        int ppi = 0;
        try {
          ppi = std::stoi(text, &used);
        } catch (...) {
          used = 0;
        }
        if (text.empty() || used != text.size()) return "not a number: " + text;
        if (!isResolution(ppi)) return "takes 96, 120 or 144, not " + text;
        return {};
      },
      "", "resolution");
  sub->add_option("--dpi", dpi, "screen pixels per inch of the canvas: 96 (the default), 120 or 144, as in the editor")
      ->type_name("N")
      ->check(resolution);
}

namespace {

// The reason alone, where the engine's message starts with the file's name ("x.hd: 文件意外结束").
std::string reasonOf(const std::string& file, const std::string& error) {
  const std::string named = file + ": ";
  return error.rfind(named, 0) == 0 ? error.substr(named.size()) : error;
}

}  // namespace

Message cannotRead(const std::string& file, const std::string& why) {
  return msg(Msg::CannotRead, file, reasonIn(reasonOf(file, why)));
}

Message cannotWrite(const std::string& file, const std::string& why) {
  return msg(Msg::CannotWrite, file, reasonIn(reasonOf(file, why)));
}

Message notALabel(const std::string& file) { return msg(Msg::NotALabel, file); }

CMarquillDoc& openDocument(Application& application, const std::string& file) {
  std::string error;
  if (!application.initInstance({file}, &error)) {
    // A file that reads, but not as a label (a sheet, a picture given the suffix), is named as such.
    if (readFile(file, CMarquillDoc::kMaxFileBytes)) fail(notALabel(file));
    fail(cannotRead(file, error));
  }
  return application.document();
}

std::FILE* summaryStream(const std::string& output) { return output == "-" ? stderr : stdout; }

void usePlantCalendar(Clock& clock, const ComConfig& config) {
  std::vector<std::string> ignored;
  clock.setCalendar(config.plantCalendar(&ignored));
  for (const auto& k : ignored)
    note(msg(Msg::CliPlantKeyIgnored, config.readPath(), kPlantSection, k));
}

const char* kindName(int32_t kind) {
  switch (static_cast<ElementKind>(kind)) {
    case ElementKind::None: return "none";
    case ElementKind::Text: return "text";
    case ElementKind::Date: return "date";
    case ElementKind::Counter: return "counter";
    case ElementKind::Picture: return "picture";
    case ElementKind::External: return "external";
    case ElementKind::Barcode: return "barcode";
    case ElementKind::Caption: return "caption";
    case ElementKind::Measure: return "measure";
  }
  return "unknown";
}

}  // namespace mq::cli
