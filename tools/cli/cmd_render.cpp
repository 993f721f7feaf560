// marquill-cli render FILE.hd -o OUT.png [--dpi N] [--stored]: the composed label as the editor
// shows it, with today's dates (as the next print makes them), or with the dates the file holds.
#include <cstdio>

#include "platform/Clock.h"
#include "platform/Png.h"
#include "platform/Ui.h"
#include "app/Application.h"
#include "render/Compose.h"
#include "render/Renew.h"
#include "tools/cli/Cli.h"

namespace mq::cli {
namespace {

Registrar reg([](CLI::App& app) {
  auto* sub = app.add_subcommand("render", "Compose a label and write its edit area as a PNG");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto dpi = std::make_shared<double>(96.0);
  auto stored = std::make_shared<bool>(false);
  addDocumentArgument(sub, *file);
  sub->add_option("-o,--output", *out, "the PNG file to write")->required();
  addDpiOption(sub, *dpi);
  sub->add_flag("--stored", *stored,
                "the dates as the file holds them, from when it was saved (default: today's, as the editor shows them)");
  sub->callback([file, out, dpi, stored] {
    StderrUi ui;
    Application application(ui, ComConfig::standard());
    CMarquillDoc& doc = openDocument(application, *file);
    if (!*stored) {
      SystemClock clock;
      usePlantCalendar(clock, doc.config());
      renewDates(doc.printList, doc.renderer(), clock, ui);
    }
    LabelGeometry g{*dpi, *dpi};
    std::string error;
    ColorBitmap area = composeEditArea(doc.printList, doc.options, g);
    if (!writePng(*out, area, &error)) fail(cannotWrite(*out, error));
    std::fprintf(summaryStream(*out), "%s: %d x %d pixels, %zu elements\n", out->c_str(), area.width(), area.height(), doc.printList.size());
  });
});

}  // namespace
}  // namespace mq::cli
