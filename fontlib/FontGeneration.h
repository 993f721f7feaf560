#pragma once
// Renders a character text into the library of its type with the program's font engine: every
// character at every size of its kind, drawn at the cell's top-left in a font whose (positive)
// height is the glyph height, packed into the character's record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontlib/FontLibrary.h"
#include "fontlib/FontTask.h"
#include "platform/EventLoop.h"
#include "platform/Font.h"

namespace mq {

class Ui;

// The dialog's font choice.
struct FontStyle {
  std::string faceName;  // GBK, as the face list shows it; empty gives the engine's default
  bool bold = false;     // weight 700, else 400
  bool italic = false;
  bool underline = false;
  // The font a glyph of this height is drawn with: the height is the cell height, default width,
  // character set 0.
  LogFont logFont(int32_t height) const;
  bool operator==(const FontStyle&) const = default;
};

// The characters of a library text, one string each (one byte, or a GBK lead and trail byte).
// A byte of 0x80 or above starts a two-byte character.
std::vector<std::string> splitCharacters(std::string_view gbkText);

// Why a text cannot be made into the library of `type`, as the message the user sees (GBK), or
// nothing when it can: a byte that is not GBK, a single-byte character in a Chinese text or a
// double-byte one in an English text, more characters than the library has records, or a
// character that neither the face nor its stand-in for Chinese glyphs can draw.
std::optional<std::string> checkLibraryText(CharType type, std::string_view gbkText, const FontStyle& style);

// The family (UTF-8) and file that the style's face name resolves to, and whether that is the
// face asked for (false: the name is not installed and the engine's fallback is used).
struct ResolvedFace {
  std::string family, file;
  bool asked = true;
};
ResolvedFace resolveFace(const FontStyle& style);

// One glyph as generation draws it: a white cell of the kind's width for `height` (the height
// itself for Chinese, half of it for English) with the character drawn at its top-left. For the
// dialog's dot-matrix preview, at any height.
MonoBitmap glyphRaster(const FontStyle& style, LibraryKind kind, int32_t height, std::string_view gbkChar);

// The whole generation at once, on the calling thread, with the status texts of the stepped
// generation below; for the command line and measurements. A refused text changes nothing.
FontTaskResult GenerateFontLibrary(FontLibraries& libs, CharType type, std::string_view gbkText,
                                   const FontStyle& style, FontTaskObserver* observer = nullptr);

// The generation as the dialog runs it: one character per task posted to the loop, so the window
// stays live and shows "字库文件生成中：N%" after each; cancel() stops after the character in
// hand. The library is changed in place, so a cancelled or failed generation must not be saved.
class FontGeneration {
 public:
  FontGeneration(EventLoop& loop, FontLibraries& libs, Ui& ui, FontTaskObserver& observer);
  ~FontGeneration();
  FontGeneration(const FontGeneration&) = delete;
  FontGeneration& operator=(const FontGeneration&) = delete;

  // Checks the text first: a refused text is shown through the Ui (caption "提醒"), reported as
  // Refused, and nothing changes. False also while a generation runs.
  bool start(CharType type, std::string_view gbkText, const FontStyle& style);
  void cancel();
  bool running() const { return static_cast<bool>(work_); }

 private:
  struct Work;
  void step();
  void finish(FontTaskResult result);

  EventLoop& loop_;
  FontLibraries& libs_;
  Ui& ui_;
  FontTaskObserver& observer_;
  std::unique_ptr<Work> work_;
  Lifetime life_;  // what it posts and the callbacks it hands out do nothing once it is gone
};

}  // namespace mq
