#pragma once
// The print options dialog without its window: the fields as the controls hold them, the live
// limits, the port lists, the head rows and the OK steps with their messages.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/CMarquillDoc.h"
#include "print/PrintOptionRanges.h"

namespace mq {

class ComConfig;
class PortMap;
class Ui;

// Heads in use for a head configuration (combo index 0..13); nothing above 13.
std::optional<int32_t> headCountOfConfig(int32_t headConfig);

class PrintOptionsDialog {
 public:
  // One head's row: two check boxes, the offset text and the port combo.
  struct HeadRow {
    bool upsideDown = false;
    bool mirror = false;
    std::string offsetText;
    int32_t portIndex = -1;  // entry of `ports`; -1: no selection
    // "扫描器": the scanner behind the head (a port number or tcp:HOST:PORT, empty for none), its
    // "距离" (products between the head and it), "读取失败字符串", "连续失败停机".
    std::string scannerPort, scanDistanceText, noReadText, stopAfterText;
    bool visible = true;
    bool enabled = true;
  };

  // The head configurations the combo offers, by index.
  static const std::vector<std::string>& headConfigEntries();  // "1x128", "2x128"

  // Copies the options in; the rows show the head settings as stored.
  PrintOptionsDialog(const PrintOptions& options, const HeadSettings& heads, Ui& ui);

  // Initialisation: the port combos list `existingPorts` (ascending port numbers; see portsToList)
  // and every head's port that is not among them, the head configuration is selected and applied,
  // and each head's port is selected by its text.
  void initDialog(const std::vector<int32_t>& existingPorts);
  // The scanners as the configuration holds them (section "Verify"), into the rows.
  void setScanners(const ScannerSettings& s);
  // The ports 1..16 whose devices exist, busy ones included, through the port map.
  static std::vector<int32_t> portsToList(const PortMap& map);

  // --- the controls ---
  std::string editWidthText, delayText, speedText, spitText, idleCleanText, continuousText, accelText;
  bool continuousOn = false, encoder = false, autoUpdate = false, reverseHeadOrder = false;
  int32_t headConfigIndex = 0;
  std::array<HeadRow, 8> rows;
  std::vector<std::string> portEntries;  // the texts every port combo lists

  // The edit width text changed, or "自动更新喷印内容" was clicked: a width above 520 (with
  // autoUpdate) or 1040 is shown limited at once, and `limitNote` says so.
  void editWidthChanged();
  void autoUpdateClicked(bool checked);
  // "编码器" clicked: the speed field is usable only without an encoder.
  void encoderClicked(bool checked) { encoder = checked; }
  bool speedEnabled() const { return !encoder; }
  // The head configuration combo changed: rows past the configuration's head count hidden, every
  // row keeping what it holds.
  void headConfigChanged(int32_t index);

  // OK, in its steps: head configuration, head rows, ports written to the configuration at once
  // (kept even when OK is refused later), then the other fields. A value that is not an integer
  // within its range is refused with a message that names the field and its range, and the
  // dialog stays open with what was typed; nothing is changed to fit. True when the dialog closes.
  bool ok(const ComConfig& config);
  // The field the last refused OK named (the head's index for an offset, else -1).
  struct Refusal {
    PrintOptionField field;
    int head = -1;
  };
  std::optional<Refusal> refused;
  // The head whose scanner the last refused OK named, or -1.
  int refusedScanner = -1;
  // The scanners as OK wrote them.
  const ScannerSettings& scanners() const { return scanners_; }
  // The last limit the edit width was shown at, and why (GBK); empty before any.
  std::string limitNote;

  // After OK: the options and head settings the caller copies back (headCount derived from a
  // configuration the user chose; the stored count and configuration when it was left alone).
  void apply(PrintOptions& options, HeadSettings& heads) const;
  // The head settings as stored by OK's steps 2 and 3, also after a refused OK.
  const HeadSettings& heads() const { return heads_; }
  const PrintOptions& values() const { return values_; }

 private:
  void applyHeadConfig();
  void refuse(PrintOptionField field, int head, const std::string& message);
  // "请输入一个整数。" or "数值超出范围。", then the field (after `head`, "喷印头2 ") and its range (GBK).
  static std::string fieldMessage(const PrintOptionRange& r, const std::string& head, bool wasInteger);
  static std::string headCaption(std::size_t k);
  // The number fields and the heads' offsets as the values stand; the edit width shows what was typed.
  void showNumbers();

  Ui& ui_;
  PrintOptions values_;
  HeadSettings heads_;
  ScannerSettings scanners_;
  int32_t shownConfig_ = 0;  // the configuration shown when the dialog opened
};

}  // namespace mq
