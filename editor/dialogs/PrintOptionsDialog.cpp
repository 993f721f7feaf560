#include "editor/dialogs/PrintOptionsDialog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Serial/Ports.h"
#include "model/ComConfig.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PrintOptionRanges.h"
#include "platform/UiText.h"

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

PrintOptionsDialog::PrintOptionsDialog(const PrintOptions& o, const HeadSettings& heads, Ui& ui)
    : ui_(ui), values_(o), heads_(heads) {
  editWidthText = std::to_string(o.editWidthMm);
  showNumbers();
  continuousOn = o.continuousOn != 0;
  encoder = o.encoder != 0;
  autoUpdate = o.autoUpdate != 0;
  reverseHeadOrder = o.reverseHeadOrder != 0;
  headConfigIndex = o.headConfig;
  // A configuration that disagrees with the head count (a document may hold both) is shown as the
  // count's own: the count is what the job prints with.
  if (headCountOfConfig(o.headConfig) != o.headCount && o.headCount >= 1 && o.headCount <= 8)
    headConfigIndex = o.headCount - 1;
  shownConfig_ = headConfigIndex;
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
  // A head's port the list does not have (above 16, or no device now) is listed too, as it is:
  // an OK that did not touch it keeps it.
  std::vector<int32_t> listed = existingPorts;
  for (const HeadSetting& h : heads_)
    if (h.port != 0 && std::find(listed.begin(), listed.end(), h.port) == listed.end()) listed.push_back(h.port);
  std::sort(listed.begin(), listed.end());
  for (int32_t n : listed) portEntries.push_back(std::to_string(n));
  applyHeadConfig();
  for (std::size_t k = 0; k < 8; ++k) {
    const std::string want = std::to_string(heads_[k].port);
    auto at = std::find(portEntries.begin(), portEntries.end(), want);
    rows[k].portIndex = at == portEntries.end() ? -1 : static_cast<int32_t>(at - portEntries.begin());
  }
}

void PrintOptionsDialog::setScanners(const ScannerSettings& s) {
  scanners_ = s;
  for (std::size_t k = 0; k < 8; ++k) {
    rows[k].scannerPort = s[k].port;
    rows[k].scanDistanceText = std::to_string(s[k].distance);
    rows[k].noReadText = s[k].noRead;
    rows[k].stopAfterText = std::to_string(s[k].stopAfter);
  }
}

void PrintOptionsDialog::editWidthChanged() {
  // While the text is not a number yet (the user is typing) there is nothing to limit.
  auto w = integerField(editWidthText);
  if (!w) return;
  const int32_t limit = autoUpdate ? 520 : printOptionRange(PrintOptionField::EditWidth).max;
  if (*w <= limit) return;
  editWidthText = std::to_string(limit);
  // The field shows the limit; the note says why.
  limitNote = withArgs(autoUpdate ? uiGbk("PrintOptionsDialog", "自动更新喷印内容时编辑区宽度至多 %1 毫米，%2 已改为 %1")
                                  : uiGbk("PrintOptionsDialog", "编辑区宽度至多 %1 毫米，%2 已改为 %1"),
                       {std::to_string(limit), std::to_string(*w)});
}

void PrintOptionsDialog::autoUpdateClicked(bool checked) {
  autoUpdate = checked;
  editWidthChanged();
}

void PrintOptionsDialog::applyHeadConfig() {
  // Rows past the configuration's head count are hidden; what they hold stays, so a change of
  // configuration loses nothing typed.
  std::size_t count = 8;
  if (auto c = headCountOfConfig(headConfigIndex)) count = static_cast<std::size_t>(*c);
  for (std::size_t k = 0; k < 8; ++k) {
    rows[k].enabled = true;
    rows[k].visible = k < count;
  }
}

void PrintOptionsDialog::headConfigChanged(int32_t index) {
  headConfigIndex = index;
  applyHeadConfig();
}

std::string PrintOptionsDialog::headCaption(std::size_t k) {
  return withArgs(uiText("PrintOptionsDialog", "喷印头%1 "), {std::to_string(k + 1)});
}

void PrintOptionsDialog::refuse(PrintOptionField field, int head, const std::string& message) {
  refused = {field, head};
  ui_.warning(message, uiGbk("PrintOptionsDialog", "提醒"));
}

bool PrintOptionsDialog::ok(const ComConfig& config) {
  refused.reset();
  refusedScanner = -1;
  // 1. The head configuration; one shown as derived and left alone keeps the stored one.
  if (headConfigIndex != shownConfig_) values_.headConfig = headConfigIndex;
  // 2. The head rows; an empty offset keeps the stored one. An offset is taken only when it is
  // an integer within its range; the first that is not is refused after the ports are stored.
  // A hidden row's offset that was never changed is kept as it is.
  const PrintOptionRange& offsetRange = printOptionRange(PrintOptionField::HeadOffset);
  std::optional<std::pair<int, std::string>> badOffset;
  for (std::size_t k = 0; k < 8; ++k) {
    heads_[k].upsideDown = rows[k].upsideDown ? 1 : 0;
    heads_[k].mirror = rows[k].mirror ? 1 : 0;
    const std::string& t = rows[k].offsetText;
    if (t.empty() || (!rows[k].visible && t == std::to_string(heads_[k].offsetMm))) continue;
    const auto v = integerField(t);
    if (v && offsetRange.min <= *v && *v <= offsetRange.max) {
      heads_[k].offsetMm = *v;
    } else if (!badOffset) {
      badOffset = {static_cast<int>(k), fieldMessage(offsetRange, headCaption(k), v.has_value())};
    }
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
  // 4. The other fields, each an integer within its range, else the field and its range are
  // named and the dialog stays open with what was typed. Nothing is changed to fit.
  PrintOptions next = values_;
  struct Field {
    const std::string* text;
    int32_t* value;
    PrintOptionField field;
    const char* notPositive;  // the message for zero or less, before the range
  } fields[] = {{&editWidthText, &next.editWidthMm, PrintOptionField::EditWidth, uiNoop("PrintOptionsDialog", "编辑区不能为零或者不能小于零")},
                {&delayText, &next.delayMm, PrintOptionField::Delay, nullptr},
                {&speedText, &next.speed, PrintOptionField::Speed, uiNoop("PrintOptionsDialog", "喷印速度不能为零或者不能小于零")},
                {&spitText, &next.spitCount, PrintOptionField::SpitCount, nullptr},
                {&idleCleanText, &next.idleCleanMm, PrintOptionField::IdleClean, nullptr},
                {&continuousText, &next.continuousMm, PrintOptionField::Continuous, nullptr},
                {&accelText, &next.accelPercent, PrintOptionField::Accel, nullptr}};
  for (const Field& f : fields) {
    const PrintOptionRange& r = printOptionRange(f.field);
    const auto v = integerField(*f.text);
    if (v && r.min <= *v && *v <= r.max) {
      *f.value = *v;
      continue;
    }
    if (v && *v <= 0 && f.notPositive) refuse(f.field, -1, uiGbk("PrintOptionsDialog", f.notPositive) + "\n" + rangeMessage(r));
    else refuse(f.field, -1, fieldMessage(r, "", v.has_value()));
    return false;
  }
  if (badOffset) {
    refuse(PrintOptionField::HeadOffset, badOffset->first, badOffset->second);
    return false;
  }
  // 5. The scanners, each whole or refused with the head it stands behind; written once all hold.
  ScannerSettings scanners = scanners_;
  for (std::size_t k = 0; k < 8; ++k) {
    const HeadRow& row = rows[k];
    ScannerSetting& s = scanners[k];
    s.port = row.scannerPort;
    while (!s.port.empty() && s.port.back() == ' ') s.port.pop_back();
    if (s.port == "0") s.port.clear();
    if (!s.enabled()) continue;
    std::string problem;
    const auto distance = integerField(row.scanDistanceText);
    const auto stopAfter = integerField(row.stopAfterText);
    if (!distance) problem = uiGbk("PrintOptionsDialog", "距离应在0到1000个产品之间");
    else if (!stopAfter) problem = uiGbk("PrintOptionsDialog", "连续失败停机次数应在0到1000之间");
    else {
      s.distance = *distance;
      s.stopAfter = *stopAfter;
      s.noRead = row.noReadText;
      problem = scannerSettingProblem(s);
    }
    if (!problem.empty()) {
      refusedScanner = static_cast<int>(k);
      ui_.warning(withArgs(uiGbk("PrintOptionsDialog", "第%1台扫描器：%2"), {std::to_string(k + 1), problem}),
                  uiGbk("PrintOptionsDialog", "提醒"));
      return false;
    }
  }
  if (scanners != scanners_) {
    std::string why;
    if (!config.writeScanners(scanners, &why)) {
      ui_.warning(withArgs(uiGbk("PrintOptionsDialog", "扫描器的设置没有写进配置文件：%1"), {utf8ToGbkLossy(why)}),
                  uiGbk("PrintOptionsDialog", "提醒"));
      return false;
    }
    scanners_ = scanners;
  }
  next.continuousOn = continuousOn ? 1 : 0;
  next.encoder = encoder ? 1 : 0;
  next.autoUpdate = autoUpdate ? 1 : 0;
  next.reverseHeadOrder = reverseHeadOrder ? 1 : 0;
  values_ = next;
  showNumbers();
  return true;
}

std::string PrintOptionsDialog::fieldMessage(const PrintOptionRange& r, const std::string& head, bool wasInteger) {
  return (wasInteger ? uiGbk("PrintOptionsDialog", "数值超出范围。") : uiGbk("PrintOptionsDialog", "请输入一个整数。")) + "\n" +
         utf8ToGbkLossy(head) + rangeMessage(r);
}

void PrintOptionsDialog::apply(PrintOptions& options, HeadSettings& heads) const {
  options = values_;
  if (auto count = headCountOfConfig(values_.headConfig); count && headConfigIndex != shownConfig_)
    options.headCount = *count;
  heads = heads_;
}

}  // namespace mq
