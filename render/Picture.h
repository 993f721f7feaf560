#pragma once
// Picture and barcode elements: a BMP picture (a file chosen by the user, or the one the barcode
// library draws) turned by a quarter turn into the element's colour raster, with its frame.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Raster.h"
#include "render/DotRows.h"

namespace mq {

class BarvelBinding;
class CText;
class Ui;

// The filePath a new barcode element gets. The program never opens this name: every barcode is
// drawn into the program's own scratch file (BarcodeScratchFile), which this name stands for.
inline constexpr const char* kBarcodeFileName = "c:\\1.bmp";

// Longest barcode data handed to the library, in bytes.
inline constexpr std::size_t kMaxBarcodeText = 255;
// Longest data a barcode of the symbology may be given, in bytes: the library's limit for its
// symbologies; for libzint's, what the element's text holds (the symbology itself then says
// whether the data fits).
std::size_t maxBarcodeText(int32_t symbology);

// The file the barcode library writes and the program then loads: private to this process
// (created with mkstemp, mode 0600, in $XDG_RUNTIME_DIR when that is the user's own, else in the
// temporary folder), made on first use and removed when the object goes.
class BarcodeScratchFile {
 public:
  BarcodeScratchFile() = default;
  ~BarcodeScratchFile();
  BarcodeScratchFile(const BarcodeScratchFile&) = delete;
  BarcodeScratchFile& operator=(const BarcodeScratchFile&) = delete;

  // Makes the file if it is not there yet. False when no private file can be made.
  bool ensure();
  // Empties the file (making it first when needed), so that a library call that writes nothing
  // leaves nothing to load rather than an older barcode.
  bool clear();
  // Empty until ensure() succeeded.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Builds the element's raster from a loaded picture turned counterclockwise by `rotation` (0, 900,
// 1800, 2700; any other value leaves it unturned), keeping its colours. `room` white pixels are
// added on the left of and above the turned picture before the frame's shift. With a frameWidth f
// above 0 the content is shifted 3f pixels up and left and a red frame f pixels wide is drawn along
// (1, 1), (W - 1, 1), (W - 1, H - 1), (1, H - 1). False (nothing changed) when the raster would be
// larger than a raster may be.
bool rotateRaster(CText& e, const ColorBitmap& picture, int32_t rotation, int32_t room = 0);

// The element's frame width as drawn: a negative stored width is no frame.
int32_t frameOf(const CText& e);

// Loads filePath, turns, frames and places the picture at (x, y). A file that does not load leaves
// a 10 x 10 rectangle, no raster and showRaster 0; a file that loads but cannot be made into a
// raster gives "导入背景图失败!" ("提示").
void renderPicture(CText& e, int32_t x, int32_t y, Ui& ui);

// What drawing a barcode came to; `reason` (UTF-8) says why when it is not Drawn.
struct BarcodeOutcome {
  enum Kind { Drawn, NoLibrary, Refused, NotLoaded } kind = Drawn;
  std::string reason;
  // Drawn GS1 data: the AIs GS1 asks the product to carry beside it that it lacks (UTF-8), "" else.
  std::string note;
  bool drawn() const { return kind == Drawn; }
};

// The text the barcode library is given for a barcode's data: the data itself, but for the
// library's GS1-128 symbologies (EAN128A, B and C, 20 to 22), whose data is checked as GS1 data
// (bracketed, or the element string itself) and handed over as the element string with a group
// separator (0x1D, FNC1 in the symbol) after every field of variable length but the last. Nothing,
// with the reason (UTF-8) in `why`, when the data is refused.
// `note`, when given, receives what the GS1 data lacks that the product should carry (UTF-8).
std::optional<std::string> barvelText(int32_t symbology, const std::string& data, std::string* why,
                                      std::string* note = nullptr);

// Asks the barcode library for the element's barcode in the scratch file, then loads, turns and
// frames it as a picture; reserved := 0. A framed barcode gets room for the frame's shift, so every
// bar stays; the room comes out of barcodeHeight, so the framed symbol is barcodeHeight tall (wide,
// turned a quarter) and a caption one barcodeHeight below its top stands clear of it. Without the library, or when no barcode comes back, the element keeps its raster and
// its natural size, placed at (x, y), and the outcome says why.
// Turned a quarter, the bars' widths run down the head and the code prints as whole dots
// (printDots) on the rows of `grid` its place falls on. A stretch is taken in whole modules along
// the bars' widths and as the bars' height across (codeStretch): the element is its raster's size.
BarcodeOutcome renderBarcode(CText& e, int32_t x, int32_t y, const BarvelBinding* barvel, BarcodeScratchFile& scratch,
                             Ui& ui, const DotRowGrid* grid = nullptr);

// A code's stored stretch, held to sane values: `along` the way its modules run (scaleX upright,
// scaleY turned a quarter), `across` the other way.
struct CodeStretch {
  double along = 1.0, across = 1.0;
};
CodeStretch codeStretch(const CText& e);
// The whole module nearest to `module` stretched by `scale`, 1 .. kMaxModuleDots.
int32_t wholeModules(int32_t module, double scale);


// Draws a barcode of libzint's symbologies (100..104) by the options it holds: each module
// `moduleDots` printed dots across and down (its stretch taken in whole modules), turned by its
// rotation and framed. A code whose modules run down the head prints as whole dots (printDots),
// its canvas raster showing it on the rows of `grid` (when given) the element's place falls on. A linear GS1-128 keeps barcodeHeight for its
// bars (less the frame's room). Data the symbology cannot take is Refused with the reason, drawing
// nothing: the element keeps its raster.
BarcodeOutcome renderZintBarcode(CText& e, int32_t x, int32_t y, const DotRowGrid* grid, Ui& ui);

// The room a framed barcode gets on its left and top: the frame's shift twice, so the symbol sits
// 3f pixels inside every edge.
int32_t barcodeRoom(int32_t frameWidth);

// The file a stored picture path names on this system: the path's GBK bytes as UTF-8 (the names of
// the file system), or the bytes as they are when they are not GBK.
std::string picturePathOnDisk(const std::string& filePath);

}  // namespace mq
