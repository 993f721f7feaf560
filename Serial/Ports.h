#pragma once
// Opening a serial device the way the program needs it, and the list of ports that exist.
#include <cstdint>
#include <string>
#include <vector>

#include "Serial/PortMap.h"

namespace mq {

// Opens `device` for reading and writing, non-blocking, as no controlling terminal, and takes it
// for this process alone: it fails with EBUSY when another program holds it (exclusive mode,
// an advisory lock, a lock file of a live process, or an open descriptor in another process),
// with ENOTTY when the path is not a terminal device, and with ENXIO when it is a port node
// without hardware behind it. Afterwards nobody else can open it (exclusive mode and a lock).
// Returns the descriptor, or -1 with *error set to the errno value.
int openSerialDevice(const std::string& device, int* error);
// Gives the device up again: leaves exclusive mode (the terminal keeps it past close while its
// other side is open, as a pseudo-terminal's is) and closes the descriptor.
void closeSerialDevice(int fd);

enum class PortState { Free, InUse, NoPermission };
const char* portStateName(PortState state);  // "free", "in use", "no permission"

struct PortInfo {
  int32_t port = 0;
  std::string device;
  PortState state = PortState::Free;
};

// The ports first..last whose devices exist, in ascending order, with whether another program
// holds them (those are listed too). A free port is opened and closed again to find out, as the
// print options dialog always did.
std::vector<PortInfo> listPorts(const PortMap& map, int32_t first = 1, int32_t last = 16);

}  // namespace mq
