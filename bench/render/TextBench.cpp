// Rasterising texts and reading documents: the work done when a label is loaded or edited.
#include <benchmark/benchmark.h>

#include "model/CMarquillDoc.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Renderer.h"
#include "render/Text.h"

namespace mq {
namespace {

CText textElement(std::string_view utf8) {
  CText e;
  e.kind = kKindText;
  e.text = gbk(utf8);
  e.logFont.height = -24;
  e.logFont.charSet = kGb2312Charset;
  e.logFont.faceName = gbk("宋体");
  e.recreateFont();
  return e;
}

void BM_RenderText(benchmark::State& state, std::string_view utf8) {
  SilentUi ui;
  CText e = textElement(utf8);
  for (auto _ : state) {
    renderText(e, 0, 0, ui);
    benchmark::DoNotOptimize(e.raster.mono.pixels().data());
  }
}
BENCHMARK_CAPTURE(BM_RenderText, ShortLine, "批号 2026-12-24");
BENCHMARK_CAPTURE(BM_RenderText, ThreeLines, "生产日期 2026-12-24\r\n保质期至 2027-06-22\r\nLOT 000123-A");

void BM_ReadDocument200Elements(benchmark::State& state) {
  SilentUi ui;
  Renderer renderer(ui);
  CMarquillDoc doc(renderer, ComConfig::atPath("/nonexistent/ComConfig.ini"));
  doc.newDocument();
  for (int i = 0; i < 200; ++i) {
    CText e = textElement(i % 3 == 0 ? "固定文本" : i % 3 == 1 ? "2026-12-24 " : "000123");
    e.kind = 1 + i % 3;
    renderText(e, 83 + (i % 10) * 40, 83 + (i / 10) * 6, ui);
    doc.printList.push_back(CText::clone(e, renderer));
  }
  const std::string bytes = doc.serialize();
  for (auto _ : state) {
    CMarquillDoc d(renderer, ComConfig::atPath("/nonexistent/ComConfig.ini"));
    benchmark::DoNotOptimize(d.read(bytes));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadDocument200Elements)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mq


