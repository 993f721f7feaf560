#include "print/PrintOptionsDialog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Serial/Ports.h"
#include "model/ComConfig.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"

namespace mq {
namespace {

// The standard integer field: optional blanks, an optional sign, digits, optional blanks, in range.
std::optional<int32_t> integerField(const std::string& text) {
  std::size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  if (i == n) return std::nullopt;
  std::size_t j = i;
  if (text[j] == '+' || text[j] == '-') ++j;
  if (j == n) return std::nullopt;
  for (std::size_t k = j; k < n; ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
  errno = 0;
  const long long v = std::strtoll(text.substr(i, n - i).c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

// The integer value of a text as a combo or an offset gives it: its leading integer, else 0.
int32_t leadingInteger(const std::string& text) {
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

std::optional<int32_t> headCountOfConfig(int32_t headConfig) {
  static constexpr int32_t table[14] = {1, 2, 3, 4, 5, 6, 7, 8, 2, 4, 6, 8, 4, 8};
  if (headConfig < 0 || headConfig > 13) return std::nullopt;
  return table[headConfig];
}

const std::vector<std::string>& PrintOptionsDialog::headConfigEntries() {
  static const std::vector<std::string> entries = {"1x128", "2x128"};
  return entries;
}

PrintOptionsDialog::PrintOptionsDialog(const PrintOptions& o, const std::array<HeadSetting, 8>& heads, Ui& ui)
    : ui_(ui), values_(o), heads_(heads) {
  editWidthText = std::to_string(o.editWidthMm);
  showNumbers();
  continuousOn = o.continuousOn != 0;
  encoder = o.encoder != 0;
  autoUpdate = o.autoUpdate != 0;
  reverseHeadOrder = o.reverseHeadOrder != 0;
  headConfigIndex = o.headConfig;
  for (std::size_t k = 0; k < 8; ++k) {
    rows[k].upsideDown = heads[k].upsideDown != 0;
    rows[k].mirror = heads[k].mirror != 0;
  }
}

void PrintOptionsDialog::showNumbers() {
  delayText = std::to_string(values_.delayMm);
  idleCleanText = std::to_string(values_.idleCleanMm);
  spitText = std::to_string(values_.spitCount);
  speedText = std::to_string(values_.speed);
  continuousText = std::to_string(values_.continuousMm);
  accelText = std::to_string(values_.accelPercent);
  for (std::size_t k = 0; k < 8; ++k) rows[k].offsetText = std::to_string(heads_[k].offsetMm);
}

std::vector<int32_t> PrintOptionsDialog::portsToList(const PortMap& map) {
  std::vector<int32_t> out;
  for (const PortInfo& p : listPorts(map, 1, 16)) out.push_back(p.port);
  return out;
}

void PrintOptionsDialog::initDialog(const std::vector<int32_t>& existingPorts) {
  portEntries.clear();
  for (int32_t n : existingPorts) portEntries.push_back(std::to_string(n));
  applyHeadConfig();
  for (std::size_t k = 0; k < 8; ++k) {
    const std::string want = std::to_string(heads_[k].port);
    auto at = std::find(portEntries.begin(), portEntries.end(), want);
    rows[k].portIndex = at == portEntries.end() ? -1 : static_cast<int32_t>(at - portEntries.begin());
  }
}

void PrintOptionsDialog::editWidthChanged() {
  // While the text is not a number yet (the user is typing) there is nothing to limit.
  auto w = integerField(editWidthText);
  if (!w) return;
  int32_t v = *w;
  if (autoUpdate) v = std::min(v, 520);
  v = std::min(v, 1040);
  if (v != *w) editWidthText = std::to_string(v);
}

void PrintOptionsDialog::autoUpdateClicked(bool checked) {
  autoUpdate = checked;
  editWidthChanged();
}

void PrintOptionsDialog::applyHeadConfig() {
  for (std::size_t k = 0; k < 8; ++k) {
    rows[k].enabled = true;
    rows[k].visible = true;
    rows[k].upsideDown = heads_[k].upsideDown != 0;
    rows[k].mirror = heads_[k].mirror != 0;
    rows[k].offsetText = std::to_string(heads_[k].offsetMm);
  }
  if (auto count = headCountOfConfig(headConfigIndex))
    for (std::size_t k = static_cast<std::size_t>(*count); k < 8; ++k) rows[k].visible = false;
}

void PrintOptionsDialog::headConfigChanged(int32_t index) {
  headConfigIndex = index;
  applyHeadConfig();
}

bool PrintOptionsDialog::ok(const ComConfig& config) {
  // 1. The head configuration.
  values_.headConfig = headConfigIndex;
  // 2. The head rows; an empty offset keeps the stored one.
  for (std::size_t k = 0; k < 8; ++k) {
    heads_[k].upsideDown = rows[k].upsideDown ? 1 : 0;
    heads_[k].mirror = rows[k].mirror ? 1 : 0;
    if (!rows[k].offsetText.empty()) heads_[k].offsetMm = std::min(leadingInteger(rows[k].offsetText), 10000);
  }
  // 3. The ports, written to the configuration at once.
  std::array<int32_t, 8> ports{};
  for (std::size_t k = 0; k < 8; ++k) {
    const int32_t i = rows[k].portIndex;
    heads_[k].port = i >= 0 && i < static_cast<int32_t>(portEntries.size())
                         ? leadingInteger(portEntries[static_cast<std::size_t>(i)])
                         : 0;
    ports[k] = heads_[k].port;
  }
  config.writeHeadPorts(ports);
  // 4. The other fields, each an integer, then their limits.
  struct Field {
    const std::string* text;
    int32_t* value;
  } fields[] = {{&editWidthText, &values_.editWidthMm}, {&delayText, &values_.delayMm},
                {&speedText, &values_.speed},           {&spitText, &values_.spitCount},
                {&idleCleanText, &values_.idleCleanMm}, {&continuousText, &values_.continuousMm},
                {&accelText, &values_.accelPercent}};
  for (const Field& f : fields) {
    auto v = integerField(*f.text);
    if (!v) {
      ui_.messageBox(gbk("请输入一个整数。"), gbk("提醒"));
      return false;
    }
    *f.value = *v;
  }
  values_.continuousOn = continuousOn ? 1 : 0;
  values_.encoder = encoder ? 1 : 0;
  values_.autoUpdate = autoUpdate ? 1 : 0;
  values_.reverseHeadOrder = reverseHeadOrder ? 1 : 0;
  values_.delayMm = std::min(values_.delayMm, 2000);
  values_.idleCleanMm = std::min(values_.idleCleanMm, 20000);
  values_.spitCount = std::min(values_.spitCount, 50);
  values_.speed = std::min(values_.speed, 1000);
  values_.continuousMm = std::min(values_.continuousMm, 10000);
  if (values_.accelPercent >= 1000) values_.accelPercent = 999;
  // 5. The checks; the limited values are shown either way.
  showNumbers();
  if (values_.editWidthMm <= 0) {
    ui_.messageBox(gbk("编辑区不能为零或者不能小于零"), gbk("提醒"));
    return false;
  }
  if (values_.speed <= 0) {
    ui_.messageBox(gbk("喷印速度不能为零或者不能小于零"), gbk("提醒"));
    return false;
  }
  return true;
}

void PrintOptionsDialog::apply(PrintOptions& options, std::array<HeadSetting, 8>& heads) const {
  options = values_;
  if (auto count = headCountOfConfig(values_.headConfig)) options.headCount = *count;
  heads = heads_;
}

}  // namespace mq
