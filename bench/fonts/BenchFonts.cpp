// Text measuring and drawing as the renderers use them, and what the face-lookup cache saves.
#include <benchmark/benchmark.h>

#include "platform/Font.h"
#include "platform/Gbk.h"

namespace {

mq::LogFont songFont(int32_t height) {
  mq::LogFont lf;
  lf.height = height;
  lf.faceName = mq::gbk("宋体");
  lf.charSet = mq::kGb2312Charset;
  return lf;
}

const std::string& shortLine() {
  static const std::string line = mq::gbk("生产日期 2024-05-17 批号 0042");
  return line;
}

void BM_MeasureShortLine(benchmark::State& state) {
  auto font = mq::Font::create(songFont(-24));
  for (auto _ : state) benchmark::DoNotOptimize(font->measure(shortLine()));
}
BENCHMARK(BM_MeasureShortLine);

void BM_DrawShortLine(benchmark::State& state) {
  auto font = mq::Font::create(songFont(-24));
  mq::TextExtent e = font->measure(shortLine());
  mq::MonoBitmap target(e.width, e.height, mq::kMonoWhite);
  for (auto _ : state) {
    font->drawLine(target, 0, 0, shortLine());
    benchmark::DoNotOptimize(target.row(0));
  }
}
BENCHMARK(BM_DrawShortLine);

// A size not among the kept fonts each time (80 sizes, 17 to 96 pixels, round robin): size set-up
// and the first rendering of every glyph; the face lookup is cached.
void BM_CreateMeasureDrawFresh(benchmark::State& state) {
  mq::MonoBitmap target(400, 40, mq::kMonoWhite);
  int32_t i = 0;
  for (auto _ : state) {
    auto font = mq::Font::create(songFont(-17 - i));
    i = (i + 1) % 80;
    font->drawLine(target, 0, 0, shortLine());
    benchmark::DoNotOptimize(target.row(0));
  }
}
BENCHMARK(BM_CreateMeasureDrawFresh);

// An equal description made again: the shared font comes back.
void BM_CreateFontShared(benchmark::State& state) {
  mq::LogFont lf = songFont(-24);
  auto keep = mq::Font::create(lf);
  for (auto _ : state) benchmark::DoNotOptimize(mq::Font::create(lf));
}
BENCHMARK(BM_CreateFontShared);

// New sizes of a known face (more sizes than fonts are kept): the face lookup is cached.
void BM_CreateFontCachedLookup(benchmark::State& state) {
  int32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mq::Font::create(songFont(-10 - i)));
    i = (i + 1) % 100;
  }
}
BENCHMARK(BM_CreateFontCachedLookup);

// The same with the caches emptied each time: fontconfig is asked again.
void BM_CreateFontUncachedLookup(benchmark::State& state) {
  int32_t i = 0;
  for (auto _ : state) {
    mq::clearFontLookupCache();
    benchmark::DoNotOptimize(mq::Font::create(songFont(-10 - i)));
    i = (i + 1) % 100;
  }
}
BENCHMARK(BM_CreateFontUncachedLookup);

}  // namespace
