#include "editor/dialogs/ElementDialogs.h"

#include <algorithm>

#include "editor/dialogs/GbkEntry.h"
#include "editor/dialogs/Preview.h"
#include "model/CText.h"
#include "platform/Bmp.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Counter.h"
#include "render/Picture.h"
#include "platform/UiText.h"

namespace mq {

void ElementDialog::openCommon(const CText& e, DialogUse use) {
  controls.load(e);
  font = startingFont(use == DialogUse::Edit ? &e.logFont : nullptr, kElementFontHeight);
}

// --- 固定文本 ---

void FixedTextDialog::open(const CText& e, DialogUse use) {
  openCommon(e, use);
  text = use == DialogUse::Edit ? withoutTrailingSpaces(e.text.str()) : std::string();
}

void FixedTextDialog::store(CText& e) const {
  storeCommon(e);
  e.text = text;
}

// --- 日期时间 ---

void DateTimeDialog::open(const CText& e, DialogUse use) {
  openCommon(e, use);
  date = DateFields();
  if (use == DialogUse::Edit) date.load(e.dateParams());
}

void DateTimeDialog::store(CText& e) const {
  storeCommon(e);
  e.setDateParams(date.params(e.dateFormat));
}

// --- 计数器 ---

void CounterDialog::open(const CText& e, DialogUse use) {
  openCommon(e, use);
  counter = CounterFields();
  openedValue_ = openedRepeat_ = openedRepeatCount_ = 0;
  if (use == DialogUse::Edit) {
    counter.load({e.counterDigits, e.counterValue, e.counterMin, e.counterMax, e.counterStep, e.counterRepeat,
                  e.counterSuffix, e.counterDown != 0, e.counterLoop != 0});
    openedValue_ = e.counterValue;
    openedRepeat_ = e.counterRepeat;
    openedRepeatCount_ = e.counterRepeatCount;
  }
}

void CounterDialog::store(CText& e) const {
  storeCommon(e);
  const CounterValues v = counter.values();
  e.counterDigits = v.digits;
  e.counterValue = v.value;
  e.counterMin = v.min;
  e.counterMax = v.max;
  e.counterStep = v.step;
  e.counterRepeat = v.repeat;
  e.counterRepeatCount = v.value == openedValue_ && v.repeat == openedRepeat_ ? openedRepeatCount_ : 0;
  e.counterSuffix = v.suffix;
  e.counterDown = v.down ? 1 : 0;
  e.counterLoop = v.loop ? 1 : 0;
  e.text = counterElementText(e);
}

// --- 图形图片 ---

std::string PictureDialog::fileFilter() {
  return uiText("PictureDialog", "Bitmaps Files(*.bmp)|*.bmp|PNG图片(*.png)|*.png|");
}

void PictureDialog::open(const CText& e, DialogUse use) {
  controls.load(e);
  font = e.logFont;
  elementPath = use == DialogUse::Edit ? e.filePath : std::string();
  chosenPath = elementPath;
  loadPreview();
}

void PictureDialog::store(CText& e) const {
  controls.store(e, nullptr);
  e.filePath = chosenPath;
}

void PictureDialog::loadPreview() {
  preview_.reset();
  if (chosenPath.empty()) return;
  if (auto picture = loadPicture(picturePathOnDisk(chosenPath)))
    preview_ = stretchedPreview(*picture, kPicturePreviewWidth, kPicturePreviewHeight);
}

void PictureDialog::chosen(const std::string& path, Ui& ui) {
  chosenPath = path;
  preview_.reset();
  if (!fileExists(picturePathOnDisk(path))) {
    ui.warning(uiGbk("PictureDialog", "你选择的文件不存在"), uiGbk("PictureDialog", "提醒"));
    return;
  }
  loadPreview();
  if (!preview_) ui.error(uiGbk("PictureDialog", "导入背景图失败!"), uiGbk("PictureDialog", "提示"));
}

void PictureDialog::clear() {
  chosenPath.clear();
  preview_.reset();
}

// --- 度量衡控件 ---

void MeasureDialog::open(const CText& e, DialogUse use) {
  openCommon(e, use);
  if (use == DialogUse::Create) {
    port = 0;
    digits = 6;
    unit = gbk("米");
    return;
  }
  port = e.measurePort >= 1 && e.measurePort <= kPortCount ? e.measurePort - 1 : -1;
  digits = e.frameWidth;
  unit = e.measureUnit.str();
  if (!unit.empty() && unit.back() == ' ') unit.pop_back();
}

void MeasureDialog::spinDigits(bool up) {
  if (up && digits < kMaxDigits) ++digits;
  if (!up && digits > 1) --digits;
}

bool MeasureDialog::ok(Ui& ui) const {
  if (port < 0) return true;
  const int32_t n = port + 1;
  for (std::size_t k = 0; k < headPorts.size(); ++k) {
    if (headPorts[k] != n) continue;
    // One line is either a machine's or an instrument's: both on one would garble each other.
    ui.warning(withArgs(uiGbk("MeasureDialog", "串口%1已由第%2台机器使用，请为测量仪器选择另一个串口。"),
                        {std::to_string(n), std::to_string(k + 1)}),
               uiGbk("MeasureDialog", "提醒"));
    return false;
  }
  return true;
}

void MeasureDialog::store(CText& e) const {
  storeCommon(e);
  if (port >= 0) e.measurePort = port + 1;
  e.frameWidth = digits;
  e.measureUnit = unit + " ";
  e.measureText = std::string(static_cast<std::size_t>(std::clamp<int32_t>(digits, 0, CText::kMeasureCapacity - 1)), ' ');
  e.fillMeasureText();
}

}  // namespace mq
