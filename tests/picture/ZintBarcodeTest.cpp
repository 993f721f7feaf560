#include <gtest/gtest.h>

#include <string>

#include "model/CText.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Gs1.h"
#include "render/Picture.h"
#include "render/ZintSymbol.h"
#include "tests/support/Decode.h"

namespace mq {
namespace {

CText symbol(int32_t symbology, const std::string& gbkData, ZintOptions o = {}, int32_t rotation = 0,
             int32_t frame = 0) {
  CText e;
  e.kind = kKindBarcode;
  e.barcodeSymbology = symbology;
  e.barcodeHeight = 40;
  e.rotation = rotation;
  e.frameWidth = frame;
  e.filePath = kBarcodeFileName;
  e.text = gbkData;
  setZintOptions(e, o);
  return e;
}

// What a scanner reports: the text, GS1 data in its bracketed form.
std::string scanned(const ZXing::Result& r) {
  if (!r.isValid()) return "(nothing read)";
  if (r.contentType() == ZXing::ContentType::GS1) {
    std::string t = r.text();
    return t.empty() || t[0] == '(' ? t : gs1Bracketed(t);
  }
  return r.text();
}

TEST(ZintBarcode, EverySymbologyScansAsItsDataOrIsRefused) {
  const std::string longText(255, 'M');  // the longest data a barcode element holds
  const std::string gs1 = "(01)09501101530003(17)270630(10)LOT42";
  const std::string chinese = "批号：甲-042 生产日期 2026年12月25日";
  struct Case {
    int32_t symbology;
    std::string utf8;
    ZintOptions options;
    const char* refused;  // nullptr: must scan as the data
  } cases[] = {
      {kSymbologyQrCode, "https://example.com/p?id=42", {}, nullptr},
      {kSymbologyQrCode, chinese, {}, nullptr},
      {kSymbologyQrCode, longText, {2, 4}, nullptr},
      {kSymbologyQrCode, std::string(1274, 'x'), {2, 4}, "数据太多，放不进QR Code"},  // past version 40-H
      {kSymbologyDataMatrix, "LOT42 0815", {}, nullptr},
      {kSymbologyDataMatrix, chinese, {}, nullptr},
      {kSymbologyDataMatrix, longText, {}, nullptr},
      {kSymbologyDataMatrix, "LOT42 0815", {2, 2, true}, nullptr},
      {kSymbologyDataMatrix, std::string(100, 'a'), {2, 2, true}, nullptr},  // a DMRE rectangle holds it
      {kSymbologyDataMatrix, std::string(400, 'a'), {2, 2, true}, "数据太多，放不进Data Matrix"},  // no rectangle holds it
      {kSymbologyGs1DataMatrix, gs1, {}, nullptr},
      {kSymbologyGs1DataMatrix, "(00)106141411234567897(7003)2706301159(21)SN-0001(3103)001250", {}, nullptr},
      {kSymbologyGs1DataMatrix, gs1, {3, 2, true}, nullptr},
      {kSymbologyGs1DataMatrix, "(01)09501101530003(17)270631", {}, "(17) 270631：日期不存在"},
      {kSymbologyGs1DataMatrix, "(10)批号", {}, "(10) 批号：第1个字符 '批'"},
      {kSymbologyGs1DataMatrix, "LOT42", {}, "GS1数据要以括号中的应用标识符开头"},
      {kSymbologyGs1_128, gs1, {}, nullptr},
      // 48 characters, the two separators counted.
      {kSymbologyGs1_128, "(21)" + std::string(19, '9') + "(10)" + std::string(19, 'Z') + "(20)01", {}, nullptr},
      {kSymbologyGs1_128, "(21)" + std::string(20, '9') + "(10)" + std::string(20, 'Z') + "(20)01", {}, "GS1-128最多48个数据字符（含分隔符），这里有50个"},
      // A field of variable length is ended by FNC1 whether or not libzint knows it as such.
      {kSymbologyGs1_128, "(235)ABC123(10)LOT1", {}, nullptr},
      {kSymbologyGs1DataMatrix, "(235)ABC123(10)LOT1", {}, nullptr},
      {kSymbologyGs1DataMatrix, "(01)09501101530003(7040)1A2B(7240)PROTO-7", {}, nullptr},
      {kSymbologyGs1_128, "(01)09501101530003(7011)270101(10)L1", {}, nullptr},
      {kSymbologyGs1DataMatrix, "(01)09501101530003(3912)000123", {}, "(3912) 000123：货币代码000不存在"},
      {kSymbologyGs1_128, "(01)09501101530004", {}, "(01) 09501101530004：校验位应为3"},
      {kSymbologyGs1QrCode, gs1, {}, nullptr},
      {kSymbologyGs1QrCode, "(235)ABC123(10)LOT1", {2, 4}, nullptr},
      {kSymbologyGs1QrCode, "(01)09501101530004", {}, "(01) 09501101530004：校验位应为3"},
      {kSymbologyPdf417, "LOT42 0815", {}, nullptr},
      {kSymbologyPdf417, chinese, {}, nullptr},
      {kSymbologyPdf417, longText, {}, nullptr},
      {kSymbologyQrCode, "", {}, "没有条码数据"},
  };
  RecordingUi ui;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(zintSymbologyName(c.symbology)) + " " + c.utf8.substr(0, 40));
    CText e = symbol(c.symbology, gbk(c.utf8), c.options);
    const std::string refusal = renderZintBarcode(e, 10, 20, nullptr, ui).reason;
    if (c.refused) {
      EXPECT_NE(refusal.find(c.refused), std::string::npos) << refusal;
      EXPECT_EQ(e.naturalRect.width(), 0);  // nothing drawn
      continue;
    }
    ASSERT_EQ(refusal, "");
    ASSERT_TRUE(e.raster.isColor);
    EXPECT_EQ(e.rect.left, 10);
    EXPECT_EQ(e.rect.top, 20);
    const ZXing::Result r = test::decodeResult(e.raster.color, c.options.moduleDots > 2 ? 2 : 3);
    EXPECT_EQ(scanned(r), c.utf8);
    // GS1 data is marked as such by the FNC1 at its start.
    if (isGs1Symbology(c.symbology)) EXPECT_EQ(r.contentType(), ZXing::ContentType::GS1);
    if (c.symbology == kSymbologyGs1QrCode) EXPECT_EQ(r.symbologyIdentifier(), "]Q3");
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST(ZintBarcode, OptionsShapeTheSymbol) {
  RecordingUi ui;
  auto size = [&](CText e) {
    EXPECT_TRUE(renderZintBarcode(e, 0, 0, nullptr, ui).drawn());
    return std::pair{e.naturalRect.width(), e.naturalRect.height()};
  };
  const std::string data = "LOT42-0815-2026";
  // Module size: the symbol grows by whole modules; QR Code's levels need more modules for more
  // correction; Data Matrix turns rectangular on request.
  const auto [w2, h2] = size(symbol(kSymbologyQrCode, data, {2, 2}));
  const auto [w3, h3] = size(symbol(kSymbologyQrCode, data, {3, 2}));
  EXPECT_EQ(w2, 2 * 21);
  EXPECT_EQ(h2, w2);
  EXPECT_EQ(w3, 3 * 21);
  EXPECT_GT(size(symbol(kSymbologyQrCode, std::string(30, 'A'), {1, 4})).first,
            size(symbol(kSymbologyQrCode, std::string(30, 'A'), {1, 1})).first);
  const auto [dw, dh] = size(symbol(kSymbologyDataMatrix, data, {1}));
  EXPECT_EQ(dw, dh);
  const auto [rw, rh] = size(symbol(kSymbologyDataMatrix, data, {1, 2, true}));
  EXPECT_GT(rw, rh);
  // Past the standard rectangles (16 x 48 at most), a DMRE size stays as low as the data allows.
  const auto [ew, eh] = size(symbol(kSymbologyDataMatrix, std::string(100, 'a'), {1, 2, true}));
  EXPECT_GT(ew, 48);
  EXPECT_LE(eh, 26);
  // A quarter turn stands the symbol on its side; GS1-128's bars keep their height across it.
  const auto [gw, gh] = size(symbol(kSymbologyGs1_128, "(10)LOT42", {2}));
  EXPECT_EQ(gh, 40);
  EXPECT_EQ(size(symbol(kSymbologyGs1_128, "(10)LOT42", {2}, 900)), std::pair(gh, gw));
  CText turned = symbol(kSymbologyGs1DataMatrix, "(10)LOT42", {2}, 2700, 2);
  ASSERT_TRUE(renderZintBarcode(turned, 0, 0, nullptr, ui).drawn());
  EXPECT_EQ(scanned(test::decodeResult(turned.raster.color)), "(10)LOT42");
  // Options out of range in a file read as their defaults.
  CText odd = symbol(kSymbologyQrCode, data);
  odd.counterDigits = 99;
  odd.counterValue = -3;
  EXPECT_EQ(zintOptionsOf(odd), ZintOptions{});
}

}  // namespace
}  // namespace mq
