// Generating the machines' font libraries with installed faces: the whole Chinese library (100
// characters at 15 sizes) and the English one (95 at 16 sizes).
//   FirstUse: the first generation in the process, fontconfig's set-up and the face file's opening
//             included (one iteration, and only in a process that has not drawn text yet).
//   Cold:     the face lookups and the fonts forgotten before each run: every size set up again and
//             every glyph rendered by FreeType (the face file stays open, as it does in the program).
//   Warm:     the same library again with the fonts kept: glyphs come from the fonts' caches.
// The counter "linePpm" is the generation time over the time the library's frames take on the
// serial line at 115200 bit/s (10 bits a byte), in parts per million: what generating adds to a
// download.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "fontlib/FontGeneration.h"
#include "editor/dialogs/FontOutputDialog.h"
#include "platform/Font.h"
#include "platform/Gbk.h"

namespace {

using mq::CharType;

struct Face {
  const char* name;  // UTF-8
};
const Face kFaces[] = {{"宋体"}, {"黑体"}};

double lineSeconds(CharType type) {
  const auto& layout = mq::layoutOf(mq::libraryOf(type));
  const double bytes = static_cast<double>(layout.usedRecords) * static_cast<double>(layout.recordBytes + 5);
  return bytes * 10.0 / 115200.0;
}

const std::string& textOf(CharType type) {
  return type == CharType::English ? mq::FontOutputDialog::englishText() : mq::FontOutputDialog::defaultChineseText();
}

// Generates once; adds the time taken to `spent`.
void generate(benchmark::State& state, mq::FontLibraries& libs, CharType type, const mq::FontStyle& style,
              double* spent = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  auto r = mq::GenerateFontLibrary(libs, type, textOf(type), style);
  if (spent) *spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (r.outcome != mq::FontTaskResult::Outcome::Done) state.SkipWithError("generation failed");
}

void report(benchmark::State& state, CharType type, const mq::FontStyle& style, double spent) {
  const double perRun = spent / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["linePpm"] = perRun / lineSeconds(type) * 1e6;
  state.SetLabel(mq::resolveFace(style).family);
}

void BM_FirstUse(benchmark::State& state, CharType type) {
  auto libs = std::make_unique<mq::FontLibraries>();
  mq::FontStyle style{mq::gbk(kFaces[state.range(0)].name)};
  double spent = 0;
  for (auto _ : state) generate(state, *libs, type, style, &spent);
  report(state, type, style, spent);
}

void BM_Cold(benchmark::State& state, CharType type) {
  auto libs = std::make_unique<mq::FontLibraries>();
  mq::FontStyle style{mq::gbk(kFaces[state.range(0)].name)};
  double spent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mq::clearFontLookupCache();
    state.ResumeTiming();
    generate(state, *libs, type, style, &spent);
  }
  report(state, type, style, spent);
}

void BM_Warm(benchmark::State& state, CharType type) {
  auto libs = std::make_unique<mq::FontLibraries>();
  mq::FontStyle style{mq::gbk(kFaces[state.range(0)].name)};
  generate(state, *libs, type, style);
  double spent = 0;
  for (auto _ : state) generate(state, *libs, type, style, &spent);
  report(state, type, style, spent);
}

// First in the file, so that they run before anything has drawn text.
BENCHMARK_CAPTURE(BM_FirstUse, Chinese, CharType::Chinese)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstUse, English, CharType::English)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cold, Chinese, CharType::Chinese)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Warm, Chinese, CharType::Chinese)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cold, English, CharType::English)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Warm, English, CharType::English)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
