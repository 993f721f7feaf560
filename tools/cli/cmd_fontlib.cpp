// marquill-cli fontlib -o OUT.hzk [font options]: the machines' font library as a .hzk file.
// marquill-cli fontlib-preview OUT.png [font options] [--size N]: one size of it on a sheet.
#include <cstdio>

#include "fontlib/Preview.h"
#include "platform/Png.h"
#include "platform/Ui.h"
#include "tools/cli/Cli.h"
#include "tools/common/CommandLine.h"
#include "tools/cli/FontOptions.h"

namespace mq::cli {
namespace {

const char* libraryName(CharType type) {
  return libraryOf(type) == LibraryKind::Chinese ? "Chinese" : "English";
}

std::string sizesOf(const LibraryLayout& layout) {
  std::string s;
  for (int32_t h : layout.heights) s += (s.empty() ? "" : ", ") + std::to_string(h);
  return s;
}

Registrar fontlib([](CLI::App& app) {
  auto* sub = app.add_subcommand("fontlib", "Make the machines' font library from an installed face and write it as a .hzk file");
  auto o = std::make_shared<FontOptions>();
  auto out = std::make_shared<std::string>();
  sub->add_option("-o,--output", *out, "the .hzk file to write")->required();
  o->add(sub);
  sub->footer("Progress goes to standard error. The Chinese text must hold exactly 100 double-byte characters.");
  sub->callback([o, out] {
    auto libs = std::make_unique<FontLibraries>();
    generateLibrary(*o, *libs);
    StderrUi ui;
    StderrProgress progress;
    std::string error;
    if (!SaveFontLibrary(*libs, o->type(), *out, ui, &progress, &error)) throw CLI::RuntimeError("", 1);
    const LibraryLayout& layout = layoutOf(libraryOf(o->type()));
    std::fprintf(summaryStream(*out), "%s: %s library, %d records, %zu bytes\n", out->c_str(), libraryName(o->type()), kLibraryRecords,
                layout.bytes() + 2);
  });
});

Registrar preview([](CLI::App& app) {
  auto* sub = app.add_subcommand(
      "fontlib-preview", "Draw every glyph of one size of a font library on a sheet (PNG), as the machine will print them");
  auto o = std::make_shared<FontOptions>();
  auto out = std::make_shared<std::string>();
  auto size = std::make_shared<int32_t>(16);
  auto scale = std::make_shared<int>(0);
  sub->add_option("OUT", *out, "the PNG file to write")->required();
  o->add(sub);
  sub->add_option("--size", *size, "glyph height in dots (Chinese 16 .. 128, English 12 .. 128; default 16)");
  sub->add_option("--scale", *scale, "pixels per dot (default: cells at least 48 pixels tall)")->check(CLI::Range(1, 64));
  sub->callback([o, out, size, scale] {
    const LibraryLayout& layout = layoutOf(libraryOf(o->type()));
    const int s = layout.sizeIndex(*size);
    if (s < 0)
      fail(msg(Msg::CliNoSuchFontSize,
               msg(libraryOf(o->type()) == LibraryKind::Chinese ? Msg::CliChineseLibrary : Msg::CliEnglishLibrary), *size,
               sizesOf(layout)),
           tools::kExitUsage);
    auto libs = std::make_unique<FontLibraries>();
    generateLibrary(*o, *libs);
    ColorBitmap sheet = previewSheet(libs->of(layout.kind), s, -1, *scale);
    std::string error;
    if (!writePng(*out, sheet, &error)) fail(cannotWrite(*out, error));
    std::fprintf(summaryStream(*out), "%s: %d x %d pixels, %d glyphs of %d x %d dots\n", out->c_str(), sheet.width(), sheet.height(),
                layout.usedRecords, layout.widthOf(*size), *size);
  });
});

}  // namespace
}  // namespace mq::cli
