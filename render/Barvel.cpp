#include "render/Barvel.h"

namespace mq {

bool BarvelBinding::bind(const std::string& fileName) {
  make_ = nullptr;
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
  error_.clear();
  return true;
}

}  // namespace mq
