#include "editor/dialogs/FontOutputDialog.h"

#include <algorithm>

#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "platform/UiText.h"

namespace mq {
namespace {

// Whether a text is only double-byte GBK characters, and how many.
bool doubleByteOnly(std::string_view text, int* count) {
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2)
    if (static_cast<uint8_t>(text[i]) < 0x80 || !gbkToUtf8(text.substr(i, 2))) return false;
  *count = static_cast<int>(text.size() / 2);
  return true;
}

}  // namespace

FontOutputDialog::FontOutputDialog(Ui& ui, FontLibraries& libs) : ui_(ui), libs_(libs) {}

const std::vector<std::string>& FontOutputDialog::charTypeNames() {
  // Made at each call: the windows' language may have been installed after the first.
  static std::vector<std::string> names;
  names = {uiGbk("FontOutputDialog", "英文字符"), uiGbk("FontOutputDialog", "中文字符"), uiGbk("FontOutputDialog", "点阵字符")};
  return names;
}

const std::vector<int32_t>& FontOutputDialog::previewSizes() {
  static const std::vector<int32_t> sizes = [] {
    std::vector<int32_t> s = {8, 12};
    for (int32_t h = 16; h <= 136; h += 8) s.push_back(h);
    return s;
  }();
  return sizes;
}

const std::string& FontOutputDialog::englishText() {
  static const std::string text = [] {
    std::string t;
    for (int c = 0x20; c <= 0x7E; ++c) t += static_cast<char>(c);
    return t;
  }();
  return text;
}

const std::string& FontOutputDialog::defaultChineseText() {
  static const std::string text = gbk(
      "生产日期保质有效至到时分牌号合格三四五六广州深圳顺德佛山香港东南西北喷码机厂家金型石庄塑料电子胶地址品尝最佳使用食好坏常致藏安甲乙经销商墨水上海京番批次净含量克千升年月配储存条件阴凉干燥处开封后请尽快");
  return text;
}

int FontOutputDialog::characterCount(std::string_view gbkText) {
  return static_cast<int>(splitCharacters(gbkText).size());
}

void FontOutputDialog::open() {
  libs_.clear();
  faceNames.clear();
  for (const std::string& family : installedFontFamilies())
    if (auto name = utf8ToGbk(family)) faceNames.push_back(*name);
  faceName = gbk("宋体");
  if (std::find(faceNames.begin(), faceNames.end(), faceName) == faceNames.end()) faceNames.push_back(faceName);
  previewSize = 16;
  bold = italic = underline = false;
  mode_ = OutputMode::None;
  chineseText_ = defaultChineseText();
  setCharType(CharType::English);
}

void FontOutputDialog::setCharType(CharType type) {
  type_ = type;
  switch (type) {
    case CharType::English:
      text_ = englishText();
      break;
    case CharType::Chinese:
      chineseText_ = defaultChineseText();
      text_ = chineseText_;
      break;
    case CharType::Matrix:
      // The box is hidden; what it held stays, the library is made from the Chinese text.
      break;
  }
  caret_ = text_.size();
  updateCount();
}

bool FontOutputDialog::edit(std::string_view gbkText) {
  int count = 0;
  bool keep = type_ == CharType::Chinese && doubleByteOnly(gbkText, &count) && count <= kChineseCharacters;
  if (keep) {
    text_ = std::string(gbkText);
    chineseText_ = text_;
  }
  caret_ = text_.size();
  updateCount();
  return keep;
}

bool FontOutputDialog::editUtf8(std::string_view utf8Text) {
  auto converted = utf8ToGbk(utf8Text);
  if (!converted) {
    caret_ = text_.size();
    ui_.warning(uiGbk("FontOutputDialog", "输入的字符不是GBK字符，不能放进字库！"), uiGbk("FontOutputDialog", "提醒"));
    return false;
  }
  return edit(*converted);
}

LogFont FontOutputDialog::textBoxFont() const {
  LogFont lf = style().logFont(previewSize);
  return lf;
}

FontOutputDialog::Close FontOutputDialog::press(OutputMode mode) {
  if (libraryOf(type_) == LibraryKind::Chinese) {
    int missing = kChineseCharacters - characterCount(libraryText());
    if (missing > 0) {
      ui_.warning(withArgs(uiGbk("FontOutputDialog", "字的个数不够，还需输入%1个字！"), {std::to_string(missing)}),
                  uiGbk("FontOutputDialog", "提醒"));
      return Close::Stay;
    }
  }
  mode_ = mode;
  return Close::Closed;
}

std::string FontOutputDialog::libraryText() const {
  return type_ == CharType::English ? englishText() : chineseText_;
}

void FontOutputDialog::updateCount() {
  if (type_ == CharType::English)
    countText_ = withArgs(uiGbk("FontOutputDialog", "共有%1个字符"), {std::to_string(characterCount(text_))});
  else
    countText_ = withArgs(uiGbk("FontOutputDialog", "还可输入%1个字"),
                          {std::to_string(kChineseCharacters - characterCount(chineseText_))});
}

}  // namespace mq
