#include "print/ReplyWords.h"

#include "platform/Gbk.h"

namespace mq {

std::string replyWords(std::string_view reply) {
  struct Letter {
    char letter;
    const char* meaning;
  };
  static const Letter letters[] = {{'H', "握手"},     {'U', "参数"}, {'N', "请求数据"},
                                   {'X', "打印完成"}, {'S', "停止"}, {'Z', "重发"}};
  std::string out, seen;
  for (char c : reply) {
    if (seen.find(c) != std::string::npos) continue;
    for (const Letter& l : letters) {
      if (l.letter != c) continue;
      seen += c;
      if (!out.empty()) out += gbk("，");
      out += std::string(1, c) + " " + gbk(l.meaning);
    }
  }
  return out;
}

}  // namespace mq
