#include "print/ReplyWords.h"

#include <gtest/gtest.h>

#include "platform/Gbk.h"

namespace mq {
namespace {

TEST(ReplyWords, EachLetterOnceInTheOrderItCame) {
  const struct {
    const char* reply;
    const char* words;
  } cases[] = {
      {"H", "H 握手"},
      {"U", "U 参数"},
      {"XN", "X 打印完成，N 请求数据"},
      {"NX", "N 请求数据，X 打印完成"},
      {"S", "S 停止"},
      {"Z", "Z 重发"},
      {"XNXN", "X 打印完成，N 请求数据"},
      {"\x01" "1", ""},
      {"h", ""},  // the machines send capitals only
  };
  for (const auto& c : cases) EXPECT_EQ(gbkToUtf8Lossy(replyWords(c.reply)), c.words) << c.reply;
}

}  // namespace
}  // namespace mq
