#include "model/RasterBudget.h"

namespace mq {
namespace {
thread_local RasterBudget* currentBudget = nullptr;
}

bool RasterBudget::charge(int64_t bytes, int64_t oldBytes) {
  const int64_t next = used_ - oldBytes + bytes;
  if (bytes > oldBytes && next > limit_) {
    exceeded_ = true;
    return false;
  }
  used_ = next < 0 ? 0 : next;
  return true;
}

RasterBudget* RasterBudget::current() { return currentBudget; }

RasterBudget::Scope::Scope(RasterBudget& budget) : previous_(currentBudget) { currentBudget = &budget; }
RasterBudget::Scope::~Scope() { currentBudget = previous_; }

bool chargeRaster(int64_t pixels, int bytesPerPixel, int64_t oldBytes) {
  RasterBudget* b = currentBudget;
  return !b || b->charge(pixels * bytesPerPixel, oldBytes);
}

bool rasterBudgetExceeded() { return currentBudget && currentBudget->exceeded(); }

}  // namespace mq
