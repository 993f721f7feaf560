// marquill-cli download FILE.hd [font options] [--pause-ms MS]: makes the font library and sends
// it into the machines on the document's head ports, one machine after the other.
#include <cstdio>

#include "Serial/PortMap.h"
#include "fontlib/FontDownload.h"
#include "model/CMarquillDoc.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Renderer.h"
#include "tools/cli/Cli.h"
#include "tools/cli/FontOptions.h"

namespace mq::cli {
namespace {

struct DownloadOptions {
  std::string file;
  FontOptions font;
  int pauseMs = -1;
  int ackTimeoutMs = 5000;
  int retries = 2;
};

void runDownload(const DownloadOptions& o) {
  StderrUi ui;
  Renderer renderer(ui);
  ComConfig config = ComConfig::standard();
  CMarquillDoc doc(renderer, config);
  std::string error;
  if (!doc.openFile(o.file, &error)) fail(cannotRead(o.file, error));

  const PortMap& map = PortMap::process();
  for (const auto& p : map.problems()) note(msg(Msg::CliFailed, reasonIn(p)));
  const int heads = doc.options.heads();
  std::vector<int32_t> ports;
  for (int k = 0; k < heads; ++k) {
    const int32_t n = doc.heads[static_cast<std::size_t>(k)].port;
    ports.push_back(n);
    std::string device = map.device(n).value_or("no device");
    tell(msg(Msg::CliDownloadMachine, k + 1, n, device));
  }

  auto libs = std::make_unique<FontLibraries>();
  generateLibrary(o.font, *libs);

  DownloadSettings settings;
  settings.pause = std::chrono::milliseconds(o.pauseMs);
  settings.ackTimeout = std::chrono::milliseconds(o.ackTimeoutMs);
  settings.retries = o.retries;
  settings.baudRate = config.lineSpeed();

  PollEventLoop loop;
  TaskProgress progress(loop);
  FontDownload download(loop, ui, progress, map);
  // The command line runs no print job of its own.
  if (!download.start(*libs, o.font.type(), ports, true, settings)) throw CLI::RuntimeError("", 1);
  runTask(loop, progress, [&] { download.cancel(); }, Msg::CliStoppingDownload);

  const FontTaskResult& r = progress.result();
  if (r.outcome == FontTaskResult::Outcome::Cancelled) fail(msg(Msg::CliCancelled), 130);
  if (r.outcome != FontTaskResult::Outcome::Done) throw CLI::RuntimeError("", 1);  // the Ui told why
  const LibraryLayout& layout = layoutOf(libraryOf(o.font.type()));
  std::printf("%s library: %d records to %d machine(s), every one acknowledged\n",
              layout.kind == LibraryKind::Chinese ? "Chinese" : "English", layout.usedRecords, heads);
}

Registrar reg([](CLI::App& app) {
  auto o = std::make_shared<DownloadOptions>();
  auto* sub = app.add_subcommand("download", "Make the font library and send it into the machines of a document's heads");
  sub->add_option("FILE", o->file, "the .hd document whose head ports name the machines")->required();
  o->font.add(sub);
  sub->add_option("--pause-ms", o->pauseMs,
                  "pause after each record before its acknowledgement is read (default 1500 Chinese, 1000 English)")
      ->check(CLI::Range(0, 60000));
  sub->add_option("--ack-timeout-ms", o->ackTimeoutMs,
                  "how long an acknowledgement may take after the pause, on top of the record's time on the line "
                  "(default 5000)")
      ->check(CLI::Range(1, 600000));
  sub->add_option("--retries", o->retries, "sends of an unacknowledged record after the first (default 2)")
      ->check(CLI::Range(0, 100));
  sub->footer(
      "Ports map to devices as for print (SerialPorts.ini or MARQUILL_PORTS); the line speed is ComConfig.ini's.\n"
      "Exit status 0 when every machine acknowledged every record, 130 when cancelled with Ctrl-C, 1 otherwise.");
  sub->callback([o] { runDownload(*o); });
});

}  // namespace
}  // namespace mq::cli
