#include "print/Frames.h"

#include <cstring>

#include "print/PrintData.h"

namespace mq {
namespace {

void put(CommandBuffer& out, std::string_view s) {
  std::memcpy(out.bytes.data(), s.data(), s.size());
  out.length = static_cast<uint32_t>(s.size());
}

// v x 8 in 32-bit arithmetic, wrapping like the firmware's int.
int32_t eighths(int64_t mm) { return static_cast<int32_t>(static_cast<uint32_t>(mm) * 8u); }

}  // namespace

int32_t columnPeriod(const PrintOptions& o) {
  if (o.encoder) return 0;
  const int64_t per = int64_t{accelFactorOf(o)} * o.speed * 8;
  return per > 0 ? static_cast<int32_t>(1000000 / per) : 0;
}

void HelloFrame(CommandBuffer& out) { put(out, "$H!"); }
void StopFrame(CommandBuffer& out) { put(out, "$S0!"); }
void StartFrame(CommandBuffer& out, const PrintOptions& o) { put(out, o.autoUpdate ? "$S4!" : "$S1!"); }

void ParamFrame(CommandBuffer& out, const PrintOptions& o, const HeadSettings& heads, int32_t machine,
                int32_t columns) {
  const int32_t t = columnPeriod(o);
  const int32_t continuous = o.continuousOn ? eighths(o.continuousMm) : 0;
  const int32_t idle = eighths(o.idleCleanMm);
  const int32_t delay = eighths(int64_t{o.delayMm} + heads[static_cast<std::size_t>(machine & 7)].offsetMm);
  auto& b = out.bytes;
  b[0] = '$';
  b[1] = 'U';
  b[2] = loByte(t);
  b[3] = hiByte(t);
  b[4] = loByte(continuous);
  b[5] = hiByte(continuous);
  b[6] = loByte(idle);
  b[7] = hiByte(idle);
  b[8] = loByte(o.spitCount);
  b[9] = loByte(delay);
  b[10] = hiByte(delay);
  b[11] = loByte(columns);
  b[12] = hiByte(columns);
  b[13] = o.autoUpdate ? 4 : 1;
  b[14] = '!';
  out.length = 15;
}

std::size_t dataFrameSize(const PrintGeometry& g) {
  return static_cast<std::size_t>(g.bandBytes()) * static_cast<std::size_t>(g.heads) + 3;
}

std::vector<uint8_t> DataFrame(const DotBuffer& dots, const PrintOptions& o, const HeadSettings& heads,
                               const PrintGeometry& g, int32_t machine) {
  std::vector<uint8_t> frame(dataFrameSize(g), 0);
  frame[0] = '$';
  frame[1] = 'N';
  const int32_t band = bandOfMachine(o, g.heads, machine);
  PackHead(dots, frame.data() + 2, band, g.columns, heads[static_cast<std::size_t>(band & 7)]);
  frame.back() = '!';
  return frame;
}

ReplyMeaning scanReply(MachineState state, std::string_view reply) {
  auto has = [&](char c) { return reply.find(c) != std::string_view::npos; };
  switch (state) {
    case MachineState::Hello: return has('H') ? ReplyMeaning::Hello : ReplyMeaning::Nothing;
    case MachineState::Params: return has('U') ? ReplyMeaning::ParamsAccepted : ReplyMeaning::Nothing;
    case MachineState::Starting: return ReplyMeaning::StartAcknowledged;
    case MachineState::Printing:
      if (has('X')) return ReplyMeaning::PrintMade;
      if (has('N')) return ReplyMeaning::NextData;
      if (has('Z')) return ReplyMeaning::Resend;
      return ReplyMeaning::Nothing;
    case MachineState::Stopping: return has('S') ? ReplyMeaning::Stopped : ReplyMeaning::Nothing;
    case MachineState::Idle: break;
  }
  return ReplyMeaning::Nothing;
}

ReplyMeaning scanAfterPrint(std::string_view reply) {
  auto has = [&](char c) { return reply.find(c) != std::string_view::npos; };
  if (has('N')) return ReplyMeaning::NextData;
  if (has('Z')) return ReplyMeaning::Resend;
  return ReplyMeaning::Nothing;
}

}  // namespace mq
