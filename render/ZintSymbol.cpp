#include "render/ZintSymbol.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/CText.h"
#include "platform/Gbk.h"
#include "render/Gs1.h"

namespace mq {
namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

bool ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool moduleAt(const zint_symbol& s, int row, int column) { return (s.encoded_data[row][column >> 3] >> (column & 7)) & 1; }

constexpr std::size_t kMaxGs1_128Characters = 48;
constexpr int32_t kPdf417RowModules = 3;

// libzint ends a field with FNC1 unless its AI's first two digits are in its own list of
// predefined lengths, which still holds 23 (AI 235 is of variable length now).
bool zintEndsFieldItself(std::string_view ai) {
  const int two = (ai[0] - '0') * 10 + (ai[1] - '0');
  return !((two >= 0 && two <= 4) || (two >= 11 && two <= 20) || two == 23 || (two >= 31 && two <= 36) || two == 41);
}

// The GS1 data as libzint takes it without checking it again (the program's own table checks it):
// bracketed fields, and where a field of variable length that is not the last would get no FNC1
// from libzint, an explicit one ('[', which libzint's encoders read as FNC1 in GS1 data and which
// no GS1 field can hold).
std::string zintGs1Input(const std::vector<Gs1Field>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out += "(" + fields[i].ai + ")" + fields[i].data;
    if (i + 1 < fields.size() && gs1NeedsSeparator(fields[i].ai) && !zintEndsFieldItself(fields[i].ai)) out += '[';
  }
  return out;
}

// Why libzint refused, in the program's words: its own text is English.
std::string zintRefusal(int rc, int32_t symbology) {
  const std::string name = zintSymbologyName(symbology);
  switch (rc) {
    case ZINT_ERROR_TOO_LONG: return gbk("数据太多，放不进") + name;
    case ZINT_ERROR_INVALID_DATA: return gbk("数据中有") + name + gbk("不能编码的字符");
    case ZINT_ERROR_INVALID_OPTION: return name + gbk("的选项不对");
    case ZINT_ERROR_MEMORY: return gbk("内存不足，") + name + gbk("无法生成");
    default: return name + gbk("无法生成（错误码") + std::to_string(rc) + gbk("）");
  }
}

// Data Matrix ECC 200's rectangular sizes, smallest first (zint's option_2 values 25..30), then the
// rectangular extensions (DMRE, ISO/IEC 21471) by height, so a symbol too large for the standard
// rectangles stays as short as it can on a head 128 dots tall: 8 rows (8x48 to 8x144), 12 (12x64,
// 12x88), 16x64, 20 (20x36 to 20x64), 22x48, 24 (24x48, 24x64), 26 (26x40 to 26x64).
constexpr int kRectangularSizes[] = {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                                     37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48};

}  // namespace

bool isZintSymbology(int32_t s) { return s >= kFirstZintSymbology && s <= kLastZintSymbology; }
bool isGs1Symbology(int32_t s) {
  return s == kSymbologyGs1DataMatrix || s == kSymbologyGs1_128 || s == kSymbologyGs1QrCode;
}
bool hasQrLevel(int32_t s) { return s == kSymbologyQrCode || s == kSymbologyGs1QrCode; }
bool hasDataMatrixShape(int32_t s) { return s == kSymbologyDataMatrix || s == kSymbologyGs1DataMatrix; }

const char* zintSymbologyName(int32_t s) {
  switch (s) {
    case kSymbologyQrCode: return "QR Code";
    case kSymbologyDataMatrix: return "Data Matrix";
    case kSymbologyGs1DataMatrix: return "GS1 DataMatrix";
    case kSymbologyGs1_128: return "GS1-128";
    case kSymbologyPdf417: return "PDF417";
    case kSymbologyGs1QrCode: return "GS1 QR Code";
    default: return "";
  }
}

ZintOptions zintOptionsOf(const CText& e) {
  ZintOptions o;
  if (e.moduleSize() >= 1 && e.moduleSize() <= kMaxModuleDots) o.moduleDots = e.moduleSize();
  if (hasQrLevel(e.barcodeSymbology) && e.errorCorrection() >= 1 && e.errorCorrection() <= 4) o.qrLevel = e.errorCorrection();
  if (hasDataMatrixShape(e.barcodeSymbology)) o.rectangular = e.codeShape() == 1;
  return o;
}

void setZintOptions(CText& e, const ZintOptions& o) {
  e.moduleSize() = o.moduleDots;
  if (hasQrLevel(e.barcodeSymbology)) e.errorCorrection() = o.qrLevel;
  else if (hasDataMatrixShape(e.barcodeSymbology)) e.codeShape() = o.rectangular ? 1 : 0;
  else e.errorCorrection() = 0;
}

ZintSymbol encodeZint(int32_t symbology, std::string_view data, const ZintOptions& options) {
  ZintSymbol out;
  if (!isZintSymbology(symbology)) {
    out.error = gbk("不是这里的条码类型");
    return out;
  }
  if (data.empty()) {
    out.error = gbk("没有条码数据");
    return out;
  }
  std::string input;
  const bool gs1 = isGs1Symbology(symbology);
  if (gs1) {
    const Gs1Check check = checkGs1(data);
    if (!check.ok()) {
      out.error = check.error;
      return out;
    }
    // GS1-128 carries at most 48 data characters: the AIs, their data and the FNC1 separators.
    const std::size_t characters = gs1DataCharacters(check.fields);
    if (symbology == kSymbologyGs1_128 && characters > kMaxGs1_128Characters) {
      out.error = gbk("GS1-128最多") + std::to_string(kMaxGs1_128Characters) + gbk("个数据字符（含分隔符），这里有") +
                  std::to_string(characters) + gbk("个");
      return out;
    }
    out.warnings = check.warnings;
    input = zintGs1Input(check.fields);
  } else {
    auto utf8 = gbkToUtf8(data);
    if (!utf8) {
      out.error = gbk("条码数据不是GBK文字");
      return out;
    }
    input = std::move(*utf8);
  }

  auto encodeOnce = [&](int sizeOption) -> SymbolPtr {
    SymbolPtr s(ZBarcode_Create());
    if (!s) return nullptr;
    s->show_hrt = 0;
    s->input_mode = gs1 ? (GS1_MODE | GS1PARENS_MODE | GS1NOCHECK_MODE) : UNICODE_MODE;
    switch (symbology) {
      case kSymbologyQrCode:
      case kSymbologyGs1QrCode:  // GS1 mode: FNC1 first, "]Q3"
        s->symbology = BARCODE_QRCODE;
        s->option_1 = std::clamp(options.qrLevel, 1, 4);
        break;
      case kSymbologyDataMatrix:
      case kSymbologyGs1DataMatrix:
        s->symbology = BARCODE_DATAMATRIX;
        if (sizeOption) s->option_2 = sizeOption;
        else s->option_3 = DM_SQUARE;
        break;
      case kSymbologyGs1_128: s->symbology = BARCODE_GS1_128; break;
      case kSymbologyPdf417: s->symbology = BARCODE_PDF417; break;
    }
    // Text beyond ASCII goes as UTF-8 under ECI 26, which readers turn back into the same text.
    if (!gs1 && !ascii(input)) s->eci = 26;
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(input.data()),
                                   static_cast<int>(input.size()));
    if (rc >= ZINT_ERROR) {
      out.error = zintRefusal(rc, symbology);
      return nullptr;
    }
    return s;
  };

  SymbolPtr s;
  if ((symbology == kSymbologyDataMatrix || symbology == kSymbologyGs1DataMatrix) && options.rectangular) {
    for (int size : kRectangularSizes)
      if ((s = encodeOnce(size))) break;
  } else {
    s = encodeOnce(0);
  }
  if (!s) {
    if (out.error.empty()) out.error = gbk("条码无法生成");
    return out;
  }
  out.error.clear();
  out.columns = s->width;
  const bool linear = symbology == kSymbologyGs1_128;
  out.dark.resize(static_cast<std::size_t>(s->width) * static_cast<std::size_t>(s->rows));
  for (int r = 0; r < s->rows; ++r) {
    // PDF417's rows are at least three modules tall, as its readers expect; the others' rows are
    // what the encoder gives (a matrix code's are one module).
    const int32_t least = symbology == kSymbologyPdf417 ? kPdf417RowModules : 1;
    out.rowHeight.push_back(linear ? 0 : std::max(least, static_cast<int32_t>(std::lround(s->row_height[r]))));
    for (int c = 0; c < s->width; ++c) out.dark[static_cast<std::size_t>(r) * s->width + c] = moduleAt(*s, r, c);
  }
  return out;
}

}  // namespace mq
