// Composing a label and counting between prints: the work done once per print.
#include <benchmark/benchmark.h>

#include "model/CText.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Compose.h"
#include "render/Counter.h"
#include "render/Date.h"
#include "render/Text.h"

namespace mq {
namespace {

std::unique_ptr<CText> element(int32_t kind, std::string_view utf8, int32_t x, int32_t y, Ui& ui) {
  auto e = std::make_unique<CText>();
  e->kind = kind;
  e->text = gbk(utf8);
  e->logFont.height = -18;
  e->logFont.charSet = kGb2312Charset;
  e->logFont.faceName = gbk("宋体");
  e->recreateFont();
  renderText(*e, x, y, ui);
  return e;
}

// 20 elements over a one-head label at 96 dpi: texts, a date, a counter, some stretched.
ElementList twentyElements(Ui& ui) {
  ElementList l;
  FixedClock clock({2026, 12, 24, 10, 0, 0});
  for (int i = 0; i < 20; ++i) {
    const int32_t x = 83 + (i % 4) * 110, y = 83 + (i / 4) * 24;
    auto e = element(i == 0 ? kKindDate : i == 1 ? kKindCounter : kKindText, i % 2 ? "批号 B-17" : "LOT 0001", x, y, ui);
    if (i % 5 == 0) {
      e->scaleX = 1.5;
      e->applyStoredStretch();
    }
    if (i == 0) refreshDate(*e, clock, ui);
    l.push_back(std::move(e));
  }
  return l;
}

void BM_ComposeLabel20Elements(benchmark::State& state) {
  SilentUi ui;
  ElementList l = twentyElements(ui);
  PrintOptions o;
  LabelGeometry g;
  int64_t pixels = 0;
  for (const auto& e : l) pixels += int64_t{e->rect.width()} * e->rect.height();
  for (auto _ : state) {
    ColorBitmap area = composeEditArea(l, o, g);
    benchmark::DoNotOptimize(area.pixels().data());
  }
  state.counters["drawn_px"] = static_cast<double>(pixels);
}
BENCHMARK(BM_ComposeLabel20Elements);

// Only the drawing: a surface filled white once, then the elements ANDed on (the part that grows
// with the pixels drawn).
void BM_DrawLabelOnly(benchmark::State& state) {
  SilentUi ui;
  ElementList l = twentyElements(ui);
  ColorBitmap canvas(83 + 491, 83 + 133, kColorWhite);
  for (auto _ : state) {
    drawLabel(canvas, l);
    benchmark::DoNotOptimize(canvas.pixels().data());
  }
}
BENCHMARK(BM_DrawLabelOnly);

void BM_AdvanceCounterRedraw(benchmark::State& state) {
  SilentUi ui;
  auto e = element(kKindCounter, "000001-A ", 83, 83, ui);
  e->counterValue = 1;
  e->counterDigits = 6;
  e->counterStep = 1;
  e->counterMax = 999999;
  e->counterMin = 1;
  e->counterLoop = 1;
  e->counterSuffix = "-A";
  for (auto _ : state) {
    advanceCounter(*e, ui);
    benchmark::DoNotOptimize(e->raster.mono.pixels().data());
  }
}
BENCHMARK(BM_AdvanceCounterRedraw);

void BM_RenderTextOfTheSameCounter(benchmark::State& state) {
  SilentUi ui;
  auto e = element(kKindCounter, "000001-A ", 83, 83, ui);
  for (auto _ : state) {
    renderText(*e, 83, 83, ui);
    benchmark::DoNotOptimize(e->raster.mono.pixels().data());
  }
}
BENCHMARK(BM_RenderTextOfTheSameCounter);

}  // namespace
}  // namespace mq
