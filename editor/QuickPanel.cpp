#include "editor/QuickPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/FontTable.h"
#include "editor/Geometry.h"
#include "platform/Gbk.h"
#include "platform/UiText.h"

namespace mq {

QuickPanel::QuickPanel(CMarquillDoc& doc, FontTable& fonts, double dpiY) : doc_(doc), fonts_(fonts), dpiY_(dpiY) {}

const std::vector<int32_t>& QuickPanel::sizeList() {
  static const std::vector<int32_t> sizes = [] {
    std::vector<int32_t> v = {8, 9, 10, 12, 14};
    for (int32_t s = 16; s <= 164; s += 2) v.push_back(s);
    for (int32_t s = 168; s <= 200; s += 2) v.push_back(s);
    return v;
  }();
  return sizes;
}

// Points are the label's own pixels (its scale, not the canvas's): the same 字号 at every resolution.
int32_t QuickPanel::heightForPoints(int32_t points) const {
  return -mulDiv(points, static_cast<int32_t>(std::lround(doc_.layoutPpi())), 72);
}

int32_t QuickPanel::sizePoints() const {
  return mulDiv(std::abs(font_.height), 72, static_cast<int32_t>(std::lround(doc_.layoutPpi())));
}

int32_t QuickPanel::widthLimit() const { return doc_.options.autoUpdate ? 520 : 1040; }

void QuickPanel::store(const LogFont& font) {
  font_ = font;
  loaded_ = true;
  speed_ = doc_.options.speed;
  delay_ = doc_.options.delayMm;
  width_ = doc_.options.editWidthMm;
}

std::string QuickPanel::missingFace() const {
  if (font_.faceName.empty() || std::find(faces_.begin(), faces_.end(), font_.faceName) != faces_.end()) return {};
  return withArgs(uiGbk("QuickPanel", "%1（未安装，用替代字体显示）"), {font_.faceName});
}

void QuickPanel::load() {
  fontsEnabled_ = true;
  refresh();
}

void QuickPanel::reset() {
  speed_ = doc_.options.speed;
  delay_ = doc_.options.delayMm;
  width_ = doc_.options.editWidthMm;
  refresh();
}

void QuickPanel::disable() {
  fontsEnabled_ = false;
  refresh();
}

void QuickPanel::open() {
  created_ = true;
  fonts_.enumerate();
  faces_.clear();
  for (const auto& f : fonts_.entries()) faces_.push_back(f.faceName);
  // Once an element's font was stored the controls keep what the last selection decided.
  if (!loaded_) fontsEnabled_ = false;
  refresh();
}

void QuickPanel::faceChosen(const std::string& faceGbk) {
  font_.faceName = faceGbk;
  if (target_) target_->quickSet(QuickProperty::Face, 0, faceGbk);
}

void QuickPanel::sizeChosen(int32_t points) {
  font_.height = heightForPoints(points);
  if (target_) target_->quickSet(QuickProperty::Height, font_.height, {});
}

void QuickPanel::sizeTyped(const std::string& text) {
  if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return;
  sizeChosen(std::atoi(text.c_str()));
}

void QuickPanel::boldClicked(bool checked) {
  font_.weight = checked ? 700 : 400;
  if (target_) target_->quickSet(QuickProperty::Weight, font_.weight, {});
}

void QuickPanel::italicClicked(bool checked) {
  font_.italic = checked ? 1 : 0;
  if (target_) target_->quickSet(QuickProperty::Italic, font_.italic, {});
}

void QuickPanel::underlineClicked(bool checked) {
  font_.underline = checked ? 1 : 0;
  if (target_) target_->quickSet(QuickProperty::Underline, font_.underline, {});
}

void QuickPanel::speedSpin(int32_t direction) {
  speed_ = direction > 0 ? std::min(speed_ + 1, 1000) : std::max(speed_ - 1, 1);
  doc_.options.speed = speed_;
  if (target_) target_->printOptionChanged("speed");
  refresh();
}

void QuickPanel::delaySpin(int32_t direction) {
  delay_ = direction > 0 ? std::min(delay_ + 1, 2000) : std::max(delay_ - 1, 0);
  doc_.options.delayMm = delay_;
  if (target_) target_->printOptionChanged("delay");
  refresh();
}

void QuickPanel::widthSpin(int32_t direction) {
  width_ = direction > 0 ? width_ + 1 : std::max(width_ - 1, 1);
  width_ = std::min(width_, widthLimit());
  sendWidth();
}

void QuickPanel::speedTyped(int64_t value, bool leaving) {
  if (value > 1000) value = 1000;
  if (value < INT32_MIN) value = INT32_MIN;
  speed_ = static_cast<int32_t>(value);
  doc_.options.speed = speed_;
  if (target_) target_->printOptionChanged("speed");
  if (leaving) refresh();
}

void QuickPanel::delayTyped(int64_t value, bool leaving) {
  if (value > 2000) value = 2000;
  if (value < INT32_MIN) value = INT32_MIN;
  delay_ = static_cast<int32_t>(value);
  doc_.options.delayMm = delay_;
  if (target_) target_->printOptionChanged("delay");
  if (leaving) refresh();
}

void QuickPanel::widthTyped(int64_t value) {
  value = std::min<int64_t>(value, widthLimit());
  if (value < INT32_MIN) value = INT32_MIN;
  width_ = static_cast<int32_t>(value);
  sendWidth();
}

void QuickPanel::sendWidth() {
  if (target_) {
    target_->setEditWidth(width_);
    target_->printOptionChanged("width");
  }
  refresh();
}

void QuickPanel::closed() {
  shown_ = false;
  if (target_) target_->quickSet(QuickProperty::Closed, 0, {});
  refresh();
}

}  // namespace mq
