#include "platform/Ui.h"

#include <cstdio>

#include "platform/Gbk.h"

namespace mq {

void StderrUi::messageBox(std::string_view text, std::string_view caption) {
  std::fprintf(stderr, "%s: %s\n", gbkToUtf8Lossy(caption).c_str(), gbkToUtf8Lossy(text).c_str());
}

}  // namespace mq
