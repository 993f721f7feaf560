#include "render/Picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "BarvelSymbology.h"
#include "model/CText.h"
#include "model/RasterBudget.h"
#include "platform/Bmp.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Barvel.h"
#include "render/Gs1.h"
#include "render/Text.h"
#include "render/ZintSymbol.h"

namespace mq {
namespace {

constexpr uint32_t kFrameRed = 0xFF0000;
// The height a barcode is asked for at most is the loader's limit for a picture this wide; the
// library draws wider ones (up to the widest print row), and one too large to load is refused when
// it is read.
constexpr int64_t kBarcodeMaxWidth = 1200;
// Longest scratch path the library takes.
constexpr std::size_t kMaxScratchPath = 255;

int quartersOf(int32_t rotation) {
  switch (rotation) {
    case 900: return 1;
    case 1800: return 2;
    case 2700: return 3;
    default: return 0;
  }
}


// A pen f pixels wide centred on the closed path (1, 1), (W-1, 1), (W-1, H-1), (1, H-1): every
// segment is a band from c - f/2 to c - f/2 + f - 1 across, reaching as far past its ends, so the
// corners are filled.
void drawFrame(ColorBitmap& out, int64_t f) {
  const int64_t W = out.width(), H = out.height();
  const int64_t lo = f / 2, hi = f - f / 2;  // the band round coordinate c is [c - lo, c + hi)
  auto band = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
    auto cx = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, W)); };
    auto cy = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, H)); };
    out.fillRect({cx(l), cy(t), cx(r), cy(b)}, kFrameRed);
  };
  const int64_t x0 = 1, y0 = 1, x1 = W - 1, y1 = H - 1;
  band(x0 - lo, y0 - lo, x1 + hi, y0 + hi);  // top
  band(x1 - lo, y0 - lo, x1 + hi, y1 + hi);  // right
  band(x0 - lo, y1 - lo, x1 + hi, y1 + hi);  // bottom
  band(x0 - lo, y0 - lo, x0 + hi, y1 + hi);  // left
}

// What the heads print of a pixel: luminance 0.30 R + 0.59 G + 0.11 B below 125.
bool isInk(uint32_t rgb) {
  const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  return 30 * r + 59 * g + 11 * b < 12500;
}

// Forward: drawing a code as whole dots, shared by the library's codes and libzint's.
bool placeDots(CText& e, ColorBitmap framed, int32_t x, int32_t y, const DotRowGrid* grid, int32_t naturalColumns,
               int32_t naturalDots);
ColorBitmap withFrame(const CText& e, const ColorBitmap& turned, int32_t room);
ColorBitmap enlarged(const ColorBitmap& src, int32_t sx, int32_t sy);

// The raster of an element that has none: one white pixel.
void clearRaster(CText& e) { e.raster.setMono(MonoBitmap(1, 1, kMonoWhite)); }

// Where a barcode that could not be drawn stays: its raster and natural size, at (x, y), with rect
// unstretched as after a successful render, so the caller's stretch gives the stored rectangle.
void keepPlacement(CText& e, int32_t x, int32_t y) {
  const int32_t w = e.naturalRect.width(), h = e.naturalRect.height();
  e.naturalRect = {x, y, clampToInt32(int64_t{x} + w), clampToInt32(int64_t{y} + h)};
  e.rect = e.naturalRect;
}

// What pictures and barcodes share once the file is loaded: size by rotation, showRaster := 1,
// the raster turned and framed. False after "导入背景图失败!" when no raster can be made of it.
bool place(CText& e, const ColorBitmap& picture, int32_t x, int32_t y, int32_t room, Ui& ui) {
  if (!rotateRaster(e, picture, e.rotation, room)) {
    // Past the document's budget the document read says why, once.
    if (!rasterBudgetExceeded()) ui.error(gbk("导入背景图失败!"), gbk("提示"));
    return false;
  }
  if (e.knownTurn()) {
    e.rect = {x, y, clampToInt32(int64_t{x} + e.raster.width()), clampToInt32(int64_t{y} + e.raster.height())};
    e.naturalRect = e.rect;
  }
  e.showRaster = 1;
  return true;
}

bool privateFolder(const char* dir) {
  struct stat st {};
  return dir && dir[0] == '/' && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

BarcodeScratchFile::~BarcodeScratchFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool BarcodeScratchFile::ensure() {
  if (!path_.empty()) return true;
  std::vector<std::string> folders;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); privateFolder(run)) folders.emplace_back(run);
  std::error_code ec;
  auto tmp = std::filesystem::temp_directory_path(ec);
  if (!ec) folders.push_back(tmp.string());
  folders.emplace_back("/tmp");
  for (std::string folder : folders) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string name = folder + "/marquill-barcode-XXXXXX.bmp";
    if (name.size() > kMaxScratchPath) continue;
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    const int fd = ::mkstemps(buf.data(), 4);  // O_EXCL, mode 0600
    if (fd < 0) continue;
    ::close(fd);
    path_ = buf.data();
    return true;
  }
  return false;
}

bool BarcodeScratchFile::clear() {
  if (!ensure()) return false;
  int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int32_t frameOf(const CText& e) { return std::max(e.frameWidth, 0); }

int32_t barcodeRoom(int32_t frameWidth) {
  if (frameWidth <= 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(int64_t{6} * frameWidth, kMaxRasterPixels));
}

bool rotateRaster(CText& e, const ColorBitmap& picture, int32_t rotation, int32_t room) {
  const int q = quartersOf(rotation);
  room = std::max(room, 0);
  const int64_t tw = (q & 1) ? picture.height() : picture.width();
  const int64_t th = (q & 1) ? picture.width() : picture.height();
  const int64_t W = tw + room, H = th + room;
  if (W * H > kMaxRasterPixels) return false;
  if (!chargeRaster(W * H, 4, e.raster.bytes())) return false;

  ColorBitmap work = rotateQuarter(picture, q);
  if (room > 0) {
    ColorBitmap roomy(static_cast<int32_t>(W), static_cast<int32_t>(H), kColorWhite);
    for (int32_t y = 0; y < work.height(); ++y) std::copy_n(work.row(y), work.width(), roomy.row(y + room) + room);
    work = std::move(roomy);
  }
  const int64_t f = frameOf(e);
  if (f == 0) {
    e.raster.setColor(std::move(work));
    return true;
  }
  // The frame's shift: destination (3f, 3f) takes the working pixel (6f, 6f).
  ColorBitmap out(static_cast<int32_t>(W), static_cast<int32_t>(H), kColorWhite);
  const int64_t s = 3 * f;
  for (int64_t y = 0; y + s < H; ++y)
    if (W > s) std::copy_n(work.row(static_cast<int32_t>(y + s)) + s, W - s, out.row(static_cast<int32_t>(y)));
  drawFrame(out, f);
  e.raster.setColor(std::move(out));
  return true;
}

std::string picturePathOnDisk(const std::string& filePath) {
  auto utf8 = gbkToUtf8(filePath);
  if (!utf8) return filePath;
  if (*utf8 != filePath && !fileExists(*utf8) && fileExists(filePath)) return filePath;
  return *utf8;
}

void renderPicture(CText& e, int32_t x, int32_t y, Ui& ui) {
  e.rect = {x, y, x + 10, y + 10};
  e.showRaster = 0;
  BmpError err = BmpError::None;
  auto picture = loadPicture(picturePathOnDisk(e.filePath), &err);
  if (!picture) {
    clearRaster(e);
    if (err == BmpError::OutOfMemory) ui.error(gbk("导入背景图失败!"), gbk("提示"));
    return;
  }
  if (!place(e, *picture, x, y, 0, ui)) clearRaster(e);
}

std::size_t maxBarcodeText(int32_t symbology) {
  // The caption holds the data and a blank after it.
  return isZintSymbology(symbology) ? CText::kTextCapacity - 2 : kMaxBarcodeText;
}

namespace {
std::string joinedWarnings(const std::vector<std::string>& warnings) {
  std::string out;
  for (const std::string& w : warnings) out += (out.empty() ? "" : "；") + gbkToUtf8Lossy(w);
  return out;
}
}  // namespace

std::optional<std::string> barvelText(int32_t symbology, const std::string& data, std::string* why, std::string* note) {
  using barvel::Symbology;
  const auto s = static_cast<Symbology>(symbology);
  if (s != Symbology::Gs1_128A && s != Symbology::Gs1_128B && s != Symbology::Gs1_128C) return data;
  const Gs1Check check = checkGs1Data(data);
  if (!check.ok()) {
    if (why) *why = gbkToUtf8Lossy(check.error);
    return std::nullopt;
  }
  // The set a symbology keeps to: a field it cannot carry is named as the data was written.
  for (const Gs1Field& f : check.fields) {
    for (char c : f.ai + f.data) {
      const bool fits = s == Symbology::Gs1_128C   ? c >= '0' && c <= '9'
                        : s == Symbology::Gs1_128A ? !(c >= 'a' && c <= 'z')
                                                   : true;
      if (fits) continue;
      if (why)
        *why = gbkToUtf8Lossy("(" + f.ai + ") " + f.data) +
               (s == Symbology::Gs1_128C ? "：EAN128C只能编码数字，这里有 '" : "：EAN128A不能编码小写字母，这里有 '") +
               std::string(1, c) + "'";
      return std::nullopt;
    }
  }
  // As GS1-128 of libzint: at most 48 data characters, the separators counted.
  constexpr std::size_t kMaxCharacters = 48;
  const std::string text = gs1ElementString(check.fields);
  if (note) *note = joinedWarnings(check.warnings);
  if (text.size() > kMaxCharacters) {
    if (why)
      *why = "GS1-128最多" + std::to_string(kMaxCharacters) + "个数据字符（含分隔符），这里有" + std::to_string(text.size()) + "个";
    return std::nullopt;
  }
  return text;
}

BarcodeOutcome renderBarcode(CText& e, int32_t x, int32_t y, const BarvelBinding* barvel, BarcodeScratchFile& scratch,
                             Ui& ui, const DotRowGrid* grid) {
  auto kept = [&](BarcodeOutcome::Kind kind, std::string reason) {
    keepPlacement(e, x, y);
    return BarcodeOutcome{kind, std::move(reason)};
  };
  if (!barvel || !barvel->available())
    return kept(BarcodeOutcome::NoLibrary, barvel ? "条码库不可用：" + barvel->error() : "条码库不可用");
  if (!scratch.clear()) return kept(BarcodeOutcome::NotLoaded, "条码的临时文件建不起来");
  // Data the library cannot take, or a picture taller than the program would load, is not asked
  // for: the scratch file then stays empty and the element keeps what it shows.
  const std::string& data = e.text.str();
  if (data.size() > kMaxBarcodeText)
    return kept(BarcodeOutcome::Refused, "条码数据太长：最多" + std::to_string(kMaxBarcodeText) + "个字节");
  if (e.barcodeHeight < 1 || e.barcodeHeight > kMaxBmpPixels / kBarcodeMaxWidth)
    return kept(BarcodeOutcome::Refused,
                "条码高度要在1到" + std::to_string(kMaxBmpPixels / kBarcodeMaxWidth) + "像素之间");
  // The frame's room comes out of the bar height, which holds it (placement adds 6 x the frame
  // width): the framed symbol is then exactly as tall as the height, and its caption, one bar
  // height below its top, stands below the frame.
  const int32_t bars = std::max(1, e.barcodeHeight - barcodeRoom(e.frameWidth));
  // A stretch makes the bars taller or shorter, and the narrowest bar a whole number of pixels
  // (dots down the head when turned a quarter), never a fraction.
  const CodeStretch stretch = codeStretch(e);
  const int32_t module = wholeModules(1, stretch.along);
  const int32_t tallBars = static_cast<int32_t>(
      std::clamp<double>(std::lround(bars * stretch.across), 1, double(kMaxBmpPixels / kBarcodeMaxWidth)));
  std::string why, note;
  const std::optional<std::string> text = barvelText(e.barcodeSymbology, data, &why, &note);
  if (!text) return kept(BarcodeOutcome::Refused, why);
  if (barvel->make()(text->c_str(), e.barcodeSymbology, tallBars, scratch.path().c_str()) < 0)
    return kept(BarcodeOutcome::Refused, barvel->refusal(*text, e.barcodeSymbology, tallBars));
  BmpError err = BmpError::None;
  auto picture = loadBmp(scratch.path(), &err);
  if (!picture) {
    if (err == BmpError::OutOfMemory) ui.error(gbk("导入背景图失败!"), gbk("提示"));
    return kept(BarcodeOutcome::NotLoaded, "条码图片读不进来");
  }
  e.reserved = 0;
  BarcodeOutcome drawn;
  drawn.note = note;
  const int32_t room = barcodeRoom(e.frameWidth);
  if (int64_t{picture->width()} * module * picture->height() > kMaxRasterPixels)
    return kept(BarcodeOutcome::NotLoaded, "条码图片太大");
  const int q = quartersOf(e.rotation);
  if (q & 1) {
    // Turned a quarter, the bars' widths run down the head: each pixel of the pattern is whole dot
    // rows, laid on the rows the element's place falls on.
    const ColorBitmap turned = rotateQuarter(*picture, q);
    ColorBitmap framed = withFrame(e, enlarged(turned, 1, module), room);
    const int32_t naturalColumns = bars + room, naturalDots = turned.height() + room;
    if (framed.empty() || !placeDots(e, std::move(framed), x, y, grid, naturalColumns, naturalDots))
      return kept(BarcodeOutcome::NotLoaded, "条码图片太大");
    e.raster.module = module;
    return drawn;
  }
  if (!place(e, module > 1 ? enlarged(*picture, module, 1) : *picture, x, y, room, ui))
    return kept(BarcodeOutcome::NotLoaded, "条码图片太大");
  e.raster.drawnToSize = true;
  e.raster.module = module;
  e.naturalRect.right = clampToInt32(int64_t{x} + picture->width() + room);
  e.naturalRect.bottom = clampToInt32(int64_t{y} + bars + room);
  return drawn;
}

namespace {

// The symbol upright, one pixel per module, a linear symbol's one row standing for its bars.
ColorBitmap moduleImage(const ZintSymbol& symbol) {
  int32_t rows = 0;
  for (int32_t h : symbol.rowHeight) rows += std::max(h, 1);
  ColorBitmap out(symbol.columns, rows, kColorWhite);
  int32_t y = 0;
  for (std::size_t r = 0; r < symbol.rowHeight.size(); ++r)
    for (int32_t k = 0; k < std::max(symbol.rowHeight[r], 1); ++k, ++y)
      for (int32_t c = 0; c < symbol.columns; ++c)
        if (symbol.at(static_cast<int32_t>(r), c)) out.set(c, y, kColorBlack);
  return out;
}

// Each pixel of `src` as a block of sx x sy pixels.
ColorBitmap enlarged(const ColorBitmap& src, int32_t sx, int32_t sy) {
  ColorBitmap out(src.width() * sx, src.height() * sy, kColorWhite);
  for (int32_t y = 0; y < out.height(); ++y) {
    const uint32_t* in = src.row(y / sy);
    uint32_t* o = out.row(y);
    for (int32_t x = 0; x < out.width(); ++x) o[x] = in[x / sx];
  }
  return out;
}

}  // namespace

CodeStretch codeStretch(const CText& e) {
  auto sane = [](double v) { return std::isfinite(v) && v > 0 ? std::clamp(v, 0.01, 100.0) : 1.0; };
  CodeStretch s;
  const bool turned = e.turnedSideways();
  s.along = sane(turned ? e.scaleY : e.scaleX);
  s.across = sane(turned ? e.scaleX : e.scaleY);
  return s;
}

int32_t wholeModules(int32_t module, double scale) {
  return static_cast<int32_t>(std::clamp<double>(std::lround(module * scale), 1, kMaxModuleDots));
}

namespace {

// The framed picture of a code drawn as whole dots (canvas columns by dot rows) set on the element:
// its print dots, and for the canvas a raster of the rows those dot rows take from canvas row y on.
// naturalRect is the size at the element's unstretched module (`natural` columns by dot rows).
bool placeDots(CText& e, ColorBitmap framed, int32_t x, int32_t y, const DotRowGrid* grid, int32_t naturalColumns,
               int32_t naturalDots) {
  const int32_t n = framed.height();
  const bool onGrid = grid && grid->valid();
  const int64_t s0 = onGrid ? int64_t{y} - grid->top : 0;
  const int64_t d0 = onGrid ? grid->firstRowAt(s0) : 0;
  auto canvasRows = [&](int32_t dots) { return onGrid ? grid->rowsFor(s0, d0, dots) : dots; };
  // The element takes the canvas rows its dot rows take on the print, so that what lies next to
  // it on the canvas lies next to it on the print. The canvas shows the dots one row each from its
  // top: a dot row is not a whole number of canvas rows, and rows shown twice here and there would
  // make the bars on the screen other bars than the print's.
  const int64_t rows = std::max<int64_t>(canvasRows(n), n);
  if (int64_t{framed.width()} * rows > kMaxRasterPixels) return false;
  if (!chargeRaster(int64_t{framed.width()} * rows, 4, e.raster.bytes())) return false;
  ColorBitmap shown(framed.width(), static_cast<int32_t>(rows), kColorWhite);
  for (int32_t k = 0; k < n; ++k) std::copy_n(framed.row(k), framed.width(), shown.row(k));
  MonoBitmap dots(framed.width(), n, kMonoWhite);
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < framed.width(); ++c)
      if (isInk(framed.at(c, r))) dots.set(c, r, kMonoBlack);
  e.raster.setColor(std::move(shown));
  e.raster.printDots = std::move(dots);
  e.raster.drawnToSize = true;
  e.rect = {x, y, clampToInt32(int64_t{x} + e.raster.width()), clampToInt32(int64_t{y} + e.raster.height())};
  e.naturalRect = {x, y, clampToInt32(int64_t{x} + naturalColumns), clampToInt32(int64_t{y} + canvasRows(naturalDots))};
  e.showRaster = 1;
  e.reserved = 0;
  return true;
}

// The room and the frame of a framed code round a picture already turned.
ColorBitmap withFrame(const CText& e, const ColorBitmap& turned, int32_t room) {
  CText framing;
  framing.frameWidth = e.frameWidth;
  if (!rotateRaster(framing, turned, 0, room)) return ColorBitmap();
  return framing.raster.color;
}

}  // namespace

BarcodeOutcome renderZintBarcode(CText& e, int32_t x, int32_t y, const DotRowGrid* grid, Ui& ui) {
  const ZintOptions options = zintOptionsOf(e);
  const ZintSymbol symbol = encodeZint(e.barcodeSymbology, e.text.str(), options);
  if (!symbol.ok()) {
    keepPlacement(e, x, y);
    return {BarcodeOutcome::Refused, gbkToUtf8Lossy(symbol.error)};
  }
  const int q = quartersOf(e.rotation);
  const ColorBitmap turned = rotateQuarter(moduleImage(symbol), q);
  const bool linear = e.barcodeSymbology == kSymbologyGs1_128;
  const CodeStretch stretch = codeStretch(e);
  // A stretch takes the module in whole dots (a matrix code by the mean of its two scales) and a
  // linear code's bars as tall as it says.
  const int32_t base = options.moduleDots;
  const int32_t dots = wholeModules(base, linear ? stretch.along : (stretch.along + stretch.across) / 2);
  const int32_t f = frameOf(e), room = barcodeRoom(f);
  // As for the library's bars, the frame's room comes out of the bar height.
  const int32_t bars = std::clamp(e.barcodeHeight - room, 1, 4096);
  const int32_t tallBars = std::clamp<int32_t>(static_cast<int32_t>(std::lround(bars * stretch.across)), 1, 4096);
  BarcodeOutcome outcome;
  outcome.note = joinedWarnings(symbol.warnings);
  auto tooLarge = [&] {
    keepPlacement(e, x, y);
    return BarcodeOutcome{BarcodeOutcome::NotLoaded, "条码图片太大"};
  };
  if (int64_t{turned.width()} * turned.height() * dots * std::max(dots, tallBars) > kMaxRasterPixels) return tooLarge();
  if (linear && !(q & 1)) {
    // Bars standing across the head: the modules run along the travel, one canvas column is whole
    // dots, and the bars squeeze onto the head's rows as any picture does.
    const ColorBitmap drawn = enlarged(turned, dots, tallBars);
    if (!place(e, rotateQuarter(drawn, (4 - q) % 4), x, y, room, ui)) return tooLarge();
    e.raster.drawnToSize = true;
    e.raster.module = dots;
    e.naturalRect.right = clampToInt32(int64_t{x} + turned.width() * base + room);
    e.naturalRect.bottom = clampToInt32(int64_t{y} + bars + room);
    e.reserved = 0;
    return outcome;
  }
  // Modules running down the head are whole dot rows of the print, laid on the rows the element's
  // place falls on.
  const ColorBitmap drawn = linear ? enlarged(turned, tallBars, dots) : enlarged(turned, dots, dots);
  ColorBitmap framed = withFrame(e, drawn, room);
  if (framed.empty()) return tooLarge();
  const int32_t naturalColumns = (linear ? bars : turned.width() * base) + room;
  if (!placeDots(e, std::move(framed), x, y, grid, naturalColumns, turned.height() * base + room)) return tooLarge();
  e.raster.module = dots;
  return outcome;
}

}  // namespace mq
