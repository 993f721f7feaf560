#pragma once
#include <functional>
#include <vector>
// The property dialogs as real windows: each call runs the dialog modally over the parent window
// and, on OK, stores the dialog's values into the element (see editor/PropertyDialogs.h).
#include <cstdint>
#include <memory>

#include "editor/PropertyDialogs.h"
#include "model/CMarquillDoc.h"
#include "ui/dialogs/Choosers.h"
#include "ui/dialogs/DialogServices.h"

class QWidget;

namespace mq {

class Clock;
class Renderer;
class Ui;

class QtPropertyDialogs : public PropertyDialogs {
 public:
  // `parent`: the window the dialogs stand over (the main frame); `ui`: where their messages go;
  // `renderer`: the bound barcode library and its scratch file, for the barcode preview;
  // `clock`: the time of a barcode's date segment. All must outlive this object.
  QtPropertyDialogs(QWidget* parent, Ui& ui, Renderer& renderer, const Clock& clock);
  ~QtPropertyDialogs() override;

  bool fixedText(CText& e, DialogUse use) override;
  bool dateTime(CText& e, DialogUse use) override;
  bool counter(CText& e, DialogUse use) override;
  bool picture(CText& e, DialogUse use) override;
  bool measure(CText& e, DialogUse use) override;
  bool barcode(CText& barcode, CText& caption, DialogUse use) override;
  bool externalData(ExternalDataChoice& choice, DialogUse use) override;

  // The row count of the sheet last read by the external-data dialog, kept between openings
  // and checked against the end row.
  int32_t sheetRowCount() const { return sheetRowCount_; }

  // The file box and font chooser (Qt's unless set; for tests). Not owned.
  void setFileChooser(FileChooser* files);
  void setFontChooser(FontChooser* fonts);
  // The ports of the document's heads, which the measure dialog refuses for an instrument.
  void setHeadPorts(std::function<std::vector<int32_t>()> ports) { headPorts_ = std::move(ports); }
  // The scale the label's pixels are of: the font dialog's sizes in points are taken at it.
  void setLabelPpi(std::function<int32_t()> ppi) { qtFonts_.setLabelPpi(std::move(ppi)); }
  // The label's elements, whose external-data elements a barcode's caption part can take (null:
  // none).
  void setLabel(std::function<const ElementList*()> label) { label_ = std::move(label); }

 private:
  DialogServices services();

  QWidget* parent_;
  Ui& ui_;
  Renderer& renderer_;
  const Clock& clock_;
  QtFileChooser qtFiles_;
  QtFontChooser qtFonts_;
  FileChooser* files_;
  FontChooser* fonts_;
  int32_t sheetRowCount_ = 0;
  std::function<std::vector<int32_t>()> headPorts_;
  std::function<const ElementList*()> label_;
};

}  // namespace mq
