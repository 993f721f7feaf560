// marquill-cli dots FILE.hd -o PREFIX [--prints K] [--dpi N] [--json]: the dot images of K
// successive prints, as the machines receive them, before ink is spent. "-o -" writes the one
// print's PNG to standard output. The prints are the ones the next start would send: the label's
// counters and rows where its record in the job store goes on from, and each pool's next free
// codes, none of them taken (--document-values: the document's own values, and no pool codes).
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Gbk.h"
#include "platform/Json.h"
#include "platform/Png.h"
#include "platform/Ui.h"
#include "print/PrintJob.h"
#include "app/Application.h"
#include "store/JobRecorder.h"
#include "store/JobState.h"
#include "store/PeekedCodes.h"
#include "tools/cli/Cli.h"
#include "tools/cli/StoreOptions.h"
#include "tools/common/CommandLine.h"

namespace mq::cli {
namespace {

// Rows 0 .. 128 M - 1 by `columns` columns of the dot buffer: black where a dot prints.
MonoBitmap dotImage(const DotBuffer& dots, const PrintGeometry& p) {
  MonoBitmap image(p.columns, p.rows(), kMonoWhite);
  for (int32_t y = 0; y < p.rows(); ++y)
    for (int32_t x = 0; x < p.columns; ++x)
      if (dots.at(y, x)) image.set(x, y, kMonoBlack);
  return image;
}

Registrar reg([](CLI::App& app) {
  auto* sub = app.add_subcommand("dots", "Prepare successive prints as a job would and write each one's dots as a PNG");
  auto file = std::make_shared<std::string>();
  auto prefix = std::make_shared<std::string>();
  auto prints = std::make_shared<int>(1);
  auto dpi = std::make_shared<double>(96.0);
  auto json = std::make_shared<bool>(false);
  addDocumentArgument(sub, *file);
  sub->add_option("-o,--output", *prefix, "file name prefix: print i goes to PREFIX-i.png; - for one print's PNG on standard output")
      ->required();
  sub->add_option("--prints", *prints, "how many prints (default 1)")->check(CLI::Range(1, 100000));
  addDpiOption(sub, *dpi);
  sub->add_flag("--json", *json, "one JSON line per print: its number, columns and the texts that changed");
  auto store = std::make_shared<StoreOptions>();
  store->add(sub);
  auto own = std::make_shared<bool>(false);
  sub->add_flag("--document-values", *own,
                "the document's own counters and rows, without the job store's record (pool elements left out)");
  sub->callback([file, prefix, prints, dpi, json, store, own] {
    failuresAsJson(*json);
    const bool toOutput = *prefix == "-";
    if (toOutput && *prints > 1) fail(msg(Msg::CliOneToStdout, *prints), tools::kExitUsage);
    if (toOutput && *json) fail(msg(Msg::CliStdoutAndJson), tools::kExitUsage);
    StderrUi ui;
    Application application(ui, ComConfig::standard());
    CMarquillDoc& doc = openDocument(application, *file);
    if (!limitPrintWidth(doc.options, ui)) fail(msg(Msg::CliNothingToPrint));
    PollEventLoop loop;
    SystemClock clock;
    usePlantCalendar(clock, doc.config());
    DotBuffer dots;
    PrintJob job(loop, doc, application.renderer(), dots, clock, ui, LabelGeometry{*dpi, *dpi});
    job.loadElements(doc.printList);
    // What the next start sends: where the store goes on from, and the pools' next codes. A store
    // that is not there (never printed on) or cannot be read leaves the document's own values.
    std::unique_ptr<JobStore> jobStore;
    std::unique_ptr<PeekedCodes> codes;
    if (!*own) {
      std::string why;
      jobStore = JobStore::open(store->chosenUrl(), StoreAccess::Read, &why);
      if (!jobStore) {
        note(msg(Msg::CliNoStoreToRead, reasonIn(why)));
      } else {
        auto label = jobStore->knownLabel(doc.labelId(), labelNames(*file));
        if (label && !label->empty()) {
          auto next = jobStore->nextStart(*label, advancingState(job.elements()));
          if (next && !next->resume.empty() && applyAdvancingState(next->resume, job.elements()))
            tell(msg(Msg::CliRecordGoesOn));
        }
        JobStore* s = jobStore.get();
        codes = std::make_unique<PeekedCodes>([s](const std::string& pool, int count) { return s->nextCodes(pool, count); });
        job.preparer().setCodeSource(codes.get());
      }
    }
    std::string error;
    for (int i = 1; i <= *prints; ++i) {
      std::vector<std::string> before;
      for (const auto& e : job.elements()) before.push_back(e->text.str());
      const PrepareResult r = job.prepareOne();
      if (!r.made()) {
        const std::string why = describeEnd(r, job.elements());
        note(msg(Msg::CliPrintNotMade, i, reasonIn(why)));
        if (r.finishes()) return;  // where a job would end by plan
        fail(msg(Msg::CliStoppedAtPrint, i));
      }
      const PrintGeometry& p = *job.currentPrint();
      const std::string path = toOutput ? "-" : *prefix + "-" + std::to_string(i) + ".png";
      if (!writePng(path, dotImage(dots, p), &error)) fail(cannotWrite(path, error));
      if (*json) {
        nlohmann::ordered_json j;
        j["print"] = i;
        j["columns"] = p.columns;
        j["file"] = path;
        nlohmann::ordered_json changed = nlohmann::ordered_json::array();
        for (std::size_t k = 0; k < job.elements().size(); ++k) {
          const CText& e = *job.elements()[k];
          if (e.text.str() == before[k]) continue;
          nlohmann::ordered_json c;
          c["element"] = k + 1;
          c["kind"] = kindName(e.kind);
          // Without the blanks a text is padded with, as the journal and the record give it.
          std::string text = e.text.str();
          while (!text.empty() && text.back() == ' ') text.pop_back();
          c["text"] = gbkToUtf8Lossy(text);
          if (e.is(ElementKind::External)) c["row"] = e.nextRow() - 1;
          changed.push_back(c);
        }
        j["changed"] = changed;
        std::printf("%s\n", jsonText(j).c_str());
      } else {
        std::fprintf(summaryStream(path), "%s: %d columns x %d rows\n", toOutput ? "standard output" : path.c_str(),
                     p.columns, p.rows());
      }
    }
  });
});

}  // namespace
}  // namespace mq::cli
