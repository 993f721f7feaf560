#include "editor/dialogs/BarcodeDialogs.h"

#include <algorithm>

#include "editor/dialogs/ExternalDataDialog.h"
#include "editor/dialogs/Preview.h"
#include "model/CText.h"
#include "platform/Bmp.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Barvel.h"
#include "render/Counter.h"
#include "render/Date.h"
#include "render/Parts.h"
#include "render/Picture.h"
#include "render/Renderer.h"
#include "platform/UiText.h"

namespace mq {
namespace {

const std::array<std::string, 12>& monthNames() {
  static const CText names;
  return names.monthNames;
}

bool digitsOnly(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int32_t clampField(BarcodeDialog::Field f, int32_t v) {
  switch (f) {
    case BarcodeDialog::Field::Height: return v >= 400 ? 400 : v;
    case BarcodeDialog::Field::FrameWidth: return v > 3 ? 4 : v;
    case BarcodeDialog::Field::Width: return v > 9 ? 10 : v;
  }
  return v;
}

std::string tooLongMessage(int32_t symbology, std::size_t bytes) {
  return withArgs(uiGbk("BarcodeDialogs", "条码数据太长：条码数据最多%1个字节，现在有%2个字节。请在“数据格式”中缩短数据。"),
                  {std::to_string(maxBarcodeText(symbology)), std::to_string(bytes)});
}

// A segment's text is kept in a part of 255 bytes at most, from which every print composes the
// data: a longer one would print cut.
std::string segmentTooLong(const BarcodeSegments& segments) {
  for (std::size_t i = 0; i < segments.size(); ++i)
    if (segments[i].text.size() > CText::kPartTextCapacity - 1)
      return withArgs(uiGbk("BarcodeDialogs", "条码数据太长：第%1段最多%2个字节，现在有%3个字节。请把它分成几段。"),
                      {std::to_string(i + 1), std::to_string(CText::kPartTextCapacity - 1),
                       std::to_string(segments[i].text.size())});
  return "";
}

}  // namespace

// --- segments ---

BarcodeSegments segmentsOf(const CText& e) {
  BarcodeSegments s;
  for (std::size_t i = 0; i < 3; ++i) {
    BarcodeSegment& g = s[i];
    g.kind = e.partKind[i];
    g.text = e.partText[i].str();
    g.digits = e.partDigits[i];
    g.value = e.partValue[i];
    g.suffix = e.partSuffix[i];
    g.max = e.partMax[i];
    g.min = e.partMin[i];
    g.repeat = e.partRepeat[i];
    g.repeatCount = e.partRepeatCount[i];
    g.step = e.partStep[i];
    g.loop = e.partLoop[i];
    g.down = e.partDown[i];
    g.dateFormat = e.partDateFormat[i];
    g.yearOffset = e.partYearOffset[i];
    g.monthOffset = e.partMonthOffset[i];
    g.dayOffset = e.partDayOffset[i];
    g.weekOffset = e.partWeekOffset[i];
  }
  return s;
}

void storeSegments(CText& e, const BarcodeSegments& s) {
  for (std::size_t i = 0; i < 3; ++i) {
    const BarcodeSegment& g = s[i];
    e.partKind[i] = g.kind;
    e.partText[i] = g.text;
    e.partDigits[i] = g.digits;
    e.partValue[i] = g.value;
    e.partSuffix[i] = g.suffix;
    e.partMax[i] = g.max;
    e.partMin[i] = g.min;
    e.partRepeat[i] = g.repeat;
    e.partRepeatCount[i] = g.repeatCount;
    e.partStep[i] = g.step;
    e.partLoop[i] = g.loop;
    e.partDown[i] = g.down;
    e.partDateFormat[i] = g.dateFormat;
    e.partYearOffset[i] = g.yearOffset;
    e.partMonthOffset[i] = g.monthOffset;
    e.partDayOffset[i] = g.dayOffset;
    e.partWeekOffset[i] = g.weekOffset;
  }
}

std::string DateSegmentDialog::text(const Clock& clock) const { return formatDate(params(), clock, monthNames()); }

// --- 外部数据 ---

namespace {

std::string columnText(int32_t column) {
  if (column >= 1 && column <= 26)
    return withArgs(uiGbk("BarcodeDialogs", "第%1列（%2）"),
                    {std::to_string(column), std::string(1, static_cast<char>('A' + column - 1))});
  return withArgs(uiGbk("BarcodeDialogs", "第%1列"), {std::to_string(column)});
}

// What an element of `file` and `column` reads, as the lists show it.
std::string readsText(const std::string& file, const std::string* sheet, int32_t column) {
  if (const std::string pool = poolOfPath(file); !pool.empty())
    return withArgs(uiGbk("BarcodeDialogs", "代码池：%1"), {pool});
  std::string t = withArgs(uiGbk("BarcodeDialogs", "表格文件：%1"), {file});
  if (sheet) t += withArgs(uiGbk("BarcodeDialogs", "，表单：%1"), {*sheet});
  if (column > 0) t += withArgs(uiGbk("BarcodeDialogs", "，%1"), {columnText(column)});
  return t;
}

}  // namespace

std::string ExternalSource::caption() const { return readsText(file, &sheet, column); }

std::vector<ExternalSource> externalSources(const ElementList& list) {
  std::vector<ExternalSource> out;
  for (const auto& p : list) {
    const CText& e = *p;
    if (!e.is(ElementKind::External) || e.filePath.empty()) continue;
    const bool known = std::any_of(out.begin(), out.end(), [&](const ExternalSource& s) {
      return s.file == e.filePath && s.column == e.column();
    });
    if (!known) out.push_back({e.filePath, e.sheet(), e.column(), barcodeDataFromCaption(e)});
  }
  return out;
}

std::string ExternalPartDialog::emptyNote() {
  return uiGbk("ExternalPartDialog", "标签上没有外部数据元素。请先放一个外部数据元素（表格的一列或代码池），条码的这一部分才能取它喷印的内容。");
}

// --- 条码数据类型 ---

BarcodeDataDialog::BarcodeDataDialog(const BarcodeSegments& from, std::vector<ExternalSource> from_sources)
    : rows(from), sources(std::move(from_sources)) {
  for (std::size_t i = 0; i < 3; ++i) listKind[i] = rows[i].kind >= 0 && rows[i].kind < kKindCount ? rows[i].kind : -1;
}

std::string BarcodeDataDialog::kindText(int kind) {
  static const char* const kinds[kKindCount] = {uiNoop("BarcodeDataDialog", "无"), uiNoop("BarcodeDataDialog", "固定文本"),
                                                uiNoop("BarcodeDataDialog", "计数器"), uiNoop("BarcodeDataDialog", "日期时间"),
                                                uiNoop("BarcodeDataDialog", "外部数据")};
  return kind >= 0 && kind < kKindCount ? uiGbk("BarcodeDataDialog", kinds[kind]) : std::string();
}

int BarcodeDataDialog::sourceOf(const BarcodeSegment& g, const std::vector<ExternalSource>& sources) {
  if (g.kind != kKindExternal || g.suffix.empty()) return -1;
  // The print's own rule (externalPartSource): the first element of the file, of the column when
  // the part names one.
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i].file == g.suffix && (g.value == 0 || sources[i].column == g.value)) return static_cast<int>(i);
  return -1;
}

void BarcodeDataDialog::kindChosen(int row, int kind) {
  if (row < 0 || row >= 3) return;
  const auto r = static_cast<std::size_t>(row);
  listKind[r] = kind;
  if (kind == 0) {
    rows[r].kind = 0;
    rows[r].text.clear();
  }
}

void BarcodeDataDialog::pressRow(int row, SegmentDialogRunner& run, const Clock& clock) {
  if (row < 0 || row >= 3) return;
  BarcodeSegment& g = rows[static_cast<std::size_t>(row)];
  switch (listKind[static_cast<std::size_t>(row)]) {
    case 1: {
      TextSegmentDialog d{g.text};
      if (!run.runText(d)) return;
      g.kind = 1;
      g.text = d.text;
      return;
    }
    case 2: {
      CounterSegmentDialog d;
      if (g.kind == 2)
        d.counter.load({g.digits, g.value, g.min, g.max, g.step, g.repeat, g.suffix, g.down != 0, g.loop != 0});
      if (!run.runCounter(d)) return;
      const CounterValues v = d.counter.values();
      // Confirmed as it was: the counter goes on where it is, its repetitions included.
      if (g.kind == 2 && v.digits == g.digits && v.value == g.value && v.min == g.min && v.max == g.max &&
          v.repeat == g.repeat && v.step == g.step && v.suffix == g.suffix && v.loop == (g.loop != 0) &&
          v.down == (g.down != 0))
        return;
      g.kind = 2;
      // The number as the counter prints it, so the data matches the first print even when the
      // field was left shorter than the digit count.
      g.text = counterNumberText(v.value, v.digits) + v.suffix;
      g.digits = v.digits;
      g.value = v.value;
      g.min = v.min;
      g.max = v.max;
      g.repeat = v.repeat;
      g.step = v.step;
      g.suffix = v.suffix;
      g.loop = v.loop ? 1 : 0;
      g.down = v.down ? 1 : 0;
      g.repeatCount = 0;
      return;
    }
    case 3: {
      DateSegmentDialog d;
      if (g.kind == 3) d.date.load({g.dateFormat, g.yearOffset, g.monthOffset, g.dayOffset, g.weekOffset});
      if (!run.runDate(d)) return;
      const DateParams p = d.params();
      g.kind = 3;
      g.dateFormat = p.format;
      g.yearOffset = p.yearOffset;
      g.monthOffset = p.monthOffset;
      g.dayOffset = p.dayOffset;
      g.weekOffset = p.weekOffset;
      g.text = d.text(clock);
      return;
    }
    case kKindExternal: {
      ExternalPartDialog d{sources, sourceOf(g, sources)};
      if (d.chosen < 0 && g.kind != kKindExternal && sources.size() == 1) d.chosen = 0;
      if (!run.runExternal(d) || d.chosen < 0 || d.chosen >= static_cast<int>(sources.size())) return;
      const ExternalSource& s = sources[static_cast<std::size_t>(d.chosen)];
      // Nothing of a counter or date the row held before stays with it.
      g = BarcodeSegment{};
      g.kind = kKindExternal;
      g.suffix = s.file;
      g.value = s.column;
      // What the element shows now; every print puts the element's code of that print here.
      g.text = s.text;
      return;
    }
    default: return;
  }
}

// --- 条码属性编辑框 ---

const char* BarcodeDialog::symbologyName(int index) {
  if (isZintSymbology(index)) return zintSymbologyName(index);
  return barvel::isSymbology(index) ? barvel::kSymbologies[index].listName : "";
}

int BarcodeDialog::listCount() { return kSymbologyCount + (kLastZintSymbology - kFirstZintSymbology + 1); }

int32_t BarcodeDialog::listedSymbology(int position) {
  if (position < 0 || position >= listCount()) return -1;
  return position < kSymbologyCount ? position : kFirstZintSymbology + (position - kSymbologyCount);
}

int BarcodeDialog::listPosition(int32_t s) {
  if (s >= 0 && s < kSymbologyCount) return s;
  if (isZintSymbology(s)) return kSymbologyCount + (s - kFirstZintSymbology);
  return -1;
}

std::string BarcodeDialog::listedName(int position) { return symbologyName(listedSymbology(position)); }

const char* BarcodeDialog::knownAs(int32_t symbology) {
  return barvel::isSymbology(symbology) ? barvel::kSymbologies[symbology].knownAs : "";
}

std::string BarcodeDialog::listedCaption(int position) {
  const int32_t s = listedSymbology(position);
  const std::string name = symbologyName(s);
  const std::string known = knownAs(s);
  return known.empty() || known == name ? name : name + " - " + known;
}

bool BarcodeDialog::twoDimensional(int32_t s) {
  return s == kSymbologyQrCode || s == kSymbologyDataMatrix || s == kSymbologyGs1DataMatrix || s == kSymbologyPdf417;
}

BarcodeDialog::Number& BarcodeDialog::number(Field f) {
  return f == Field::Height ? height_ : f == Field::FrameWidth ? frame_ : width_;
}
const BarcodeDialog::Number& BarcodeDialog::number(Field f) const {
  return f == Field::Height ? height_ : f == Field::FrameWidth ? frame_ : width_;
}

void BarcodeDialog::set(Field f, int32_t v) {
  Number& n = number(f);
  n.value = clampField(f, v);
  n.text = std::to_string(n.value);
}

bool BarcodeDialog::typed(Field f, std::string_view text) {
  if (!digitsOnly(text)) return false;
  Number& n = number(f);
  const int32_t typedValue = CounterFields::parse(text);
  n.value = clampField(f, typedValue);
  n.text = n.value == typedValue ? std::string(text) : std::to_string(n.value);
  return true;
}

const std::string& BarcodeDialog::fieldText(Field f) const { return number(f).text; }
int32_t BarcodeDialog::value(Field f) const { return number(f).value; }

void BarcodeDialog::open(const CText& barcode, const CText& caption, DialogUse use) {
  last_ = Preview::Empty;
  picture_.reset();
  refusal_.clear();
  note_.clear();
  zint = {};
  opened_ = {};
  if (use == DialogUse::Create) {
    symbology = 3;
    data.clear();
    controls = ElementControls();
    captionFont = startingFont(nullptr, kCaptionFontHeight);
    segments = {};
    set(Field::Height, 40);
    set(Field::FrameWidth, 0);
    set(Field::Width, 0);
    return;
  }
  symbology = barcode.barcodeSymbology;
  if (isZintSymbology(symbology)) zint = zintOptionsOf(barcode);
  data = barcode.text.str();
  controls.load(barcode);
  // A caption whose font was never set (no face, no size) gets the new barcode's caption font.
  const bool captionFontSet = !caption.logFont.faceName.empty() || caption.logFont.height != 0;
  captionFont = startingFont(captionFontSet ? &caption.logFont : nullptr, kCaptionFontHeight);
  // The caption's parts are the ones that print and that a run advances; a barcode made without
  // parts in its caption keeps them in its own record.
  segments = segmentsOf(caption);
  if (std::all_of(segments.begin(), segments.end(), [](const BarcodeSegment& s) { return s.kind == 0; }))
    segments = segmentsOf(barcode);
  opened_ = segments;
  const int32_t frame = frameOf(barcode);
  set(Field::Height, static_cast<int32_t>(std::max<int64_t>(0, int64_t{barcode.barcodeHeight} - int64_t{6} * frame)));
  set(Field::FrameWidth, barcode.frameWidth);
  set(Field::Width, 0);
}

BarcodeDataDialog BarcodeDialog::dataDialog() const {
  const bool any = std::any_of(segments.begin(), segments.end(), [](const BarcodeSegment& s) { return s.kind != 0; });
  return BarcodeDataDialog(any ? segments : BarcodeSegments{}, sources);
}

void BarcodeDialog::dataAccepted(const BarcodeDataDialog& d) {
  segments = d.rows;
  data = segments[0].text + segments[1].text + segments[2].text;
}

std::vector<BarcodeDialog::PartRow> BarcodeDialog::partRows() const {
  std::vector<PartRow> rows;
  for (int i = 0; i < 3; ++i) {
    const BarcodeSegment& g = segments[static_cast<std::size_t>(i)];
    if (g.kind <= 0 || g.kind >= BarcodeDataDialog::kKindCount) continue;
    PartRow r{i, BarcodeDataDialog::kindText(g.kind), g.text, {}};
    if (g.kind == 2) {
      r.format = withArgs(uiGbk("BarcodeDialog", "%1位，步长%2，%3至%4"), {std::to_string(g.digits), std::to_string(g.step),
                                                                          std::to_string(g.min), std::to_string(g.max)});
      if (g.down) r.format += uiGbk("BarcodeDialog", "，递减");
      if (g.loop) r.format += uiGbk("BarcodeDialog", "，循环");
      if (g.repeat > 0)
        r.format += withArgs(uiGbk("BarcodeDialog", "，每个数值额外重复%1次"), {std::to_string(g.repeat)});
    } else if (g.kind == 3) {
      r.format = dateFormatLabel(g.dateFormat);
    } else if (g.kind == BarcodeDataDialog::kKindExternal) {
      const int at = BarcodeDataDialog::sourceOf(g, sources);
      if (at >= 0) r.format = sources[static_cast<std::size_t>(at)].caption();
      else r.format = readsText(g.suffix, nullptr, g.value) + uiGbk("BarcodeDialog", "（标签上已没有这个外部数据元素）");
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

void BarcodeDialog::editPart(int part, SegmentDialogRunner& run, const Clock& clock) {
  if (part < 0 || part >= 3 || segments[static_cast<std::size_t>(part)].kind <= 0) return;
  BarcodeDataDialog d = dataDialog();
  d.pressRow(part, run, clock);
  dataAccepted(d);
}

BarcodeDialog::Preview BarcodeDialog::preview(Renderer& renderer, Ui& ui, bool tell) {
  picture_.reset();
  refusal_.clear();
  note_.clear();
  const bool external = std::any_of(segments.begin(), segments.end(),
                                    [](const BarcodeSegment& g) { return g.kind == BarcodeDataDialog::kKindExternal; });
  auto fail = [&](Preview p, std::string text, const char* caption) {
    // Until a print fills it, an external-data part holds what its element shows now (a pool's
    // name, a column's first cell), and the barcode is drawn on the canvas from that too.
    if (p == Preview::BadData && external) text += uiGbk("BarcodeDialog", "（外部数据部分按它的元素现在显示的内容编码）");
    last_ = p;
    if (p == Preview::BadData || p == Preview::TooLong) refusal_ = text;
    if (tell && !text.empty()) ui.warning(text, uiGbk("BarcodeDialog", caption));
    return p;
  };
  if (data.empty()) return last_ = Preview::Empty;
  if (data.size() > maxBarcodeText(symbology))
    return fail(Preview::TooLong, tooLongMessage(symbology, data.size()), uiNoop("BarcodeDialog", "提醒"));
  if (const std::string why = segmentTooLong(segments); !why.empty()) return fail(Preview::TooLong, why, uiNoop("BarcodeDialog", "提醒"));
  if (isZintSymbology(symbology)) {
    // Drawn as the print draws it, upright and without its frame.
    CText e;
    e.setKind(ElementKind::Barcode);
    e.barcodeSymbology = symbology;
    e.barcodeHeight = std::max(height_.value, 1);
    e.text = data;
    setZintOptions(e, zint);
    const BarcodeOutcome drawn = renderZintBarcode(e, 0, 0, &renderer.dotRows(), ui);
    if (!drawn.drawn()) return fail(Preview::BadData, uiGbk("BarcodeDialog", "输入的数据格式不对：") + utf8ToGbkLossy(drawn.reason), uiNoop("BarcodeDialog", "提醒"));
    note_ = utf8ToGbkLossy(drawn.note);
    picture_ = fittedPreview(e.raster.color, kBarcodePreviewWidth, kBarcodePreviewHeight);
    return last_ = Preview::Shown;
  }
  if (!renderer.barcodesAvailable()) return last_ = Preview::NoLibrary;
  BarcodeScratchFile& scratch = renderer.barcodeScratch();
  if (!scratch.clear()) return fail(Preview::NotLoaded, uiGbk("BarcodeDialog", "导入背景图失败!"), uiNoop("BarcodeDialog", "提示"));
  std::string why, note;
  const std::optional<std::string> text = barvelText(symbology, data, &why, &note);
  if (!text) return fail(Preview::BadData, uiGbk("BarcodeDialog", "输入的数据格式不对：") + utf8ToGbkLossy(why), uiNoop("BarcodeDialog", "提醒"));
  const int32_t result = renderer.barvel()->make()(text->c_str(), symbology, height_.value, scratch.path().c_str());
  if (result < 0)
    return fail(Preview::BadData,
                uiGbk("BarcodeDialog", "输入的数据格式不对：") +
                    utf8ToGbkLossy(renderer.barvel()->refusal(*text, symbology, height_.value)),
                uiNoop("BarcodeDialog", "提醒"));
  auto bmp = loadBmp(scratch.path());
  if (!bmp) return fail(Preview::NotLoaded, uiGbk("BarcodeDialog", "导入背景图失败!"), uiNoop("BarcodeDialog", "提示"));
  picture_ = stretchedPreview(*bmp, kBarcodePreviewWidth, kBarcodePreviewHeight);
  note_ = utf8ToGbkLossy(note);
  return last_ = Preview::Shown;
}

bool BarcodeDialog::ok(Ui& ui) const {
  if (data.size() > maxBarcodeText(symbology)) {
    ui.warning(tooLongMessage(symbology, data.size()), uiGbk("BarcodeDialog", "提醒"));
    return false;
  }
  if (const std::string why = segmentTooLong(segments); !why.empty()) {
    ui.warning(why, uiGbk("BarcodeDialog", "提醒"));
    return false;
  }
  if (last_ == Preview::BadData) {
    ui.warning(refusal_, uiGbk("BarcodeDialog", "提醒"));
    return false;
  }
  return true;
}

std::string BarcodeDialog::setBackQuestion() const {
  for (std::size_t i = 0; i < 3; ++i) {
    const BarcodeSegment &was = opened_[i], &now = segments[i];
    if (was.kind != 2 || now.kind != 2) continue;
    const bool back = now.down ? now.value > was.value : now.value < was.value;
    if (!back) continue;
    return withArgs(uiGbk("BarcodeDialog", "序列号将回到 %1，已打印的序号会重复。继续？"),
                    {counterNumberText(now.value, now.digits)});
  }
  return {};
}

void BarcodeDialog::store(CText& barcode, CText& caption) const {
  barcode.text = data;
  storeSegments(barcode, segments);
  storeSegments(caption, segments);
  barcode.barcodeSymbology = symbology;
  barcode.barcodeHeight = height_.value;
  if (isZintSymbology(symbology)) setZintOptions(barcode, zint);
  barcode.frameWidth = frame_.value;
  controls.store(barcode, nullptr);
  caption.logFont = captionFont;
  caption.logFont.escapement = caption.rotation;
}

}  // namespace mq
