#include "ui/dialogs/QtPropertyDialogs.h"

#include "editor/dialogs/BarcodeDialogs.h"
#include "editor/dialogs/ElementDialogs.h"
#include "editor/dialogs/ExternalDataDialog.h"
#include "ui/dialogs/Accessibility.h"
#include "ui/dialogs/BarcodeWindows.h"
#include "ui/dialogs/ElementWindows.h"
#include "ui/dialogs/ExternalDataWindow.h"
#include "ui/dialogs/StorePools.h"

namespace mq {
namespace {

// Opens the logic on the element, runs its window and stores on OK.
template <class Logic, class Window>
bool run(DialogServices s, QWidget* parent, CText& e, DialogUse use) {
  Logic d;
  d.open(e, use);
  Window w(s, d, parent);
  if (w.exec() != QDialog::Accepted) return false;
  d.store(e);
  return true;
}

}  // namespace

QtPropertyDialogs::QtPropertyDialogs(QWidget* parent, Ui& ui, Renderer& renderer, const Clock& clock)
    : parent_(parent), ui_(ui), renderer_(renderer), clock_(clock), qtFonts_(ui), files_(&qtFiles_), fonts_(&qtFonts_) {
  installAccessibleNames();
}

QtPropertyDialogs::~QtPropertyDialogs() = default;

void QtPropertyDialogs::setFileChooser(FileChooser* files) { files_ = files ? files : &qtFiles_; }
void QtPropertyDialogs::setFontChooser(FontChooser* fonts) { fonts_ = fonts ? fonts : &qtFonts_; }

DialogServices QtPropertyDialogs::services() { return {ui_, renderer_, clock_, *files_, *fonts_}; }

bool QtPropertyDialogs::fixedText(CText& e, DialogUse use) {
  return run<FixedTextDialog, FixedTextWindow>(services(), parent_, e, use);
}
bool QtPropertyDialogs::dateTime(CText& e, DialogUse use) {
  return run<DateTimeDialog, DateTimeWindow>(services(), parent_, e, use);
}
bool QtPropertyDialogs::counter(CText& e, DialogUse use) {
  return run<CounterDialog, CounterWindow>(services(), parent_, e, use);
}
bool QtPropertyDialogs::picture(CText& e, DialogUse use) {
  return run<PictureDialog, PictureWindow>(services(), parent_, e, use);
}
bool QtPropertyDialogs::measure(CText& e, DialogUse use) {
  MeasureDialog d;
  d.open(e, use);
  if (headPorts_) d.headPorts = headPorts_();
  DialogServices s = services();
  MeasureWindow w(s, d, parent_);
  if (w.exec() != QDialog::Accepted) return false;
  d.store(e);
  return true;
}

bool QtPropertyDialogs::barcode(CText& barcode, CText& caption, DialogUse use) {
  BarcodeDialog d;
  d.open(barcode, caption, use);
  if (label_)
    if (const ElementList* list = label_()) d.sources = externalSources(*list);
  DialogServices s = services();
  BarcodeWindow w(s, d, parent_);
  if (w.exec() != QDialog::Accepted) return false;
  d.store(barcode, caption);
  return true;
}

bool QtPropertyDialogs::externalData(ExternalDataChoice& choice, DialogUse use) {
  // The store is opened only when the operator turns to its pools.
  ExternalDataDialog d(ui_, sheetRowCount_, configuredStorePools, importConfiguredStorePool);
  if (use == DialogUse::Edit) d.initFrom(choice.path, choice.sheet, choice.startRow, choice.endRow, choice.column, choice.font);
  else d.init(dialogLogFont());
  DialogServices s = services();
  ExternalDataWindow w(s, d, parent_);
  if (w.exec() != QDialog::Accepted) return false;
  choice.path = d.chosenPath;
  choice.sheet = d.chosenSheet;
  choice.startRow = d.startRow;
  choice.endRow = d.endRow;
  choice.column = d.column;
  choice.font = d.font();
  return true;
}

}  // namespace mq
