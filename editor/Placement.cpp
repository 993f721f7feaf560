// The canvas's flows that add, edit and delete elements: placement by tool with its dialog first,
// the double-click edit, and the quick-settings font change.
#include <algorithm>
#include <cmath>

#include "editor/Canvas.h"
#include "editor/PropertyDialogs.h"
#include "editor/dialogs/GbkEntry.h"
#include "exceldata/ColumnTexts.h"
#include "exceldata/ExcelReader.h"
#include "editor/dialogs/ExternalDataDialog.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PrintJob.h"
#include "render/Counter.h"
#include "render/Date.h"
#include "render/Parts.h"
#include "render/Picture.h"
#include "platform/UiText.h"

namespace mq {
namespace {

bool pictureFileExists(const CText& e) { return !e.filePath.empty() && fileExists(picturePathOnDisk(e.filePath)); }

// The three data segments travel with the caption, which composes them before every print, and
// with the barcode, whose dialog opens on them.
void copySegments(const CText& from, CText& to) {
  for (std::size_t i = 0; i < CText::kPartCount; ++i) to.setPart(i, from.part(i));
}

bool segmentsNeedUpdates(const CText& e) {
  // Counter, date and external parts (and any kind after them) change from one print to the next.
  for (std::size_t i = 0; i < CText::kPartCount; ++i)
    if (e.partKindOf(i) > PartKind::Fixed) return true;
  return false;
}

std::string dateText(const CText& e, const Clock& clock) {
  return formatDate(e.dateParams(), clock, e.monthNames) + " ";
}

}  // namespace

void Canvas::endTool() {
  tool_ = kToolNone;
  notifyState();
}

namespace {
// Counts a flow whose dialogs are open, so the dates are not renewed under it.
struct DialogsOpen {
  explicit DialogsOpen(int32_t& n) : n_(n) { ++n_; }
  ~DialogsOpen() { --n_; }
  int32_t& n_;
};
}  // namespace

void Canvas::create(int32_t x, int32_t y) {
  const DialogsOpen open(dialogsOpen_);
  const int32_t tool = tool_;
  bool made = false;
  switch (tool) {
    case kToolText:
    case kToolDate:
    case kToolCounter: made = createText(static_cast<ElementKind>(tool), x, y); break;
    case kToolPicture: made = createPicture(x, y); break;
    case kToolExternal: made = createExternal(x, y); break;
    case kToolBarcode: made = createBarcode(x, y); break;
    case kToolMeasure: made = createMeasure(x, y); break;
    default: break;
  }
  endTool();
  if (!made) return;
  refreshCellViews();
  // The new element is the selection, and the quick settings show it (its last part: a barcode,
  // not its caption; the last column of a workbook).
  if (!extra_.empty()) invalidateAll();
  clearExtra();
  selected_ = static_cast<int32_t>(doc_.displayList.size()) - 1;
  const CText& e = *doc_.displayList.back();
  storeQuick(e);
  quick_.load();
  if (e.is(ElementKind::Picture) || e.is(ElementKind::Barcode)) quick_.disable();
  invalidateElement(e);
  notifyState();
  checkpoint(withArgs(uiGbk("Canvas", "新建%1"), {elementKindName(tool)}));
}

std::pair<int32_t, int32_t> Canvas::nextPlacement() const {
  const Rect area = editArea();
  if (doc_.displayList.empty()) return {area.left + 10, area.top + 10};
  // Right of the last element, or under the row when that would leave the label.
  const Rect& last = doc_.displayList.back()->rect;
  if (last.right + 10 + 20 < area.right) return {last.right + 10, last.top};
  return {area.left + 10, last.bottom + 10};
}

void Canvas::append(std::unique_ptr<CText> e, int32_t shift) {
  e->showRaster = 1;
  // The reference copy is the element at its natural size with its corner where the (shifted)
  // click point lies at the reference zoom; the displayed copy is drawn from it at the zoom.
  const Rect natural = e->naturalRect;
  const Rect ref = referenceFromDisplayed(
      {e->rect.left + shift, e->rect.top + shift, e->rect.left + shift, e->rect.top + shift}, zoom_, scale_);
  auto r = std::make_unique<CText>(*e);
  r->rect = {ref.left, ref.top, ref.left + natural.width(), ref.top + natural.height()};
  r->naturalRect = r->rect;
  r->scaleX = r->scaleY = 1.0;
  e->scaleX = e->scaleY = 1.0;
  e->rect = displayedFromReference(r->rect, zoom_, scale_);
  doc_.displayList.push_back(std::move(e));
  doc_.printList.push_back(std::move(r));
  doc_.changed = 1;
  applyZoom();
}

bool Canvas::createText(ElementKind kind, int32_t x, int32_t y) {
  auto e = std::make_unique<CText>();
  e->setKind(kind);
  const bool ok = kind == ElementKind::Text   ? dialogs_.fixedText(*e, DialogUse::Create)
                  : kind == ElementKind::Date ? dialogs_.dateTime(*e, DialogUse::Create)
                                      : dialogs_.counter(*e, DialogUse::Create);
  if (!ok) return false;
  if (kind == ElementKind::Text && e->text.empty()) return false;
  doc_.changed = 1;
  switch (kind) {
    case ElementKind::Text: e->text = e->text.str() + " "; break;
    case ElementKind::Date:
      e->text = dateText(*e, clock_);
      doc_.options.autoUpdate = 1;
      break;
    default:
      e->text = counterElementText(*e);
      doc_.options.autoUpdate = 1;
      break;
  }
  e->recreateFont();
  doc_.renderer().renderText(*e, x, y);
  append(std::move(e));
  return true;
}

bool Canvas::createPicture(int32_t x, int32_t y) {
  auto e = std::make_unique<CText>();
  e->setKind(ElementKind::Picture);
  if (!dialogs_.picture(*e, DialogUse::Create) || !pictureFileExists(*e)) return false;
  doc_.changed = 1;
  doc_.renderer().renderPicture(*e, x, y);
  append(std::move(e));
  return true;
}

std::optional<Canvas::SheetStart> Canvas::readSheetStart(const ExternalDataChoice& choice) {
  const std::string caption = uiGbk("Canvas", "提醒");
  auto onDisk = gbkToUtf8(choice.path);
  if (!onDisk || !fileExists(*onDisk)) {
    ui_.warning(uiGbk("Canvas", "你选择的文件不存在"), caption);
    return std::nullopt;
  }
  ExcelReader reader;
  SheetStart start;
  struct Busy {
    CanvasHost* host;
    explicit Busy(CanvasHost* h) : host(h) {
      if (host) host->setBusy(true);
    }
    ~Busy() {
      if (host) host->setBusy(false);
    }
  } busy(host_);
  if (!reader.Open(choice.path, choice.sheet) || !reader.OpenSheet(start.letters)) {
    const std::string message = openFailureMessage(reader, choice.sheet);
    reader.Close();
    ui_.warning(message, caption);
    return std::nullopt;
  }
  reader.ReadRow(start.firstRow);
  reader.Close();
  return start;
}

namespace {

// An external-data element of the dialog's choice showing `text` in `column`, laid out at (x, y).
std::unique_ptr<CText> externalElement(const ExternalDataChoice& choice, int32_t column, const std::string& text,
                                       ElementRenderer& renderer, int32_t x, int32_t y) {
  auto e = std::make_unique<CText>();
  e->setKind(ElementKind::External);
  e->filePath = choice.path;
  e->sheet() = choice.sheet;
  e->logFont = choice.font;
  e->nextRow() = choice.startRow;
  e->endRow() = choice.endRow;
  e->column() = column;
  e->text = text;
  e->recreateFont();
  renderer.renderText(*e, x, y);
  return e;
}

}  // namespace

bool Canvas::createExternal(int32_t x, int32_t y) {
  // Pool elements read no workbook: beside them the label may still load one.
  for (const auto& d : doc_.displayList)
    if (d->is(ElementKind::External) && readsWorkbookPath(d->filePath)) {
      ui_.warning(uiGbk("Canvas", "只能加载一个Excel文档"), uiGbk("Canvas", "提醒"));
      return false;
    }
  ExternalDataChoice choice;
  if (!dialogs_.externalData(choice, DialogUse::Create)) return false;
  if (const std::string pool = readsWorkbookPath(choice.path) ? std::string()
                               : !poolOfPath(choice.path).empty() ? poolOfPath(choice.path) : fieldOfPath(choice.path);
      !pool.empty()) {
    // One element, in the column the dialog gave (the first for a new one); until a print takes
    // a code (or the field's value) it shows the pool's (or the field's) name.
    doc_.changed = 1;
    append(externalElement(choice, std::max(1, choice.column), pool, doc_.renderer(), x, y));
    doc_.options.autoUpdate = 1;
    return true;
  }
  const auto start = readSheetStart(choice);
  if (!start) return false;
  const auto texts = columnElementTexts(start->letters, start->firstRow);
  if (texts.empty()) return false;
  doc_.changed = 1;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    append(externalElement(choice, static_cast<int32_t>(k + 1), texts[k], doc_.renderer(), x, y),
           static_cast<int32_t>(30 * k));
  }
  doc_.options.autoUpdate = 1;
  return true;
}

bool Canvas::editExternal(std::size_t i) {
  CText& d = *doc_.displayList[i];
  ExternalDataChoice choice;
  choice.path = d.filePath;
  choice.sheet = d.sheet();
  choice.startRow = d.nextRow();
  choice.endRow = d.endRow();
  choice.column = std::max(1, d.column());
  choice.font = d.logFont;
  if (!dialogs_.externalData(choice, DialogUse::Edit)) return false;
  const bool own = !readsWorkbookPath(choice.path);  // a pool or a field: this element's alone
  std::optional<SheetStart> start;
  if (!own && !(start = readSheetStart(choice))) return false;
  const auto texts = start ? columnElementTexts(start->letters, start->firstRow) : std::vector<std::string>{};
  // The label reads one workbook: its every external-data element follows the new source; this
  // one takes the column and the font chosen. A pool is this element's alone, and the elements
  // of other pools keep theirs.
  for (std::size_t k = 0; k < doc_.displayList.size(); ++k) {
    CText& e = *doc_.displayList[k];
    if (!e.is(ElementKind::External)) continue;
    if (k != i && (own || !readsWorkbookPath(e.filePath))) continue;
    const CText& r = *doc_.printList[k];
    const double fx = stretchFactor(r.rect.width(), r.naturalRect.width());
    const double fy = stretchFactor(r.rect.height(), r.naturalRect.height());
    e.filePath = choice.path;
    e.sheet() = choice.sheet;
    e.nextRow() = choice.startRow;
    e.endRow() = choice.endRow;
    if (k == i) {
      e.column() = choice.column;
      e.logFont = choice.font;
    }
    const auto column = static_cast<std::size_t>(std::max(1, e.column()) - 1);
    if (own)
      e.text = !poolOfPath(choice.path).empty() ? poolOfPath(choice.path) : fieldOfPath(choice.path);
    else
      e.text = column < texts.size() ? texts[column] : std::string(1, ExcelReader::kColumnLetters[std::min<std::size_t>(column, 25)]);
    e.showRaster = 1;
    forget(e);
    e.recreateFont();
    doc_.renderer().renderText(e, e.rect.left, e.rect.top);
    rerendered(k, fx, fy);
  }
  doc_.options.autoUpdate = 1;
  applyZoom();
  storeQuick(d);
  quick_.load();
  return true;
}

bool Canvas::createBarcode(int32_t x, int32_t y) {
  auto barcode = std::make_unique<CText>();
  auto caption = std::make_unique<CText>();
  barcode->setKind(ElementKind::Barcode);
  caption->setKind(ElementKind::Caption);
  if (!dialogs_.barcode(*barcode, *caption, DialogUse::Create)) return false;
  const std::string data = barcode->text.str();
  if (data.empty()) return false;
  barcode->barcodeHeight += 6 * std::max(0, barcode->frameWidth);
  // The bars carry the data with its own blanks, and the caption shows what they carry (a check
  // digit, a leading zero), as every print does.
  const std::string carried = symbolData(barcode->barcodeSymbology, data);
  barcode->text = carried;
  barcode->filePath = kBarcodeFileName;
  doc_.renderer().renderBarcode(*barcode, x, y);
  // A barcode that is not drawn (no library, data refused) would be an invisible element behind
  // its caption: it is not placed.
  if (std::string why; !doc_.renderer().barcodeDrawn(&why)) {
    ui_.warning(uiGbk("Canvas", "不能放置条码：") + utf8ToGbkLossy(why), uiGbk("Canvas", "提醒"));
    return false;
  }
  doc_.changed = 1;
  caption->setKind(ElementKind::Caption);
  caption->text = carried + " ";
  caption->rotation = barcode->rotation;
  caption->mirror = barcode->mirror;
  caption->locked = barcode->locked;
  copySegments(*barcode, *caption);
  caption->recreateFont();
  // The caption goes below the barcode as drawn: turned a quarter, the bars reach below the bar
  // height, which is where an upright barcode's caption stands.
  doc_.renderer().renderText(*caption, x, y + barcode->naturalRect.height());
  // A code that cannot print whole where it is put, with its quiet zone, is not placed: it would
  // not scan from the print.
  {
    CText reference(*barcode);
    const int32_t z = zoom(), ox = scale_.ox(), oy = scale_.oy();
    const Rect& r = barcode->rect;
    reference.rect = {ox + ((r.left - ox) * 2) / z, oy + ((r.top - oy) * 2) / z, 0, 0};
    reference.rect.right = reference.rect.left + r.width() * 2 / z;
    reference.rect.bottom = reference.rect.top + r.height() * 2 / z;
    if (const std::string why = codeFitRefusal(reference); !why.empty()) {
      ui_.warning(uiGbk("Canvas", "不能放置条码：") + why, uiGbk("Canvas", "提醒"));
      return false;
    }
  }
  const bool updates = segmentsNeedUpdates(*barcode);
  append(std::move(caption));
  append(std::move(barcode));
  if (updates) doc_.options.autoUpdate = 1;
  return true;
}

bool Canvas::createMeasure(int32_t x, int32_t y) {
  auto e = std::make_unique<CText>();
  e->setKind(ElementKind::Measure);
  // The dialog gives the digit count, the unit and the value's blanks until one is received.
  if (!dialogs_.measure(*e, DialogUse::Create)) return false;
  doc_.changed = 1;
  e->fillMeasureText();
  e->recreateFont();
  doc_.renderer().renderText(*e, x, y);
  append(std::move(e));
  // Each print shows the value measured for it.
  doc_.options.autoUpdate = 1;
  return true;
}

// --- double-click edit ---

void Canvas::rerendered(std::size_t i, double fx, double fy) {
  CText& d = *doc_.displayList[i];
  const CText& old = *doc_.printList[i];
  const int32_t nw = d.naturalRect.width(), nh = d.naturalRect.height();
  auto ref = std::make_unique<CText>(d);
  ref->showRaster = 1;
  ref->rect = {old.rect.left, old.rect.top, old.rect.left + stretchedLength(nw, fx), old.rect.top + stretchedLength(nh, fy)};
  ref->naturalRect = {old.naturalRect.left, old.naturalRect.top, old.naturalRect.left + nw, old.naturalRect.top + nh};
  ref->scaleX = stretchFactor(ref->rect.width(), nw);
  ref->scaleY = stretchFactor(ref->rect.height(), nh);
  d.rect = displayedFromReference(ref->rect, zoom_, scale_);
  doc_.printList[i] = std::move(ref);
  doc_.changed = 1;
}

void Canvas::edit(CText* target) {
  const DialogsOpen open(dialogsOpen_);
  std::size_t i = indexOf(target);
  if (i >= doc_.displayList.size()) return;
  CText& d = *doc_.displayList[i];
  CText& r = *doc_.printList[i];
  d.showRaster = 1;
  r.scaleX = stretchFactor(r.rect.width(), r.naturalRect.width());
  r.scaleY = stretchFactor(r.rect.height(), r.naturalRect.height());
  const ElementKind kind = d.elementKind();
  const bool hasCaption = i > 0 && doc_.displayList[i - 1]->is(ElementKind::Caption);

  // The dialog works on copies: a cancelled dialog, or a barcode left without data, changes nothing.
  CText work(d);
  CText captionWork = hasCaption ? CText(*doc_.displayList[i - 1]) : CText();
  // The dialog opens on what the next start sends (where the record goes on from), not on the
  // values the document last took: a counter confirmed as shown does not go back.
  if (const CText* s = startOf(i)) carryElementState(*s, work);
  if (hasCaption)
    if (const CText* s = startOf(i - 1)) carryElementState(*s, captionWork);
  const CText opened(work), openedCaption(captionWork);
  bool ok = false;
  switch (kind) {
    case ElementKind::External: editExternal(i); return;
    case ElementKind::Text: ok = dialogs_.fixedText(work, DialogUse::Edit); break;
    case ElementKind::Date: ok = dialogs_.dateTime(work, DialogUse::Edit); break;
    case ElementKind::Counter: ok = dialogs_.counter(work, DialogUse::Edit); break;
    case ElementKind::Picture: ok = dialogs_.picture(work, DialogUse::Edit); break;
    case ElementKind::Measure: ok = dialogs_.measure(work, DialogUse::Edit); break;
    case ElementKind::Barcode:
      if (!hasCaption) captionWork.setKind(ElementKind::Caption);
      ok = dialogs_.barcode(work, captionWork, DialogUse::Edit);
      break;
    default: return;  // captions are edited with their barcode; unknown kinds not at all
  }
  if (!ok) return;
  if (kind == ElementKind::Barcode && work.text.empty()) return;

  if (kind == ElementKind::Picture && !pictureFileExists(work)) {
    doc_.changed = 1;
    // A picture without its file is not kept.
    removeAt(i);
    if (selected_ >= 0) selected_ = -1;
    tool_ = kToolNone;
    notifyState();
    return;
  }

  const bool wasSideways = d.turnedSideways();
  switch (kind) {
    case ElementKind::Text: work.text = work.text.str() + " "; break;
    case ElementKind::Date: work.text = dateText(work, clock_); break;
    case ElementKind::Counter: work.text = counterElementText(work); break;
    case ElementKind::Barcode: {
      const std::string data = work.text.str();
      work.barcodeHeight += 6 * std::max(0, work.frameWidth);
      const std::string carried = symbolData(work.barcodeSymbology, data);
      work.text = carried;
      captionWork.text = carried + " ";
      captionWork.rotation = work.rotation;
      captionWork.mirror = work.mirror;
      captionWork.locked = work.locked;
      copySegments(work, captionWork);
      break;
    }
    default: break;
  }
  // Confirmed without a change: nothing is drawn again and the document stays as it was. A
  // barcode whose own copy of the parts stayed where it was made while runs advanced its
  // caption's is unchanged when it only takes the caption's.
  {
    CText before(opened);
    if (kind == ElementKind::Barcode && hasCaption) copySegments(openedCaption, before);
    if (work.sameRecord(before) && (!hasCaption || captionWork.sameRecord(openedCaption))) return;
  }
  doc_.changed = 1;

  double fx = r.scaleX, fy = r.scaleY;
  if (wasSideways != work.turnedSideways()) std::swap(fx, fy);
  const int32_t left = d.rect.left, top = d.rect.top;
  d = work;
  d.showRaster = 1;
  forget(d);
  if (kind == ElementKind::Picture) {
    doc_.renderer().renderPicture(d, left, top);
  } else if (kind == ElementKind::Barcode) {
    doc_.renderer().renderBarcode(d, left, top);
  } else {
    d.recreateFont();
    doc_.renderer().renderText(d, left, top);
  }
  rerendered(i, fx, fy);

  if (kind == ElementKind::Barcode && hasCaption) {
    CText& c = *doc_.displayList[i - 1];
    CText& cr = *doc_.printList[i - 1];
    double cx = stretchFactor(cr.rect.width(), cr.naturalRect.width());
    double cy = stretchFactor(cr.rect.height(), cr.naturalRect.height());
    if (c.turnedSideways() != captionWork.turnedSideways()) std::swap(cx, cy);
    const int32_t cl = c.rect.left, ct = c.rect.top;
    c = captionWork;
    c.showRaster = 1;
    forget(c);
    c.recreateFont();
    doc_.renderer().renderText(c, cl, ct);
    rerendered(i - 1, cx, cy);
  }
  if (kind == ElementKind::Barcode && segmentsNeedUpdates(d)) doc_.options.autoUpdate = 1;
  applyZoom();
}

// --- quick settings ---

void Canvas::quickSet(QuickProperty property, int32_t value, const std::string& face) {
  if (property == QuickProperty::Closed) {
    quick_.setShown(false);
    notifyState();
    return;
  }
  if (selected_ < 0 || static_cast<std::size_t>(selected_) >= doc_.displayList.size()) return;
  const std::size_t i = static_cast<std::size_t>(selected_);
  CText& d = *doc_.displayList[i];
  // Pictures and barcodes have no font to change.
  if (!d.isText()) return;
  LogFont& lf = d.logFont;
  switch (property) {
    case QuickProperty::Face: {
      auto entry = fonts_.find(face);
      if (!entry) return;
      LogFont next = *entry;
      next.height = lf.height;
      next.weight = lf.weight;
      next.italic = lf.italic;
      next.underline = lf.underline;
      next.escapement = d.rotation;
      next.width = 0;
      lf = next;
      break;
    }
    case QuickProperty::Height: lf.height = value; break;
    case QuickProperty::Weight: lf.weight = value; break;
    case QuickProperty::Italic: lf.italic = value ? 1 : 0; break;
    case QuickProperty::Underline: lf.underline = value ? 1 : 0; break;
    default: return;
  }
  doc_.changed = 1;
  CText& r = *doc_.printList[i];
  const double fx = stretchFactor(r.rect.width(), r.naturalRect.width());
  const double fy = stretchFactor(r.rect.height(), r.naturalRect.height());
  d.recreateFont();
  doc_.renderer().renderText(d, d.rect.left, d.rect.top);
  if (grab_ && grab_->element == &d) grab_->dx = grab_->dy = 0;
  // The element keeps its stretch and its size at the zoom: a new font is not a new placement.
  rerendered(i, fx, fy);
  applyZoom();
  static const char* keys[] = {"", "face", "height", "weight", "italic", "underline"};
  checkpoint(uiGbk("Canvas", "字体"), property == QuickProperty::Height ? std::string("quick-") + keys[2] : std::string());
}

}  // namespace mq
