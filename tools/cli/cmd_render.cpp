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
  sub->add_option("FILE", *file, "the .hd document")->required();
  sub->add_option("-o,--output", *out, "the PNG file to write")->required();
  sub->add_option("--dpi", *dpi, "screen pixels per inch of the canvas (default 96)")->check(CLI::Range(24.0, 1200.0));
  sub->callback([file, out, dpi] {
    StderrUi ui;
    Application application(ui, ComConfig::standard());
    std::string error;
    if (!application.initInstance({*file}, &error)) fail("cannot read " + error);
    CMarquillDoc& doc = application.document();
    LabelGeometry g{*dpi, *dpi};
    ColorBitmap area = composeEditArea(doc.printList, doc.options, g);
    if (!writePng(*out, area, &error)) fail("cannot write " + *out + ": " + error);
    std::printf("%s: %d x %d pixels, %zu elements\n", out->c_str(), area.width(), area.height(), doc.printList.size());
  });
});

}  // namespace
}  // namespace mq::cli
