#include "print/PrintOptionRanges.h"

#include "platform/Gbk.h"
#include "platform/UiText.h"

namespace mq {
namespace {

constexpr std::array<PrintOptionRange, 8> kRanges = {{
    {PrintOptionField::EditWidth, uiNoop("PrintOptionRanges", "编辑区宽度"), 1, 1040, uiNoop("PrintOptionRanges", "毫米")},
    {PrintOptionField::Delay, uiNoop("PrintOptionRanges", "喷印延迟"), 0, 2000, uiNoop("PrintOptionRanges", "毫米")},
    {PrintOptionField::Speed, uiNoop("PrintOptionRanges", "喷印速度"), 2, 1000, uiNoop("PrintOptionRanges", "毫米/秒")},
    {PrintOptionField::SpitCount, uiNoop("PrintOptionRanges", "吐墨次数"), 0, 50, uiNoop("PrintOptionRanges", "次")},
    {PrintOptionField::IdleClean, uiNoop("PrintOptionRanges", "待机清喷头"), 0, 8159, uiNoop("PrintOptionRanges", "毫米")},
    {PrintOptionField::Continuous, uiNoop("PrintOptionRanges", "连续喷印"), 0, 8159, uiNoop("PrintOptionRanges", "毫米")},
    {PrintOptionField::Accel, uiNoop("PrintOptionRanges", "加速喷印率"), 0, 999, "%"},
    {PrintOptionField::HeadOffset, uiNoop("PrintOptionRanges", "喷印偏移"), 0, 6159, uiNoop("PrintOptionRanges", "毫米")},
}};

}  // namespace

std::span<const PrintOptionRange> printOptionRanges() { return kRanges; }

const PrintOptionRange& printOptionRange(PrintOptionField field) {
  for (const PrintOptionRange& r : kRanges)
    if (r.field == field) return r;
  return kRanges.front();  // every field has its row
}

std::string rangeMessage(const PrintOptionRange& r) {
  // In the windows' language where the windows show it; the caption and unit are marked above.
  const std::string caption(r.caption), unit(r.unit);
  return withArgs(uiGbk("PrintOptionRanges", "%1：%2 到 %3 %4"),
                  {uiGbk("PrintOptionRanges", caption.c_str()), std::to_string(r.min), std::to_string(r.max),
                   uiGbk("PrintOptionRanges", unit.c_str())});
}

std::optional<std::string> checkOptionValue(PrintOptionField field, int32_t value) {
  const PrintOptionRange& r = printOptionRange(field);
  if (value >= r.min && value <= r.max) return std::nullopt;
  return rangeMessage(r);
}

std::optional<std::string> checkPrintOptions(const PrintOptions& o, const HeadSettings& heads) {
  const std::pair<PrintOptionField, int32_t> values[] = {
      {PrintOptionField::EditWidth, o.editWidthMm}, {PrintOptionField::Delay, o.delayMm},
      {PrintOptionField::Speed, o.speed},           {PrintOptionField::SpitCount, o.spitCount},
      {PrintOptionField::IdleClean, o.idleCleanMm}, {PrintOptionField::Continuous, o.continuousMm},
      {PrintOptionField::Accel, o.accelPercent}};
  for (const auto& [field, value] : values)
    if (auto m = checkOptionValue(field, value)) return m;
  const std::size_t count = o.headCount >= 1 && o.headCount <= 8 ? static_cast<std::size_t>(o.headCount) : 8;
  for (std::size_t k = 0; k < count; ++k)
    if (auto m = checkOptionValue(PrintOptionField::HeadOffset, heads[k].offsetMm)) return m;
  return std::nullopt;
}

std::optional<std::string> checkMachineOptions(const PrintOptions& o, const HeadSettings& heads) {
  const PrintOptionRange& speed = printOptionRange(PrintOptionField::Speed);
  if (!o.encoder && o.speed <= 0) return gbk("喷印速度不能为零或者不能小于零") + "\n" + rangeMessage(speed);
  PrintOptions sent = o;
  if (sent.encoder) sent.speed = speed.min;  // the encoder gives the period: the speed is not sent
  return checkPrintOptions(sent, heads);
}

}  // namespace mq
