#include "render/Barvel.h"

namespace mq {

bool BarvelBinding::bind(const std::string& fileName) {
  make_ = nullptr;
  explain_ = nullptr;
  if (!library_.load(fileName)) {
    error_ = library_.error();
    return false;
  }
  void* sym = library_.symbol("Make");
  if (!sym) {
    error_ = library_.error();
    return false;
  }
  make_ = reinterpret_cast<BarvelMakeFn>(sym);
  explain_ = reinterpret_cast<BarvelExplainFn>(library_.symbol("Explain"));
  error_.clear();
  return true;
}

std::string BarvelBinding::refusal(const std::string& text, int32_t symbology, int32_t height) const {
  char reason[512] = "";
  if (explain_) explain_(text.c_str(), symbology, height, reason, sizeof reason);
  return reason[0] ? std::string(reason) : std::string("条码库不能编码这些数据");
}

}  // namespace mq
