// marquill-cli print-file FILE.hd -o OUT.hdx [--dpi N]: one print of the label as a .hdx file.
#include <cstdio>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PrintFile.h"
#include "print/PrintJob.h"
#include "app/Application.h"
#include "tools/cli/Cli.h"

namespace mq::cli {
namespace {

Registrar reg([](CLI::App& app) {
  auto* sub = app.add_subcommand("print-file", "Write one print of a label as a .hdx print file");
  auto file = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto dpi = std::make_shared<double>(96.0);
  addDocumentArgument(sub, *file);
  sub->add_option("-o,--output", *out, "the .hdx file to write")->required();
  addDpiOption(sub, *dpi);
  sub->callback([file, out, dpi] {
    StderrUi ui;
    Application application(ui, ComConfig::standard());
    CMarquillDoc& doc = openDocument(application, *file);
    PollEventLoop loop;
    SystemClock clock;
    usePlantCalendar(clock, doc.config());
    DotBuffer dots;
    PrintJob job(loop, doc, application.renderer(), dots, clock, ui, LabelGeometry{*dpi, *dpi});
    PrintFile printFile(job, doc, ui);
    if (!printFile.begin()) fail(msg(Msg::CliNoPrintFile));
    std::string error;
    const bool ok = printFile.finish(*out, &error);
    for (const auto& line : doc.statusLines) std::fprintf(stderr, "%s\n", gbkToUtf8Lossy(line).c_str());
    if (!ok) fail(cannotWrite(*out, error));
    const auto& p = *job.currentPrint();
    std::fprintf(summaryStream(*out), "%s: %d bytes, %d columns, %d heads\n", out->c_str(), p.bandBytes() * p.heads, p.columns, p.heads);
  });
});

}  // namespace
}  // namespace mq::cli
