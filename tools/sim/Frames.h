#pragma once
// What a printing machine reads off its line: frames cut out of the byte stream by their own
// layout (however the bytes are split into reads) and checked strictly. Written apart from the
// program's protocol code, so that the simulator is an independent check of what it sends.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Raster.h"

namespace mq::sim {

using Clock = std::chrono::steady_clock;

inline constexpr int32_t kMaxColumns = 8192;
inline constexpr std::size_t kParamsLength = 15;
inline constexpr std::size_t kChineseRecord = 11960;
inline constexpr std::size_t kEnglishRecord = 5992;
inline constexpr std::size_t kFontHead = 4;  // "$TC " or "$TE "

enum class FrameKind { Hello, Params, Data, Start, Stop, Font };
const char* frameKindName(FrameKind kind);

// The parameter frame, decoded. Distances are in 1/8 mm, the period in microseconds.
struct Params {
  int32_t period = 0;      // 0: the column clock comes from an encoder
  int32_t continuous = 0;  // 0: continuous printing off
  int32_t idleClean = 0;
  int32_t spits = 0;
  int32_t delay = 0;
  int32_t columns = 0;
  int32_t mode = 0;  // 1, or 4 when the content is renewed for every print
};

// A value sent as lo = v mod 256, hi = (v / 255) mod 256. Every v gives (lo + hi) mod 256 below
// 255, so a pair with 255 there was not written that way; v is exact below 65280.
std::optional<int32_t> decodePair(uint8_t lo, uint8_t hi);

// Checks and decodes a whole 15-byte parameter frame; on failure *why says which byte is wrong.
std::optional<Params> decodeParams(std::string_view frame, std::string* why);

// The frame length that a data frame must have: "$N", columns x 16 bytes per head, "!".
std::size_t dataFrameLength(int32_t columns, int32_t heads);

// The 128 rows x columns that one head prints from a packed band (16 bytes a column), with the
// head's orientation undone: the picture is the label as it looks, black dots on white.
MonoBitmap unpackBand(std::string_view band, int32_t columns, bool mirror, bool upsideDown);
// Number of set bits.
int64_t countDots(std::string_view bytes);
// A short fingerprint of bytes for the log (FNV-1a, 64 bits, as 16 hex digits).
std::string fingerprint(std::string_view bytes);
// Bytes as "24 55 e2 ...", at most `limit` of them.
std::string hexBytes(std::string_view bytes, std::size_t limit = 32);
// Bytes as printable text, others as \xNN.
std::string printable(std::string_view bytes);

// Cuts frames out of one line's byte stream. After a rejection it ignores the line until the
// line has been quiet for the resync time, so the rest of a broken frame is not taken for new
// frames; a frame that stops arriving half-way is rejected after the frame time-out.
class FrameReader {
 public:
  struct Event {
    enum Type { Frame, Reject, Resynced } type = Frame;
    FrameKind kind = FrameKind::Hello;  // the frame, or what the rejected bytes began as
    bool kindKnown = false;             // for Reject: whether `kind` is known
    std::string bytes;                  // the frame; for Reject what had arrived of it (cut)
    std::string reason;                 // for Reject
    std::size_t dropped = 0;            // for Resynced: bytes ignored meanwhile
    bool resync = false;                // for Reject: the line is ignored until it is quiet
  };

  FrameReader(std::chrono::milliseconds frameTimeout, std::chrono::milliseconds resyncQuiet)
      : frameTimeout_(frameTimeout), resyncQuiet_(resyncQuiet) {}

  // The length of the data frame that the parameters announce; 0: none announced.
  void setDataLength(std::size_t length) { dataLength_ = length; }
  std::size_t dataLength() const { return dataLength_; }

  void append(std::string_view bytes, Clock::time_point now);
  // The next frame, rejection or end of a resync, in order; nothing while a frame is incomplete.
  std::optional<Event> next(Clock::time_point now);
  // The line closed: a frame in the middle is rejected, a resync ends.
  std::optional<Event> lineClosed();
  // When next() must be asked again without new bytes (a time-out), if ever.
  std::optional<Clock::time_point> deadline() const;

 private:
  Event reject(std::optional<FrameKind> kind, std::string reason, std::size_t consumed);
  std::optional<Event> takeFrame(Clock::time_point now);

  std::chrono::milliseconds frameTimeout_, resyncQuiet_;
  std::string buffer_;
  std::size_t dataLength_ = 0;
  Clock::time_point lastByte_{};
  bool resyncing_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace mq::sim
