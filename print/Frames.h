#pragma once
// The frames the PC sends a printing machine and the reply letters it looks for. Pure functions
// over bytes: the job decides when each goes out.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/CMarquillDoc.h"

namespace mq {

class DotBuffer;
struct PrintGeometry;

// A small frame ("$H!", the parameters, "$S0!", "$S1!", "$S4!") with its length: the last one a
// machine was sent is what a retry sends it again.
struct CommandBuffer {
  std::array<uint8_t, 15> bytes{};
  uint32_t length = 0;
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes.data()), length}; }
};

// lo(v): the low 8 bits of v; hi(v): the low 8 bits of v / 255 (the machines divide by 255).
inline uint8_t loByte(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF); }
inline uint8_t hiByte(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v / 255) & 0xFF); }

// The column period in microseconds at the product speed: 1000000 / (accelFactor x speed x 8);
// 0 with an encoder, or when the product is not positive.
int32_t columnPeriod(const PrintOptions& options);

void HelloFrame(CommandBuffer& out);
// The parameters for machine k (0..7); distances go in 1/8 mm, computed in 32 bits as the
// machines' firmware does, so a value past 16 bits wraps by the lo/hi rule above.
void ParamFrame(CommandBuffer& out, const PrintOptions& options, const HeadSettings& heads, int32_t machine,
                int32_t columns);
void StartFrame(CommandBuffer& out, const PrintOptions& options);  // "$S1!", "$S4!" with autoUpdate
void StopFrame(CommandBuffer& out);                                 // "$S0!"

// "$N", machine k's band packed (its own band first), zeros up to 16 x columns x heads bytes, "!".
// The band and its flags follow reverseHeadOrder and the head settings; geometry gives columns and
// heads (the print the dot buffer holds).
std::vector<uint8_t> DataFrame(const DotBuffer& dots, const PrintOptions& options,
                               const HeadSettings& heads, const PrintGeometry& geometry, int32_t machine);
// Its length: 16 x columns x heads + 3.
std::size_t dataFrameSize(const PrintGeometry& geometry);

// The protocol state of one machine, and what it waits for.
enum class MachineState : int32_t {
  Idle = 0,
  Hello = 1,     // "H"
  Params = 2,    // "U"
  Starting = 3,  // any reply: the start frame's acknowledgement
  Printing = 4,  // "X", "N" or "Z"
  Stopping = 5,  // "S"
};

// What a reply means in a state: only the letter that state expects is looked for, in the printing
// state "X" before "N" before "Z". Every byte of the reply is searched.
enum class ReplyMeaning { Nothing, Hello, ParamsAccepted, StartAcknowledged, PrintMade, NextData, Resend, Stopped };
ReplyMeaning scanReply(MachineState state, std::string_view reply);
// In the printing state, what a reply that made a print ("X") asks for besides: "N" before "Z".
ReplyMeaning scanAfterPrint(std::string_view reply);

}  // namespace mq
