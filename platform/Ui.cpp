#include "platform/Ui.h"

#include <algorithm>
#include <cstdio>

#include "platform/Gbk.h"

namespace mq {

void StderrUi::message(std::string_view text, std::string_view caption, Severity) {
  // A Chinese caption ("提醒") is followed by the Chinese colon, as the sentence after it is written.
  const bool chinese = std::any_of(caption.begin(), caption.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  std::fprintf(stderr, "%s%s%s\n", gbkToUtf8Lossy(caption).c_str(), chinese ? "：" : ": ", gbkToUtf8Lossy(text).c_str());
}

void Ui::show(const Message& text, Msg caption, Severity severity) {
  message(utf8ToGbkLossy(text.text()), utf8ToGbkLossy(say(caption)), severity);
}

void StderrUi::show(const Message& text, Msg caption, Severity) {
  // Chinese is followed by the Chinese colon, as the sentence after it is written.
  std::fprintf(stderr, "%s%s%s\n", say(caption).c_str(), currentLanguage() == Language::zh ? "：" : ": ",
               text.text().c_str());
}

}  // namespace mq
