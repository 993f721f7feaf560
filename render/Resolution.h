#pragma once
// The screen resolutions a label is laid out at, the same in the editor and on the command line.
#include <cstdint>

namespace mq {

// In pixels per inch: a document stores canvas pixels, so it opens where it was made only at the
// resolution it was made at. 96 unless chosen.
inline constexpr int32_t kResolutions[] = {96, 120, 144};
inline constexpr int32_t kDefaultResolution = 96;
inline constexpr bool isResolution(int32_t ppi) { return ppi == 96 || ppi == 120 || ppi == 144; }

}  // namespace mq
