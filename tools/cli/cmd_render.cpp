// marquill-cli render FILE.hd -o OUT.png [--dpi N]: the composed label as the editor shows it.
#include <cstdio>

#include "platform/Png.h"
#include "platform/Ui.h"
#include "render/Application.h"
#include "render/Compose.h"
#include "tools/cli/Cli.h"

namespace mq::cli {
namespace {

Registrar reg([](CLI::App& app) {
  auto* sub = app.add_subcommand("render", "Compose a label and write its edit area as a PNG");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto dpi = std::make_shared<double>(96.0);
  addDocumentArgument(sub, *file);
  sub->add_option("-o,--output", *out, "the PNG file to write")->required();
  addDpiOption(sub, *dpi);
  sub->callback([file, out, dpi] {
    StderrUi ui;
    Application application(ui, ComConfig::standard());
    CMarquillDoc& doc = openDocument(application, *file);
    LabelGeometry g{*dpi, *dpi};
    std::string error;
    ColorBitmap area = composeEditArea(doc.printList, doc.options, g);
    if (!writePng(*out, area, &error)) fail("cannot write " + *out + ": " + error);
    std::fprintf(summaryStream(*out), "%s: %d x %d pixels, %zu elements\n", out->c_str(), area.width(), area.height(), doc.printList.size());
  });
});

}  // namespace
}  // namespace mq::cli
