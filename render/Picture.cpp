#include "render/Picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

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

bool quarterTurn(int32_t rotation) { return rotation == 0 || rotation == 900 || rotation == 1800 || rotation == 2700; }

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
    if (!rasterBudgetExceeded()) ui.messageBox(gbk("导入背景图失败!"), gbk("提示"));
    return false;
  }
  if (quarterTurn(e.rotation)) {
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
    if (err == BmpError::OutOfMemory) ui.messageBox(gbk("导入背景图失败!"), gbk("提示"));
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
  if (symbology < 20 || symbology > 22) return data;
  const Gs1Check check = checkGs1Data(data);
  if (!check.ok()) {
    if (why) *why = gbkToUtf8Lossy(check.error);
    return std::nullopt;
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
                             Ui& ui) {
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
  std::string why, note;
  const std::optional<std::string> text = barvelText(e.barcodeSymbology, data, &why, &note);
  if (!text) return kept(BarcodeOutcome::Refused, why);
  if (barvel->make()(text->c_str(), e.barcodeSymbology, bars, scratch.path().c_str()) < 0)
    return kept(BarcodeOutcome::Refused, barvel->refusal(*text, e.barcodeSymbology, bars));
  BmpError err = BmpError::None;
  auto picture = loadBmp(scratch.path(), &err);
  if (!picture) {
    if (err == BmpError::OutOfMemory) ui.messageBox(gbk("导入背景图失败!"), gbk("提示"));
    return kept(BarcodeOutcome::NotLoaded, "条码图片读不进来");
  }
  e.reserved = 0;
  if (!place(e, *picture, x, y, barcodeRoom(e.frameWidth), ui)) return kept(BarcodeOutcome::NotLoaded, "条码图片太大");
  BarcodeOutcome drawn;
  drawn.note = note;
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

// The canvas rows of `modules` (already turned as it prints) whose top is canvas row `top`: each
// module row `dots` dot rows of the print. A drawing row is black only where every dot row it falls
// on is a black module, and every dot row of a black module has a drawing row of its own module,
// so each module prints as exactly `dots` dot rows. Without a grid, or where the symbol would not
// lie on the print's rows, a module row is `dots` drawing rows.
ColorBitmap moduleRows(const ColorBitmap& modules, int32_t width, int32_t dots, int64_t top, const DotRowGrid* grid,
                       int32_t fixedHeight) {
  const int32_t w = modules.width() * width;
  auto plain = [&] {
    const int32_t per = fixedHeight > 0 ? fixedHeight : dots;
    ColorBitmap out(w, modules.height() * per, kColorWhite);
    for (int32_t y = 0; y < out.height(); ++y)
      for (int32_t x = 0; x < w; ++x) out.set(x, y, modules.at(x / width, y / per));
    return out;
  };
  if (fixedHeight > 0 || !grid || !grid->valid()) return plain();
  const int64_t s0 = top - grid->top;
  if (s0 < 0) return plain();
  // The first dot row that falls wholly on the symbol's rows, and the last one it needs.
  int64_t d0 = s0 * grid->dotRows / grid->sourceRows;
  while (d0 < grid->dotRows && grid->span(d0).first < s0) ++d0;
  const int64_t n = int64_t{modules.height()} * dots, dEnd = d0 + n - 1;
  if (dEnd >= grid->dotRows) return plain();
  const int64_t rows = grid->span(dEnd).second - s0;
  ColorBitmap out(w, static_cast<int32_t>(rows), kColorWhite);
  std::vector<uint32_t> row(static_cast<std::size_t>(modules.width()));
  for (int64_t k = 0; k < rows; ++k) {
    const int64_t s = s0 + k;
    // The dot rows this drawing row falls on.
    std::fill(row.begin(), row.end(), kColorBlack);
    bool any = false;
    for (int64_t y = std::max<int64_t>(d0 - 1, s * grid->dotRows / grid->sourceRows - 2);
         y <= (s + 1) * grid->dotRows / grid->sourceRows + 2; ++y) {
      const auto [a, b] = grid->span(y);
      if (s < a || s >= b) continue;
      any = true;
      const int64_t m = y - d0;
      for (int32_t c = 0; c < modules.width(); ++c)
        if (m < 0 || m >= n || modules.at(c, static_cast<int32_t>(m / dots)) != kColorBlack) row[static_cast<std::size_t>(c)] = kColorWhite;
    }
    if (!any) continue;
    for (int32_t x = 0; x < w; ++x) out.set(x, static_cast<int32_t>(k), row[static_cast<std::size_t>(x / width)]);
  }
  return out;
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
  // A linear symbol's bars are as tall as the element says, in drawing pixels, across or along.
  const bool linear = e.barcodeSymbology == kSymbologyGs1_128;
  const int32_t dots = options.moduleDots;
  const int32_t f = frameOf(e), room = barcodeRoom(f);
  // As for the library's bars, the frame's room comes out of the bar height.
  const int32_t bars = std::clamp(e.barcodeHeight - room, 1, 4096);
  const int64_t top = int64_t{y} + (f > 0 ? room - 3 * int64_t{f} : 0);
  ColorBitmap drawn = linear && (q & 1)
                          ? moduleRows(turned, 1, dots, top, grid, 0)
                          : moduleRows(turned, dots, dots, top, grid, linear ? bars : 0);
  if (linear && (q & 1)) {
    // Turned bars: the one module column is as wide as the bars are tall.
    ColorBitmap wide(bars, drawn.height(), kColorWhite);
    for (int32_t r = 0; r < drawn.height(); ++r)
      for (int32_t c = 0; c < bars; ++c) wide.set(c, r, drawn.at(0, r));
    drawn = std::move(wide);
  }
  e.reserved = 0;
  // place() turns the picture by the element's rotation; it is drawn turned already.
  if (!place(e, rotateQuarter(drawn, (4 - q) % 4), x, y, room, ui)) {
    keepPlacement(e, x, y);
    return {BarcodeOutcome::NotLoaded, "条码图片太大"};
  }
  BarcodeOutcome outcome;
  outcome.note = joinedWarnings(symbol.warnings);
  return outcome;
}

}  // namespace mq
