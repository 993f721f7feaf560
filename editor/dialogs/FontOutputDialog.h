#pragma once
// The font output dialog "字库输出" without its window: the face, preview size and style, the
// character type and its text with the edit rules, the count text, and the output button's check.
// The window shows these fields and forwards its events; texts are GBK.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fontlib/FontGeneration.h"
#include "fontlib/FontLibrary.h"
#include "platform/Font.h"

namespace mq {

class Ui;

class FontOutputDialog {
 public:
  enum class OutputMode { None, File, Serial };
  enum class Close { Stay, Closed };

  FontOutputDialog(Ui& ui, FontLibraries& libs);

  // Opening: clears both libraries, fills the face list, chooses "宋体", size 16 and the type
  // "英文字符".
  void open();

  // The combo boxes' entries: "英文字符", "中文字符", "点阵字符"; 8, 12, 16, 24, 32, ..., 136.
  static const std::vector<std::string>& charTypeNames();
  static const std::vector<int32_t>& previewSizes();
  // The texts a type puts in the box: the 95 characters 0x20 .. 0x7E, the default Chinese list.
  static const std::string& englishText();
  static const std::string& defaultChineseText();
  // Characters of a text, counting a double-byte character once.
  static int characterCount(std::string_view gbkText);

  // Face list (installed families as GBK names, sorted, with "宋体" among them) and the choices.
  std::vector<std::string> faceNames;
  std::string faceName;
  int32_t previewSize = 16;
  bool bold = false, italic = false, underline = false;

  // English: the fixed 95 characters, not editable. Chinese: the default list, editable.
  // Matrix: the text is hidden and the dot-matrix preview shown; its library is the Chinese one,
  // made from the Chinese text the dialog holds.
  void setCharType(CharType type);
  CharType charType() const { return type_; }

  // What the window shows.
  const std::string& text() const { return text_; }
  bool textEditable() const { return type_ == CharType::Chinese; }
  bool textVisible() const { return type_ != CharType::Matrix; }
  bool previewVisible() const { return type_ == CharType::Matrix; }
  const std::string& countText() const { return countText_; }
  std::size_t caret() const { return caret_; }  // byte offset in text(); the end after every edit

  // An edit of the text box: the whole text it would now hold. Kept only when the type is Chinese
  // and the text is at most 100 double-byte characters; otherwise the box goes back to what it
  // held (a single-byte character, typed or pasted, is never kept). Returns whether it was kept.
  bool edit(std::string_view gbkText);
  // The same for the window's Unicode text; a character that GBK cannot hold is refused with a
  // message (caption "提醒").
  bool editUtf8(std::string_view utf8Text);

  // The font the text box is shown in (face, preview size as the cell height, style).
  LogFont textBoxFont() const;
  // The font the libraries are made in.
  FontStyle style() const { return {faceName, bold, italic, underline}; }

  // "输出到文件" / "输出到串口": a Chinese library short of 100 characters is refused with
  // "字的个数不够，还需输入%d个字！" (caption "提醒") and the dialog stays; otherwise it closes with
  // the mode.
  Close press(OutputMode mode);
  // The mode the dialog closed with; None until then (and after a cancel).
  OutputMode outputMode() const { return mode_; }

  // What generation takes: the type's library text (the Chinese text for Matrix).
  std::string libraryText() const;

 private:
  void updateCount();

  Ui& ui_;
  FontLibraries& libs_;
  CharType type_ = CharType::English;
  std::string text_;
  std::string chineseText_;  // the Chinese text as last applied or edited
  std::string countText_;
  std::size_t caret_ = 0;
  OutputMode mode_ = OutputMode::None;
};

}  // namespace mq
