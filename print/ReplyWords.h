#pragma once
// What the machines' reply letters mean, for the reply log: the letters stay as they came and the
// words follow them.
#include <string>
#include <string_view>

namespace mq {

// "XN" -> "X 打印完成，N 请求数据" (GBK), each of the letters H, U, N, X, S and Z once, in the order
// they came; "" when the reply holds none of them.
std::string replyWords(std::string_view reply);

}  // namespace mq
