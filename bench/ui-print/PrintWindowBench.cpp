// The print-job window on screen, offscreen, over the example label (two heads, texts, dates, a
// counter, a measured value, a barcode): the preview's repaint, and what the window does for one
// print (the status texts, the preview drawn again from the job's copies, the count, and what they
// make the window repaint), at the window's first size and at a large one. Goal: each within 4 ms,
// so a line printing several products a second never makes the window lag. Printed as ratios
// to that budget.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/ui/WindowBench.h"
#include "editor/PrintEntryPoints.h"
#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PrintJob.h"
#include "app/Application.h"
#include "ui/QtEventLoop.h"
#include "ui/print/JobPreview.h"
#include "ui/print/PrintCommands.h"
#include "ui/print/PrintJobWindow.h"

namespace mq {
namespace {

struct NoOutput : StatusOutput {
  void statusChanged() override {}
  void showMessage(const std::string&) override {}
};

struct Scene {
  SilentUi ui;
  Application app{ui, ComConfig::atPath("/nonexistent/ComConfig.ini")};
  QtEventLoop loop;
  FixedClock clock{{2026, 12, 24, 10, 0, 0}};
  NoOutput output;
  PortMap none;
  std::unique_ptr<PrintCommands> commands;

  Scene() {
    app.initInstance({});
    std::string why;
    auto bytes = readFile(std::string(MARQUILL_SOURCE_DIR) + "/examples/demo.hd", CMarquillDoc::kMaxFileBytes, &why);
    if (!bytes || !app.document().read(*bytes, &why)) std::fprintf(stderr, "example label: %s\n", why.c_str());
    none.setPattern("");
    PrintHooks h;
    h.clock = &clock;
    h.portMap = &none;
    h.messages = &ui;
    commands = std::make_unique<PrintCommands>(PrintContext{app.document(), app.renderer(), loop, ui, output},
                                               app.renderer(), h);
    commands->job().loadElements(app.document().printList);
    window().show();
    QApplication::processEvents();
  }
  PrintJobWindow& window() { return commands->jobWindow(); }
  void size(int which) {
    window().resize(which ? QSize(1900, 1000) : window().sizeHint());
    QApplication::processEvents();
  }
};

Scene* scene = nullptr;

void BM_PreviewRepaint(benchmark::State& state) {
  scene->size(static_cast<int>(state.range(0)));
  JobPreview* p = scene->window().preview();
  for (auto _ : state) p->repaint();
  state.counters["px"] = double(p->width()) * p->height();
}
BENCHMARK(BM_PreviewRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The observer calls of one print, in the order the job makes them, then the window painted where
// they changed it.
void BM_PerPrintUpdate(benchmark::State& state) {
  scene->size(static_cast<int>(state.range(0)));
  PrintJobWindow& w = scene->window();
  const std::string parsing = gbk("开始解析数据"), waiting = gbk("等待电眼感应"), count = gbk("喷印计数：");
  int n = 0;
  for (auto _ : state) {
    w.statusLineChanged(parsing);
    w.statusListChanged();
    w.printPrepared(++n, scene->commands->job().elements());
    w.previewChanged();
    w.statusLineChanged(waiting);
    w.statusListChanged();
    w.countTextChanged(count + std::to_string(n));
    // The preview drawn after the job's handler, then what the changes invalidated painted, as
    // the event loop does it.
    QApplication::sendPostedEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
}
BENCHMARK(BM_PerPrintUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mq

int main(int argc, char** argv) {
  return mq::bench::runOffscreen(argc, argv, mq::scene, [](const mq::bench::Times& t) {
    using mq::bench::ratio;
    ratio(t, "preview repaint, first size", "BM_PreviewRepaint/0", 4e6, "4 ms", 1.0);
    ratio(t, "preview repaint, 1900 x 1000 window", "BM_PreviewRepaint/1", 4e6, "4 ms", 1.0);
    ratio(t, "per-print update, first size", "BM_PerPrintUpdate/0", 4e6, "4 ms", 1.0);
    ratio(t, "per-print update, 1900 x 1000 window", "BM_PerPrintUpdate/1", 4e6, "4 ms", 1.0);
  });
}
