#include "print/ReplyWords.h"

#include "platform/Gbk.h"
#include "platform/UiText.h"

namespace mq {

std::string replyWords(std::string_view reply) {
  struct Letter {
    char letter;
    const char* meaning;
  };
  static const Letter letters[] = {
      {'H', uiNoop("ReplyWords", "握手")},     {'U', uiNoop("ReplyWords", "参数")}, {'N', uiNoop("ReplyWords", "请求数据")},
      {'X', uiNoop("ReplyWords", "打印完成")}, {'S', uiNoop("ReplyWords", "停止")}, {'Z', uiNoop("ReplyWords", "重发")}};
  std::string out, seen;
  for (char c : reply) {
    if (seen.find(c) != std::string::npos) continue;
    for (const Letter& l : letters) {
      if (l.letter != c) continue;
      seen += c;
      if (!out.empty()) out += uiGbk("ReplyWords", "，");
      out += std::string(1, c) + " " + uiGbk("ReplyWords", l.meaning);
    }
  }
  return out;
}

}  // namespace mq
