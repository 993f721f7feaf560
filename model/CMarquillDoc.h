#pragma once
// The open label document: two parallel element lists, the print options that travel at the head
// of its file, and the status texts of long operations.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/CText.h"
#include "model/ComConfig.h"

namespace mq {

// A station drives one to eight heads, each on a machine of its own.
inline constexpr int32_t kMaxHeads = 8;
// Where a label lies on the canvas: kDeskMarginMm right of and below its origin, and
// kBandMmPerHead high per head (each head's 128 dots) at the reference zoom.
inline constexpr int32_t kDeskMarginMm = 22;
inline constexpr double kBandMmPerHead = 35.4;

struct PrintOptions {
  int32_t accelPercent = 0;
  int32_t reverseHeadOrder = 0;
  int32_t autoUpdate = 0;
  int32_t encoder = 0;
  int32_t continuousOn = 0;
  int32_t continuousMm = 0;
  int32_t idleCleanMm = 100;
  int32_t spitCount = 1;
  int32_t delayMm = 20;
  int32_t headConfig = 0;
  int32_t headCount = 1;
  int32_t editWidthMm = 65;
  int32_t speed = 100;
  bool operator==(const PrintOptions&) const = default;
  // The heads the label uses: its head count, within one to eight.
  int32_t heads() const { return std::clamp(headCount, 1, kMaxHeads); }
};

struct HeadSetting {
  int32_t upsideDown = 0;
  int32_t mirror = 0;
  int32_t offsetMm = 0;
  int32_t port = 0;
  bool operator==(const HeadSetting&) const = default;
};

using HeadSettings = std::array<HeadSetting, kMaxHeads>;

inline constexpr uint32_t MSG_DOC_LOADED = 0x0469;
inline constexpr uint32_t MSG_LIST_CHANGED = 0x046C;

// Receives the document's notifications; the canvas posts them to its own loop.
class DocListener {
 public:
  virtual ~DocListener() = default;
  virtual void post(uint32_t message) = 0;
};

using ElementList = std::vector<std::unique_ptr<CText>>;

class CMarquillDoc {
 public:
  // Reads the head ports from the configuration, as a document does when it is constructed.
  CMarquillDoc(ElementRenderer& renderer, ComConfig config);

  void setListener(DocListener* listener) { listener_ = listener; }

  ElementList displayList;  // rectangles at the canvas's current zoom
  ElementList printList;    // rectangles at the reference zoom 2: saved, composed, printed
  int32_t loading = 0;
  int32_t changed = 0;
  std::vector<std::string> statusLines;
  std::string statusText;
  PrintOptions options;
  HeadSettings heads{};
  // Named values the file carries after its last element record, where readers that know only
  // the records stop (they read the count of records they were given and no further). Kept as
  // read and written back; unknown names too.
  std::map<std::string, std::string> extras;

  // The label's own identity, which its copies and links share and which edits of its layout
  // keep: the job store knows the label by it. Empty until it is first saved or printed.
  std::string labelId() const;
  void setLabelId(const std::string& id);

  // The screen scale the program lays labels out at (pixels per inch): the program's setting. A
  // label's rectangles, fonts and bars are canvas pixels of this scale.
  double ppi = 96.0;
  // The scale the label was made at, as its file says ("ppi" among the extras; a label gets the
  // program's when it is first saved), or 0 when the file does not say (files from before it was
  // kept). Drawn or printed at another scale, every element would land elsewhere on the dots.
  double madeAtPpi() const;
  // The scale its pixels are of: the one it was made at, else the program's. A font's 字号 is
  // its pixels at this scale, so a label shows the same 字号 at every resolution.
  double layoutPpi() const;

  // The new-document work: empty lists, default options, head ports from the configuration.
  void newDocument();

  // Reads a document from its bytes. On failure (*error says why) the document is left new.
  bool read(std::string_view bytes, std::string* error = nullptr);
  // The document's bytes: options, heads, then the print list.
  std::string serialize() const;

  // File operations. A file larger than kMaxFileBytes is refused. save writes the whole file or
  // nothing and clears `changed`.
  bool openFile(const std::string& path, std::string* error = nullptr);
  bool saveFile(const std::string& path, std::string* error = nullptr);

  const ComConfig& config() const { return config_; }
  ElementRenderer& renderer() { return renderer_; }

  static constexpr std::size_t kMaxFileBytes = 256u << 20;

 private:
  void post(uint32_t message) {
    if (listener_) listener_->post(message);
  }
  void clearLists();

  ElementRenderer& renderer_;
  ComConfig config_;
  DocListener* listener_ = nullptr;
};

// A new label identity: 32 hex digits from the system's random source.
std::string newLabelId();

// Gives the label in the document file at `path` the identity `id`, touching nothing else of it:
// a file without named values has them appended in place (its hard links share them), others
// are written anew. False (and why) when the file cannot be read as a document or written.
bool stampLabelId(const std::string& path, const std::string& id, std::string* error = nullptr);

// The bytes that begin the named values after the element records.
inline constexpr std::string_view kExtrasMagic = "MQX1";

// The open command's decision for a chosen path.
enum class OpenCheck { Missing, Unsupported, Open };
OpenCheck checkOpenPath(const std::string& path);
// The name a document is saved under: the path with ".hd" appended unless it ends in ".hd"
// already ("label.v2" becomes "label.v2.hd", which the open command takes).
std::string withDocumentSuffix(const std::string& path);
// The message the open command shows for a refused path (GBK), with the caption "提醒".
std::string openCheckMessage(OpenCheck check);
std::string reminderCaption();

}  // namespace mq
