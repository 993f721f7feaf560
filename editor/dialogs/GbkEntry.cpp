#include "editor/dialogs/GbkEntry.h"

#include <cstdio>

#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "platform/UiText.h"

namespace mq {
namespace {

// The whole UTF-8 character that starts at `offset` (one byte when the lead byte is not one).
std::string_view characterAt(std::string_view utf8, std::size_t offset) {
  if (offset >= utf8.size()) return {};
  const auto lead = static_cast<unsigned char>(utf8[offset]);
  std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return utf8.substr(offset, n);
}

void remind(Ui& ui, const std::string& text) { ui.warning(text, uiGbk("GbkEntry", "提醒")); }

// The message names the character itself; when even that cannot be shown in GBK, its code.
std::string characterName(std::string_view ch) {
  char32_t c = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(ch.data());
  if (ch.size() == 1) c = p[0];
  else if (ch.size() == 2) c = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
  else if (ch.size() == 3) c = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  else if (ch.size() == 4) c = ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return code;
}

}  // namespace

std::optional<std::string> acceptTyped(std::string_view utf8, std::size_t maxBytes, Ui& ui) {
  std::size_t bad = 0;
  auto out = utf8ToGbk(utf8, &bad);
  if (!out) {
    remind(ui, withArgs(uiGbk("GbkEntry", "不能输入字符 %1：标签文字只能使用GBK字符集中的字符，这个字符无法保存。"),
                        {characterName(characterAt(utf8, bad))}));
    return std::nullopt;
  }
  if (out->size() > maxBytes) {
    remind(ui, withArgs(uiGbk("GbkEntry", "文字太长：这里最多只能输入%1个字节（一个汉字占两个字节）。"), {std::to_string(maxBytes)}));
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> acceptChosenPath(std::string_view utf8, Ui& ui) {
  std::size_t bad = 0;
  auto out = utf8ToGbk(utf8, &bad);
  if (!out) {
    remind(ui, withArgs(uiGbk("GbkEntry", "不能使用这个文件：它的路径中有GBK字符集无法表示的字符 %1，请把文件改名或移到其他文件夹后再选择。"),
                        {characterName(characterAt(utf8, bad))}));
    return std::nullopt;
  }
  return out;
}

std::string toModelLines(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 8);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string fromModelLines(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out += utf8[i];
  }
  return out;
}

std::string shownText(std::string_view gbkText) { return gbkToUtf8Lossy(gbkText); }

std::string withoutTrailingSpaces(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace mq
