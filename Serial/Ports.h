#pragma once
// Opening a serial device or a TCP line the way the program needs it, and the list of ports
// that exist.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Message.h"

#include "Serial/PortMap.h"

namespace mq {

// Opens `device` for reading and writing, non-blocking, as no controlling terminal, and takes it
// for this process alone: it fails with EBUSY when another program holds it (exclusive mode on a
// serial port, an advisory lock, or a lock file of a live process under /run/lock), with ENOTTY
// when the path is not a terminal device, and with ENXIO when it is a port node without
// hardware behind it. A process that merely has the device open (a bridge serving a
// pseudo-terminal, a sniffer) is no reason to refuse it, and neither is the exclusive mode a
// killed program left on a pseudo-terminal with no live lock behind it: that is cleared, and
// *note says so ("stale lock cleared: ..."). Where such a mode cannot be cleared (it refuses
// everybody but an administrator), the open fails with EBUSY and *note says why.
// Afterwards nobody else can open it: the lock, a lock file of our own where the lock folder can
// be written, and on a serial port exclusive mode (not on a pseudo-terminal, where the mode
// would outlive us if we were killed).
// Returns the descriptor, or -1 with *error set to the errno value.
int openSerialDevice(const std::string& device, int* error, std::string* note = nullptr);
// Gives the device up again: removes our lock file, leaves exclusive mode (the terminal keeps it
// past close while its other side is open, as a pseudo-terminal's is) and closes the descriptor.
void closeSerialDevice(int fd);

// An open TCP line: the connected socket and the lock that keeps other programs on this machine
// off the line while we hold it.
struct TcpConnection {
  int fd = -1;
  int lock = -1;
  std::string lockPath;  // removed again when the line is closed
};

// Connects to a TCP line within `timeout`, name look-up included, as a non-blocking socket with
// Nagle off and keep-alive on. The lock is taken on the address and port the host resolves to,
// however the map spells the host, before connecting, so a device server's session is never
// disturbed. Fails with EBUSY when another program on this machine holds the line, with the
// reason when no lock can be had (no lock folder to write, a lock name taken by something that
// is not a regular file): never a connection without a lock;
// ECONNREFUSED, ETIMEDOUT when no address answered in time, ENXIO when the host name is not
// found, or another errno; *reason then says it in words.
TcpConnection openTcpLine(const TcpLine& line, std::chrono::milliseconds timeout, int* error, std::string* reason);
void closeTcpLine(TcpConnection& c);

// Why opening `name` failed with `error`, in words ("/dev/ttyUSB0: in use by another program").
std::string openErrorText(const std::string& name, int error);
// Why a port did not open with `error`, in the operator's words: "被其他程序占用" / "in use by
// another program", "设备不存在", ... (openErrorWords: the same in GBK).
Message openErrorMessage(int error);
std::string openErrorWords(int error);
// The operator's message when `error` says a port did not open for want of permission (EACCES,
// EPERM: the user is not in the group that owns serial devices); nothing (GBK: empty) otherwise.
std::optional<Message> noPermissionAdvice(int error);
std::string noPermissionMessage(int error);

// Present: the device is there and was not opened to see whether it is free (lookAtPorts).
enum class PortState { Free, InUse, NoPermission, Network, Present };
// "free", "in use", "no permission", "tcp line", "present"
const char* portStateName(PortState state);

struct PortInfo {
  int32_t port = 0;
  std::string device;  // the path, or "tcp:HOST:PORT"
  PortState state = PortState::Free;
  // The other processes that have the device open, as "socat (pid 4711)", as far as this user
  // may look: information only (a bridge keeps its pseudo-terminal open and the port is free).
  std::vector<std::string> openIn;
};

// The ports first..last whose devices exist, in ascending order, with whether another program
// holds them (those are listed too). A free port is opened and closed again to find out, as the
// print options dialog always did. A TCP line is listed as Network without connecting to it (a
// device server may serve one connection only, or end the one it has), or as InUse when another
// program on this machine holds it.
std::vector<PortInfo> listPorts(const PortMap& map, int32_t first = 1, int32_t last = 16);

// The same list without opening anything: a device the kernel knows as a tty (/sys/class/tty)
// counts when it has hardware behind it (a "device" link, and no "type" 0 of a serial port node
// without a UART); other character devices (pseudo-terminals, links to them) when they exist.
// Its state is InUse when a live program's lock file names it, NoPermission when this user may
// not open it, else Present: whether it is free only opening it tells (listPorts).
std::vector<PortInfo> lookAtPorts(const PortMap& map, int32_t first = 1, int32_t last = 16);

}  // namespace mq
