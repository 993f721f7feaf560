#pragma once
// Renders elements by kind for the document and for clones.
#include <optional>
#include <string>

#include "model/CText.h"
#include "render/Picture.h"

namespace mq {

class BarvelBinding;
class Ui;

class Renderer : public ElementRenderer {
 public:
  explicit Renderer(Ui& ui) : ui_(ui) {}
  void renderText(CText& e, int32_t x, int32_t y) override;
  void renderPicture(CText& e, int32_t x, int32_t y) override;
  void renderBarcode(CText& e, int32_t x, int32_t y) override;
  bool barcodeDrawn(std::string* why = nullptr) const override;
  void layoutFor(const PrintOptions& options, double ppiX, double ppiY) override;
  Ui& ui() { return ui_; }

  // The bound barcode library; without one (or with one that has no Make) barcode elements keep
  // their raster and the library is never called.
  void setBarvel(const BarvelBinding* barvel) { barvel_ = barvel; }
  const BarvelBinding* barvel() const { return barvel_; }
  bool barcodesAvailable() const;
  // How the last renderBarcode went: a print must not go out with bars that were not drawn anew.
  const BarcodeOutcome& lastBarcode() const { return lastBarcode_; }
  // Why the element's barcode cannot be drawn as it stands (UTF-8), or nothing when it can, or when
  // there is no library (barcodes are then never drawn). The element itself is left as it is.
  std::optional<std::string> barcodeRefusal(const CText& e);
  // The print's dot rows, for the symbols whose modules are whole dots (libzint's); without them a
  // module is as many drawing rows as it is dots.
  void setDotRows(const DotRowGrid& grid) { grid_ = grid; }
  const DotRowGrid& dotRows() const { return grid_; }
  // The file the library draws into and the program loads from (also for the barcode dialog).
  BarcodeScratchFile& barcodeScratch() { return scratch_; }

 private:
  Ui& ui_;
  const BarvelBinding* barvel_ = nullptr;
  BarcodeScratchFile scratch_;
  BarcodeOutcome lastBarcode_;
  DotRowGrid grid_;
};

}  // namespace mq
