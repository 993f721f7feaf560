// The canvas on screen, offscreen: a full repaint of a 21-element 65 mm label at zoom 2 and 8
// with a selection outlined and an element across the edit width hatched, and one drag step (a
// mouse move and the repaint of what it damaged). Goals: a full repaint at zoom 2 within 4 ms
// and a drag step within 2 ms, so dragging stays smooth on a 240 Hz screen. The output pane:
// 10 000 status lines appended one by one, each drawn, within 1 ms a line. Printed as ratios to
// those budgets, and the drag step against a full repaint per move.
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include "bench/ui/WindowBench.h"
#include "editor/Editor.h"
#include "editor/PropertyDialogs.h"
#include "model/ComConfig.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "app/Application.h"
#include "render/Counter.h"
#include "render/Date.h"
#include "render/Parts.h"
#include "render/Picture.h"
#include "ui/CanvasView.h"
#include "ui/OutputView.h"
#include "ui/QtEventLoop.h"

namespace mq {
namespace {

class NoDialogs : public PropertyDialogs {
 public:
  bool fixedText(CText&, DialogUse) override { return false; }
  bool dateTime(CText&, DialogUse) override { return false; }
  bool counter(CText&, DialogUse) override { return false; }
  bool picture(CText&, DialogUse) override { return false; }
  bool measure(CText&, DialogUse) override { return false; }
  bool barcode(CText&, CText&, DialogUse) override { return false; }
  bool externalData(ExternalDataChoice&, DialogUse) override { return false; }
};

struct Scene {
  SilentUi ui;
  Application app{ui, ComConfig::atPath("/nonexistent/ComConfig.ini")};
  NoDialogs dialogs;
  QtEventLoop loop;
  FixedClock clock{{2026, 12, 24, 10, 0, 0}};
  Editor editor{{app.document(), ui, dialogs, loop, clock}};
  QWidget window;
  CanvasView* view;

  Scene() {
    app.initInstance({});
    CMarquillDoc& doc = app.document();
    Renderer& r = app.renderer();
    // 20 elements over a one-head 65 mm label: texts of two faces, a date, a counter, a
    // turned text, a measure, and a barcode with its caption when the library is there.
    for (int i = 0; i < 18; ++i) {
      auto e = std::make_unique<CText>();
      e->kind = i == 0 ? kKindDate : i == 1 ? kKindCounter : i == 2 ? kKindMeasure : kKindText;
      e->text = gbk(i % 2 ? "批号 B-17 " : "LOT 0001 ");
      e->logFont.height = i % 3 ? -18 : -26;
      e->logFont.charSet = kGb2312Charset;
      e->logFont.faceName = gbk(i % 2 ? "宋体" : "黑体");
      e->rotation = i == 7 ? 900 : 0;
      e->recreateFont();
      const int32_t x = 90 + (i % 4) * 118, y = 86 + (i / 4) * 26;
      r.renderText(*e, x, y);
      if (i % 5 == 0) {
        e->scaleX = 1.5;
        e->applyStoredStretch();
      }
      doc.printList.push_back(CText::clone(*e, r));
      doc.displayList.push_back(std::move(e));
    }
    auto caption = std::make_unique<CText>();
    caption->kind = kKindCaption;
    caption->text = "LOT000041 ";
    caption->logFont.height = -14;
    caption->recreateFont();
    r.renderText(*caption, 480, 180);
    auto barcode = std::make_unique<CText>();
    barcode->kind = kKindBarcode;
    barcode->text = "LOT000041";
    barcode->barcodeSymbology = 23;
    barcode->barcodeHeight = 40;
    barcode->filePath = kBarcodeFileName;
    r.renderBarcode(*barcode, 480, 136);
    for (auto* e : {caption.get(), barcode.get()}) doc.printList.push_back(CText::clone(*e, r));
    doc.displayList.push_back(std::move(caption));
    doc.displayList.push_back(std::move(barcode));
    // One text across the edit width: its part past the label is hatched on every paint.
    auto across = std::make_unique<CText>();
    across->kind = kKindText;
    across->text = gbk("超出 WIDE ");
    across->logFont.height = -26;
    across->logFont.charSet = kGb2312Charset;
    across->logFont.faceName = gbk("黑体");
    across->recreateFont();
    r.renderText(*across, 540, 190);
    doc.printList.push_back(CText::clone(*across, r));
    doc.displayList.push_back(std::move(across));
    editor.undo().reset();

    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new CanvasView(editor.canvas(), &window);
    layout->addWidget(view);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
  }

  void setZoom(int z) {
    while (editor.canvas().zoom() < z) editor.canvas().zoomIn();
    while (editor.canvas().zoom() > z) editor.canvas().zoomOut();
    QApplication::processEvents();
  }
};

Scene* scene = nullptr;
constexpr int kOutputLines = 10000;

void BM_FullRepaint(benchmark::State& state) {
  scene->setZoom(static_cast<int>(state.range(0)));
  scene->editor.canvas().select(4);  // drawn with its outline and handles
  QWidget* vp = scene->view->viewport();
  for (auto _ : state) vp->repaint();
  state.counters["px"] = double(vp->width()) * vp->height();
}
BENCHMARK(BM_FullRepaint)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

// Counts the paints the viewport gets, and the pixels they cover.
struct PaintCounter : QObject {
  long paints = 0;
  double pixels = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) pixels += double(r.width()) * r.height();
    }
    return false;
  }
};

// Grabs the sixth element and moves it one pixel to and fro.
template <bool Full>
void dragStep(benchmark::State& state) {
  scene->setZoom(2);
  Canvas& c = scene->editor.canvas();
  const Rect r = scene->app.document().displayList[5]->rect;
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  c.mouseDown(x, y);
  QWidget* vp = scene->view->viewport();
  PaintCounter counter;
  vp->installEventFilter(&counter);
  int dx = 0;
  for (auto _ : state) {
    dx ^= 1;
    QMouseEvent move(QEvent::MouseMove, QPointF(x + dx, y), vp->mapToGlobal(QPointF(x + dx, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    if (Full) vp->repaint();
    else QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
  c.mouseUp(x + dx, y);
  vp->removeEventFilter(&counter);
  state.counters["paints"] = double(counter.paints) / double(state.iterations());
  state.counters["painted_px"] = counter.pixels / double(state.iterations());
}
void BM_DragStep(benchmark::State& state) { dragStep<false>(state); }
void BM_DragStepFullRepaint(benchmark::State& state) { dragStep<true>(state); }
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStepFullRepaint)->Unit(benchmark::kMicrosecond);

// 10 000 lines, each appended to the document and drawn before the next comes, as a long job
// gives them.
void BM_OutputPaneAppend(benchmark::State& state) {
  CMarquillDoc& doc = scene->app.document();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* pane = new OutputView(doc, &window);
  layout->addWidget(pane);
  window.resize(900, 240);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    doc.statusLines.clear();
    pane->refresh();
    for (int i = 0; i < kOutputLines; ++i) {
      doc.statusLines.push_back(gbk("正在发送第1台机器的喷印数据：") + std::to_string(i));
      pane->refresh();
      // Drawn as the event loop would draw it between two lines of a job.
      QApplication::processEvents();
    }
  }
  doc.statusLines.clear();
  state.counters["lines"] = kOutputLines;
}
BENCHMARK(BM_OutputPaneAppend)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mq

int main(int argc, char** argv) {
  return mq::bench::runOffscreen(argc, argv, mq::scene, [](const mq::bench::Times& t) {
    using mq::bench::ratio;
    ratio(t, "full repaint, zoom 2", "BM_FullRepaint/2", 4e6, "4 ms", 1.0);
    ratio(t, "full repaint, zoom 8", "BM_FullRepaint/8", 4e6, "4 ms", 1.0);
    ratio(t, "drag step", "BM_DragStep", 2e6, "2 ms", 1.0);
    ratio(t, "output pane, 10 000 lines appended (1 ms a line)", "BM_OutputPaneAppend", 1e6 * mq::kOutputLines,
          "10 s", 1.0);
    auto full = t.ns.find("BM_DragStepFullRepaint");
    if (full != t.ns.end()) ratio(t, "drag step against a full repaint per move", "BM_DragStep", full->second, "BM_DragStepFullRepaint", 1.0);
  });
}
