#pragma once
// A ceiling on the raster memory that the elements of one document may hold together, in force on
// a thread while a document is read: a small hostile file cannot make the program take gigabytes.
// Rasters are charged before they are made; one that would pass the ceiling is not made at all.
#include <cstdint>

namespace mq {

class RasterBudget {
 public:
  // 512 MiB for both element lists together. The largest label the program prints (1040 mm,
  // eight heads: about 8.4 M canvas pixels at 96 dpi) covered edge to edge by colour pictures
  // needs 34 MiB a list; its texts a quarter of that.
  static constexpr int64_t kDocumentBytes = int64_t{512} << 20;

  explicit RasterBudget(int64_t limit = kDocumentBytes) : limit_(limit) {}

  // Charges a raster of `bytes` that replaces one of `oldBytes`. False, with nothing charged and
  // exceeded() set, when it would pass the limit.
  bool charge(int64_t bytes, int64_t oldBytes = 0);
  bool exceeded() const { return exceeded_; }
  int64_t used() const { return used_; }
  int64_t limit() const { return limit_; }

  // The budget in force on the calling thread, or nullptr.
  static RasterBudget* current();

  // Puts a budget in force on this thread while it lives.
  class Scope {
   public:
    explicit Scope(RasterBudget& budget);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    RasterBudget* previous_;
  };

 private:
  int64_t limit_;
  int64_t used_ = 0;
  bool exceeded_ = false;
};

// Charges the thread's budget, if one is in force, for a raster of `pixels` pixels of
// `bytesPerPixel` bytes replacing one of `oldBytes`. True when there is no budget.
bool chargeRaster(int64_t pixels, int bytesPerPixel, int64_t oldBytes);
// Whether the thread's budget has refused a raster (false without a budget).
bool rasterBudgetExceeded();

}  // namespace mq
