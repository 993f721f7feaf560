// Codes as the heads print them: every case of symbology, rotation, mirror, module, caption,
// resolution and head count is prepared and composed as a print is, cropped to the symbol on the
// dot rows, and read by zxing-cpp and zbar (and, for libzint's matrix codes, compared module by
// module with its matrix), or it is refused with the reason.
#include <gtest/gtest.h>
#include <zbar.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PreparePrint.h"
#include "print/PrintData.h"
#include "app/Application.h"
#include "render/Compose.h"
#include "render/Date.h"
#include "render/Gs1.h"
#include "render/LabelBounds.h"
#include "render/Parts.h"
#include "render/ZintSymbol.h"
#include "tests/support/Labels.h"

namespace mq {
namespace {

struct Code {
  int32_t symbology;
  const char* data;
  const char* scans;       // what a reader gives (GS1 bracketed)
  bool zbarReads;          // zbar reads the symbology as the same text
};

const Code kCodes[] = {
    {0, "1234567890", "1234567890", true},             // Interleaved 2 of 5
    {3, "CODE39", "CODE39", true},                     // Code 39
    {5, "HELLO 123", "HELLO 123", true},               // Code 128
    {14, "5901234123457", "5901234123457", true},      // EAN-13
    {kSymbologyQrCode, "HELLO", "HELLO", true},
    {kSymbologyDataMatrix, "LOT42-0815", "LOT42-0815", false},
    {kSymbologyGs1DataMatrix, "(01)09501101530003(17)270625", "(01)09501101530003(17)270625", false},
    {kSymbologyGs1_128, "(01)09501101530003", "(01)09501101530003", false},
    {kSymbologyPdf417, "PDF417 TEST", "PDF417 TEST", false},
    {kSymbologyGs1QrCode, "(01)09501101530003(10)LOT7", "(01)09501101530003(10)LOT7", false},
};

struct Case {
  const Code* code;
  int32_t rotation, mirror, module, heads;
  bool caption;
  double dpi;
};

std::string name(const Case& c) {
  return std::to_string(c.code->symbology) + " rot " + std::to_string(c.rotation) + " mirror " +
         std::to_string(c.mirror) + " module " + std::to_string(c.module) + (c.caption ? " caption" : "") + " " +
         std::to_string(static_cast<int>(c.dpi)) + " ppi " + std::to_string(c.heads) + " head(s)";
}

// Every symbology at every rotation, mirror and resolution; the module, the caption and the head
// count go round with the case number, so each symbology meets each of them.
std::vector<Case> cases() {
  std::vector<Case> out;
  int n = 0;
  for (const Code& code : kCodes)
    for (int32_t rotation : {0, 900, 1800, 2700})
      for (int32_t mirror : {0, 1, 2, 3})
        for (double dpi : {96.0, 120.0, 144.0}) {
          out.push_back({&code, rotation, mirror, 1 + n % 4, 1 + (n / 4) % 2, (n / 2) % 2 == 1, dpi});
          ++n;
        }
  return out;
}

// A monochrome crop: true is a dot.
struct Dots {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> v;
  bool at(int32_t x, int32_t y) const { return v[static_cast<std::size_t>(y) * w + x] != 0; }
};

// The crop scaled `s` times with `pad` white dots round it, as 8-bit grey.
std::vector<uint8_t> grey(const Dots& d, int s, int pad, int& w, int& h) {
  w = (d.w + 2 * pad) * s, h = (d.h + 2 * pad) * s;
  std::vector<uint8_t> lum(static_cast<std::size_t>(w) * h, 255);
  for (int32_t y = 0; y < d.h; ++y)
    for (int32_t x = 0; x < d.w; ++x)
      if (d.at(x, y))
        for (int dy = 0; dy < s; ++dy)
          for (int dx = 0; dx < s; ++dx) lum[static_cast<std::size_t>((y + pad) * s + dy) * w + (x + pad) * s + dx] = 0;
  return lum;
}

std::string zxingRead(const Dots& d) {
  int w = 0, h = 0;
  const std::vector<uint8_t> lum = grey(d, 3, 12, w, h);
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  const ZXing::Result r = ZXing::ReadBarcode({lum.data(), w, h, ZXing::ImageFormat::Lum}, hints);
  if (!r.isValid()) return "";
  const std::string t = r.text();
  return r.contentType() == ZXing::ContentType::GS1 && !t.empty() && t[0] != '(' ? gs1Bracketed(t) : t;
}

std::string zbarRead(const Dots& d) {
  int w = 0, h = 0;
  std::vector<uint8_t> lum = grey(d, 3, 12, w, h);
  zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::zbar_image_t* image = zbar::zbar_image_create();
  zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image, static_cast<unsigned>(w), static_cast<unsigned>(h));
  zbar::zbar_image_set_data(image, lum.data(), lum.size(), nullptr);
  std::string got;
  if (zbar::zbar_scan_image(scanner, image) > 0) got = zbar::zbar_symbol_get_data(zbar::zbar_image_first_symbol(image));
  zbar::zbar_image_destroy(image);
  zbar::zbar_image_scanner_destroy(scanner);
  return got;
}

class PrintedCodes : public ::testing::TestWithParam<Case> {
 protected:
  static inline RecordingUi* ui = nullptr;
  static inline Application* app = nullptr;
  static inline std::filesystem::path dir;
  FixedClock clock{{2026, 12, 25, 10, 0, 0}};

  static void SetUpTestSuite() {
    dir = std::filesystem::temp_directory_path() / ("mq_codes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ui = new RecordingUi;
    app = new Application(*ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
    app->initInstance({});
  }
  static void TearDownTestSuite() {
    delete app;
    delete ui;
    std::filesystem::remove_all(dir);
  }
  Renderer& r() { return app->renderer(); }
};

TEST_P(PrintedCodes, ScanAsTheirDataFromTheDotsOrAreRefused) {
  const Case c = GetParam();
  ASSERT_TRUE(r().barcodesAvailable());
  ui->messages.clear();
  const Code& code = *c.code;
  const bool zint = isZintSymbology(code.symbology);
  const bool linear = !zint || code.symbology == kSymbologyGs1_128;
  const bool turned = c.rotation == 900 || c.rotation == 2700;
  const LabelGeometry g{c.dpi, c.dpi};
  PrintOptions o;
  o.editWidthMm = 65;
  o.headCount = c.heads;
  const DotRowGrid grid = dotRowGrid(o, g);

  // The code's top-left: clear of the band's edge and the label's left by its quiet zone, on the
  // last head's band, at a row phase that changes from case to case.
  const int32_t quiet = quietZoneModules(code.symbology) * c.module;
  const int32_t qRows = !linear || turned ? quiet : 0, qColumns = !linear || !turned ? quiet : 0;
  const int64_t wantRow = 128 * (c.heads - 1) + qRows + 1 + c.mirror;
  const int32_t top = grid.top + static_cast<int32_t>((wantRow * grid.sourceRows + grid.dotRows - 1) / grid.dotRows);
  const int32_t left = g.marginX() + qColumns + 3;

  ElementList list;
  auto bar = std::make_unique<CText>();
  bar->kind = kKindBarcode;
  bar->barcodeSymbology = code.symbology;
  bar->barcodeHeight = 40;
  bar->filePath = kBarcodeFileName;
  bar->rotation = c.rotation;
  bar->mirror = c.mirror;
  bar->text = code.data;
  if (zint) {
    setZintOptions(*bar, {c.module, 2});
  } else {
    // The library's narrowest bar is one pixel: a stretch along the bars makes the module.
    (turned ? bar->scaleY : bar->scaleX) = c.module;
  }
  // Drawn as a document is opened, before a print's dot rows are known.
  r().setDotRows({});
  r().renderBarcode(*bar, left, top);
  ASSERT_TRUE(r().lastBarcode().drawn()) << r().lastBarcode().reason;
  bar->applyStoredStretch();
  if (c.caption) {
    // The caption beside the code, clear of its quiet zone.
    auto caption = test::textElement(r(), kKindCaption, "", bar->rect.right + quiet + 8, top, -12);
    caption->partKind = {1, 0, 0};
    caption->partText[0] = code.data;
    list.push_back(std::move(caption));
  }
  list.push_back(std::move(bar));
  const CText& e = *list.back();

  r().setDotRows(grid);
  PrintPreparer preparer(r(), clock, *ui);
  const PrepareResult prepared = preparer.prepare(list);
  const auto p = printGeometry(o, g);
  ASSERT_TRUE(p);
  if (!prepared.made()) {
    // Refused only when the code and its quiet zone cannot lie on one head's band and the label.
    EXPECT_EQ(prepared.end, PrintEnd::BarcodeRefused);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_NE(gbkToUtf8Lossy(ui->messages[0].text).find("放不进喷头的喷印带和编辑区"), std::string::npos);
    const int64_t rows = e.raster.hasPrintDots() ? e.raster.printDots.height() : 0;
    EXPECT_TRUE(rows + 2 * qRows + 1 > 128 || e.rect.right + qColumns > g.marginX() + p->labelPx)
        << gbkToUtf8Lossy(ui->messages[0].text);
    return;
  }
  EXPECT_TRUE(ui->messages.empty());
  DotBuffer dots;
  PrintComposer().compose(list, o, g, *p, dots);

  // The symbol's dots: the dark bounding box within the element's place on the print.
  const int64_t r0 = std::max<int64_t>(0, grid.firstRowAt(e.rect.top - grid.top) - 1);
  const int64_t r1 = std::min<int64_t>(p->rows(), grid.firstRowAt(e.rect.bottom - grid.top) + 1);
  const int64_t c0 = std::max<int64_t>(0, e.rect.left - g.marginX() - 1);
  const int64_t c1 = std::min<int64_t>(p->columns, e.rect.right - g.marginX() + 1);
  int64_t x0 = c1, x1 = c0, y0 = r1, y1 = r0;
  for (int64_t y = r0; y < r1; ++y)
    for (int64_t x = c0; x < c1; ++x)
      if (dots.at(static_cast<int32_t>(y), static_cast<int32_t>(x)))
        x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
  ASSERT_LT(x0, x1);
  // Nothing of it is cut by the band's edge.
  EXPECT_GE(y0, 128 * (c.heads - 1));
  EXPECT_LE(y1, 128 * c.heads);
  // Read as the product shows it, unmirrored (a mirrored print is read through the glass or from
  // behind the film).
  Dots crop;
  crop.w = static_cast<int32_t>(x1 - x0), crop.h = static_cast<int32_t>(y1 - y0);
  crop.v.resize(static_cast<std::size_t>(crop.w) * crop.h);
  const bool flipX = c.mirror == 1 || c.mirror == 3, flipY = c.mirror == 2 || c.mirror == 3;
  for (int32_t y = 0; y < crop.h; ++y)
    for (int32_t x = 0; x < crop.w; ++x)
      crop.v[static_cast<std::size_t>(y) * crop.w + x] =
          dots.at(static_cast<int32_t>(flipY ? y1 - 1 - y : y0 + y), static_cast<int32_t>(flipX ? x1 - 1 - x : x0 + x));
  EXPECT_EQ(zxingRead(crop), code.scans);
  if (code.zbarReads) EXPECT_EQ(zbarRead(crop), code.scans);

  if (zint && !linear) {
    // Module by module: the crop turned upright is libzint's matrix, each module c.module dots.
    const ZintSymbol want = encodeZint(code.symbology, code.data, {c.module, 2});
    ASSERT_TRUE(want.ok());
    int32_t rows = 0;
    for (int32_t h : want.rowHeight) rows += h;
    MonoBitmap upright(crop.w, crop.h, kMonoWhite);
    for (int32_t y = 0; y < crop.h; ++y)
      for (int32_t x = 0; x < crop.w; ++x)
        if (crop.at(x, y)) upright.set(x, y, kMonoBlack);
    const int q = c.rotation / 900;
    upright = rotateQuarter(upright, (4 - q) % 4);
    ASSERT_EQ(upright.width(), want.columns * c.module);
    ASSERT_EQ(upright.height(), rows * c.module);
    std::vector<int32_t> moduleRow;
    for (std::size_t k = 0; k < want.rowHeight.size(); ++k)
      for (int32_t h = 0; h < want.rowHeight[k]; ++h) moduleRow.push_back(static_cast<int32_t>(k));
    int32_t wrong = 0;
    for (int32_t y = 0; y < upright.height(); ++y)
      for (int32_t x = 0; x < upright.width(); ++x)
        wrong += (upright.at(x, y) == kMonoBlack) != want.at(moduleRow[static_cast<std::size_t>(y / c.module)], x / c.module);
    EXPECT_EQ(wrong, 0);
  }
}

// A stretch stored in a document (a handle drag of older versions) prints at the nearest whole
// module along the modules, and as taller bars across: never bars of one, two and three dots.
TEST_F(PrintedCodes, AStretchPrintsAtTheNearestWholeModule) {
  struct Stretch {
    int32_t symbology, module;
    double sx, sy;
    int32_t printed;  // the module on the print
  };
  const Stretch cases[] = {{5, 1, 1.25, 1.0, 1}, {5, 1, 1.5, 1.3, 2}, {5, 1, 2.6, 1.0, 3},
                           {kSymbologyQrCode, 2, 1.3, 1.3, 3}, {kSymbologyQrCode, 3, 1.2, 1.0, 3}};
  const LabelGeometry g;
  PrintOptions o;
  o.editWidthMm = 65;
  const auto p = printGeometry(o, g);
  ASSERT_TRUE(p);
  for (const Stretch& c : cases) {
    SCOPED_TRACE(std::to_string(c.symbology) + " x " + std::to_string(c.sx));
    ElementList list;
    auto bar = std::make_unique<CText>();
    bar->kind = kKindBarcode;
    bar->barcodeSymbology = c.symbology;
    bar->barcodeHeight = 40;
    bar->filePath = kBarcodeFileName;
    bar->text = "HELLO";
    if (isZintSymbology(c.symbology)) setZintOptions(*bar, {c.module, 2});
    bar->scaleX = c.sx;
    bar->scaleY = c.sy;
    r().setDotRows(dotRowGrid(o, g));
    r().renderBarcode(*bar, g.marginX() + 30, g.marginY() + 20);
    bar->applyStoredStretch();
    list.push_back(std::move(bar));
    PrintPreparer preparer(r(), clock, *ui);
    ASSERT_TRUE(preparer.prepare(list).made());
    EXPECT_EQ(list[0]->raster.module, c.printed);
    // The element is as large as what it prints.
    EXPECT_EQ(list[0]->rect.width(), list[0]->raster.width());
    DotBuffer dots;
    PrintComposer().compose(list, o, g, *p, dots);
    Dots all;
    all.w = p->columns, all.h = 128;
    all.v.resize(static_cast<std::size_t>(all.w) * all.h);
    for (int32_t y = 0; y < all.h; ++y)
      for (int32_t x = 0; x < all.w; ++x) all.v[static_cast<std::size_t>(y) * all.w + x] = dots.at(y, x);
    EXPECT_EQ(zxingRead(all), "HELLO");
    if (!isZintSymbology(c.symbology)) {
      // Every bar and space of the print is a whole number of modules wide.
      int32_t run = 0;
      bool first = true;  // the white before the first bar is no module
      for (int32_t x = 1; x < all.w; ++x) {
        const bool a = all.at(x - 1, 40), b = all.at(x, 40);
        ++run;
        if (a != b) {
          if (!first) EXPECT_EQ(run % c.printed, 0) << "a run of " << run << " at column " << x;
          first = false;
          run = 0;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PrintedCodes, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::to_string(info.index); });

// A clock that moves on a second every time it is read, across midnight.
class SteppingClock : public Clock {
 public:
  LocalDateTime localNow() const override {
    LocalDateTime t{2026, 12, 31, 23, 59, 50};
    const int32_t s = t.second + reads_++;
    t.second = s % 60;
    if (s >= 60) t = {2027, 1, 1, 0, 0, s - 60};
    return t;
  }
  int reads() const { return reads_; }

 private:
  mutable int reads_ = 0;
};

TEST(OneClockReading, EveryDateAndCaptionPartOfOnePrintShowsTheSameMoment) {
  RecordingUi ui;
  const auto dir = std::filesystem::temp_directory_path() / ("mq_clock_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Application app(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
  app.initInstance({});
  Renderer& r = app.renderer();
  ElementList list;
  // 40 dates showing the second, then a caption whose date part shows the day.
  for (int i = 0; i < 40; ++i) {
    auto d = test::textElement(r, kKindDate, "", test::kAreaOrigin + 4, test::kAreaOrigin + 2 * i, -10);
    d->dateFormat = 4;  // hh:mm:ss
    list.push_back(std::move(d));
  }
  auto caption = test::textElement(r, kKindCaption, "", test::kAreaOrigin + 200, test::kAreaOrigin + 80, -12);
  caption->partKind = {3, 0, 0};
  caption->partDateFormat[0] = 2;
  list.push_back(std::move(caption));
  auto qr = std::make_unique<CText>();
  qr->kind = kKindBarcode;
  qr->barcodeSymbology = kSymbologyQrCode;
  qr->filePath = kBarcodeFileName;
  qr->text = "x";
  r.renderBarcode(*qr, test::kAreaOrigin + 200, test::kAreaOrigin + 10);
  list.push_back(std::move(qr));
  SteppingClock clock;
  PrintPreparer preparer(r, clock, ui);
  ASSERT_TRUE(preparer.prepare(list).made());
  EXPECT_EQ(clock.reads(), 1);
  for (int i = 1; i < 40; ++i) EXPECT_EQ(list[static_cast<std::size_t>(i)]->text.str(), list[0]->text.str());
  // The caption's day is the day of that same reading: the last seconds of the year.
  EXPECT_EQ(list[0]->text.str(), "23:59:50 ");
  EXPECT_EQ(list[40]->text.str(), "2026-12-31 ");
  EXPECT_EQ(list[41]->text.str(), "2026-12-31");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mq
