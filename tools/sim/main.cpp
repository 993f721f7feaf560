// marquill-sim: printing machines (and measuring instruments) in software, each on a
// pseudo-terminal and, when asked, a TCP port, for the program and its tests to print on.
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "tools/common/CommandLine.h"
#include "tools/sim/Instrument.h"
#include "tools/sim/Lines.h"
#include "tools/sim/Log.h"
#include "tools/sim/Machine.h"
#include "tools/sim/Scanner.h"

namespace mq::sim {
namespace {

constexpr int kBadOptions = tools::kExitUsage;
constexpr int kRejected = 3;

[[noreturn]] void badOption(const std::string& text) {
  std::fprintf(stderr, "marquill-sim: %s\n", text.c_str());
  std::fprintf(stderr, "Run \"marquill-sim --help\" for the options.\n");
  std::exit(kBadOptions);
}

int parseInt(const std::string& text, const std::string& what, int low, int high) {
  std::size_t used = 0;
  long v = 0;
  try {
    v = std::stol(text, &used);
  } catch (...) {
    used = 0;
  }
  if (text.empty() || used != text.size()) badOption(what + ": not a whole number: " + text);
  if (v < low || v > high)
    badOption(what + ": " + text + " is outside " + std::to_string(low) + " to " + std::to_string(high));
  return static_cast<int>(v);
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    auto end = text.find(sep, start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// "all" or machine numbers "1,3": which machines an option applies to.
std::vector<bool> machineList(const std::string& text, int machines, const std::string& what) {
  std::vector<bool> on(static_cast<std::size_t>(machines), false);
  if (text == "all" || text.empty()) {
    on.assign(on.size(), true);
    return on;
  }
  for (const auto& item : split(text, ','))
    on[static_cast<std::size_t>(parseInt(item, what + " (machine number)", 1, machines) - 1)] = true;
  return on;
}

// Values "K" (every machine) or "K@1,3" (those machines); later ones win.
template <class Apply>
void perMachine(const std::vector<std::string>& values, int machines, const std::string& what, int low, int high,
                Apply apply) {
  for (const auto& v : values) {
    auto at = v.find('@');
    int value = parseInt(v.substr(0, at), what, low, high);
    auto on = machineList(at == std::string::npos ? "all" : v.substr(at + 1), machines, what);
    for (int k = 0; k < machines; ++k)
      if (on[static_cast<std::size_t>(k)]) apply(k, value);
  }
}

const char* kFooter = R"(Machines are numbered 1..N, as the program numbers them. On start the simulator prints, on
standard output, one line per device and then the port map, and "ready":
  machine 1 port 1 /dev/pts/7 [tcp:127.0.0.1:4001]
  instrument 1 port 2 /dev/pts/8 [tcp:127.0.0.1:4002]
  MARQUILL_PORTS=1=/dev/pts/7,2=/dev/pts/8
  MARQUILL_PORTS_TCP=1=tcp:127.0.0.1:4001,2=tcp:127.0.0.1:4002    (with --tcp)
  ready
Point the program at the machines with the MARQUILL_PORTS line (or the _TCP one as MARQUILL_PORTS):
  MARQUILL_PORTS=1=/dev/pts/7 marquill-cli print label.hd

Each machine answers "$H!" with "H", a parameter frame with "U", takes the data frame (its
length must be 16 x columns x heads + 3 and end in "!"; the other heads' share must be zero),
answers the start frame "$S1!"/"$S4!" with "S", and then on every photo-eye trigger prints the
data it holds, answers "X", and --reply-gap-ms later "N" (with --wait-for-data the next trigger
waits until that data has arrived). "$S0!" is answered with "S", after the "X" of every print
made before it. Font
records "$TC "/"$TE " + record + "!" are answered with "$TC !"/"$TE !" and kept; with --save a
whole library is written as DIR/machine<k>.hzk ("C:" or "E:" and 100 records). Prints go to
DIR/machine<k>-print<i>.png (i counts the machine's prints from 1), 128 rows as the label looks:
the machine cannot tell the head's orientation from the frames, so give it with --mirror and
--upside-down (the flags the program applies to that head) to have them undone.

Malformed or misplaced frames are REJECTED: logged, not answered, and the exit status becomes 3.
When a frame's end cannot be told (a wrong length, a stray byte) the machine then ignores the
line until it has been quiet for --resync-ms.

The log (standard error, or --log FILE; --json for one JSON object a line) has a line for every
frame received ("<- ..."), answer sent ("-> ..."), print, fault, rejection and line opened or
closed: "<seconds> machine <k>: <what>".

Faults (each takes K or K@MACHINES, e.g. --slow-ms 300@2; the flags take =MACHINES):
  --silent            never answers (frames are still read and logged)
  --mute-stop         stops on "$S0!", but its "S" never arrives (the program cannot tell what
                      the machine made of the data it held)
  --ignore-hello K    leaves the first K hellos unanswered, answers the K+1-th and later
  --resend-every K    answers "Z" to the data of every K-th print of a run (from the 2nd on), as
                      if it arrived damaged, and takes the copy sent again (which must be equal)
  --slow-ms D         every answer D ms late
  --vanish-after K    hangs up after K prints (or K acknowledged font records), as an unplugged
                      adapter: the pty disappears, a TCP connection drops, nothing listens
  --garble-every K    every K-th answer arrives with noise bytes around it
  --smudge-every K    every K-th print is damaged: a band of columns across its code is blank

Scanners (--scanner MACHINES): a scanner device behind each machine named, on a pseudo-terminal
(and a TCP port with --tcp) of its own, listed after the instruments ("scanner 1 port 4
/dev/pts/9"). Every product the machine prints reaches it --scanner-distance products later
(the products between them when it starts are blank); it decodes the print with zxing-cpp and
sends one line: the text read, or the no-read text. Its log has a "scan" line for each: the print
it read, what the decoder found, what it sent. Faults (K or K@MACHINES):
  --scanner-noread-every K   every K-th scan sends the no-read text although the code reads
  --scanner-misread-every K  every K-th scan sends the read with its last character wrong
  --scanner-vanish-after K   hangs up after K scans
  --scanner-aim              symbology identifiers ("]C0", "]d2" ...) in front of the data
A machine whose line is closed while it prints ends its run: the program closes a port only when
its job is over, and prints made then would reach nobody.

Exit status: 0 after SIGINT/SIGTERM, 2 for bad options, 3 when any frame was rejected, 1 when a
line cannot be made.)";

struct Device {
  std::unique_ptr<Lines> lines;
  std::unique_ptr<Machine> machine;
  std::unique_ptr<Instrument> instrument;
  std::unique_ptr<Scanner> scanner;
  int port = 0;
};

int run(int argc, char** argv) {
  CLI::App app{"marquill-sim: printing machines in software on pseudo-terminals (and TCP ports)", "marquill-sim"};
  int machines = 1, heads = 0, firstPort = 1, triggerMs = 500, gapMs = 50, frameTimeoutMs = 1000, resyncMs = 50;
  int instruments = 0, readingMs = 1000, readingDigits = 5, tcpBase = -1;
  bool oneInstrument = false, json = false, waitForData = false;
  std::string portsText, saveDir, logPath, readingsText, tcpAddress = "127.0.0.1";
  std::vector<std::string> mirror, upsideDown, silent, muteStop, ignoreHello, resendEvery, slowMs, vanishAfter, garbleEvery;
  std::vector<std::string> scannerOn, smudgeEvery, noReadEvery, misreadEvery, scanDistance, scanVanish;
  bool scannerAim = false;
  std::string noReadText = "NOREAD", terminatorName = "CRLF";

  app.add_option("--machines", machines, "number of machines, 1..8 (default 1)")->check(CLI::Range(1, 8));
  app.add_option("--heads", heads, "head count the data frames carry (default: the number of machines)")
      ->check(CLI::Range(1, 8));
  app.add_option("--first-port", firstPort,
                 "port number of machine 1; the other machines and the instruments follow (default 1)")
      ->check(CLI::Range(1, 1024));
  app.add_option("--ports", portsText, "port numbers of the machines, then the instruments, e.g. 3,4,7")
      ->excludes("--first-port");
  app.add_option("--trigger-ms", triggerMs, "photo-eye trigger period while printing (default 500)")
      ->check(CLI::Range(10, 3600000));
  app.add_flag("--wait-for-data", waitForData,
               "hold each trigger until the data asked for has fully arrived, so that no print repeats the "
               "previous data (for checking records, not the race between line and data)");
  app.add_option("--reply-gap-ms", gapMs, "time between \"X\" and \"N\" (default 50)")->check(CLI::Range(1, 60000));
  app.add_option("--save", saveDir, "folder for the prints (PNG) and the font libraries (.hzk)");
  app.add_option("--mirror", mirror, "machines whose head mirrors left-right (=1,3; bare: all)")->type_size(0, 1)->expected(0, 1000)->option_text("[=MACHINES]");
  app.add_option("--upside-down", upsideDown, "machines whose head prints upside down (=1,3; bare: all)")->type_size(0, 1)->expected(0, 1000)->option_text("[=MACHINES]");
  app.add_option("--silent", silent, "fault: never answer (=MACHINES; bare: all)")->type_size(0, 1)->expected(0, 1000)->option_text("[=MACHINES]");
  app.add_option("--mute-stop", muteStop, "fault: stop on \"$S0!\" without answering \"S\" (=MACHINES; bare: all)")->type_size(0, 1)->expected(0, 1000)->option_text("[=MACHINES]");
  app.add_option("--ignore-hello", ignoreHello, "fault: leave the first K hellos unanswered (K or K@MACHINES)")->type_name("K[@MACHINES]")->type_size(1)->expected(1, 1000);
  app.add_option("--resend-every", resendEvery, "fault: answer \"Z\" to every K-th print's data (K or K@MACHINES)")->type_name("K[@MACHINES]")->type_size(1)->expected(1, 1000);
  app.add_option("--slow-ms", slowMs, "fault: answer D ms late (D or D@MACHINES)")->type_name("D[@MACHINES]")->type_size(1)->expected(1, 1000);
  app.add_option("--vanish-after", vanishAfter, "fault: hang up after K prints or font records (K or K@MACHINES)")->type_name("K[@MACHINES]")->type_size(1)->expected(1, 1000);
  app.add_option("--garble-every", garbleEvery, "fault: noise around every K-th answer (K or K@MACHINES)")->type_name("K[@MACHINES]")->type_size(1)->expected(1, 1000);
  app.add_option("--smudge-every", smudgeEvery, "fault: every K-th print with a band of columns across its code blank (K or K@MACHINES)")->type_name("K[@MACHINES]")->type_size(1)->expected(1, 1000);
  app.add_option("--scanner", scannerOn, "a scanner behind these machines (=1,3; bare: all)")->type_size(0, 1)->expected(0, 1000)->option_text("[=MACHINES]");
  app.add_option("--scanner-distance", scanDistance, "products between a machine and its scanner, 0..1000 (N or N@MACHINES; default 0)")->type_name("N[@MACHINES]")->type_size(1)->expected(1, 1000);
  app.add_option("--scanner-noread-every", noReadEvery, "fault: every K-th scan sends the no-read text (K or K@MACHINES)")->type_name("K[@MACHINES]")->type_size(1)->expected(1, 1000);
  app.add_option("--scanner-misread-every", misreadEvery, "fault: every K-th scan with one character wrong (K or K@MACHINES)")->type_name("K[@MACHINES]")->type_size(1)->expected(1, 1000);
  app.add_option("--scanner-vanish-after", scanVanish, "fault: a scanner hangs up after K scans (K or K@MACHINES)")->type_name("K[@MACHINES]")->type_size(1)->expected(1, 1000);
  app.add_flag("--scanner-aim", scannerAim, "scanners send the symbology identifier (\"]C0\", \"]d2\" ...) before the data");
  app.add_option("--scanner-noread", noReadText, "the scanners' no-read text (default NOREAD)");
  app.add_option("--scanner-terminator", terminatorName, "what ends a scanner's line: CR, LF or CRLF (default CRLF)")
      ->check(CLI::IsMember({"CR", "LF", "CRLF"}));
  app.add_flag("--instrument", oneInstrument, "add one measuring instrument");
  app.add_option("--instruments", instruments, "add N measuring instruments, 0..15")
      ->check(CLI::Range(0, 15))
      ->excludes("--instrument");
  app.add_option("--reading-ms", readingMs, "an instrument's reading period (default 1000)")->check(CLI::Range(10, 3600000));
  app.add_option("--reading-digits", readingDigits, "readings 00001, 00002, ... of this many digits (default 5)")
      ->check(CLI::Range(1, 64));
  app.add_option("--readings", readingsText, "the readings to send in turn instead, separated by commas");
  app.add_option("--tcp", tcpBase, "serve machine 1 on TCP port PORT, the next devices on PORT+1, ... (0: free ports)")
      ->check(CLI::Range(0, 65535));
  app.add_option("--tcp-address", tcpAddress, "address to listen on (default 127.0.0.1)");
  app.add_flag("--json", json, "log JSON objects, one a line");
  app.add_option("--log", logPath, "append the log to FILE instead of standard error");
  app.add_option("--frame-timeout-ms", frameTimeoutMs, "a frame that stops arriving is rejected after this (default 1000)")
      ->check(CLI::Range(10, 600000));
  app.add_option("--resync-ms", resyncMs, "quiet time that ends the ignoring after a rejection (default 50)")
      ->check(CLI::Range(1, 60000));
  app.set_version_flag("--version", "marquill-sim " MARQUILL_VERSION);
  app.footer(kFooter);
  tools::setUpCommandLine(app, "marquill-sim", "");
  if (auto status = tools::parseCommandLine(app, argc, argv, "marquill-sim")) return *status;

  if (oneInstrument) instruments = 1;
  if (heads == 0) heads = machines;
  std::vector<ScannerSetup> scanSetups;
  {
    std::vector<ScannerSetup> all(static_cast<std::size_t>(machines));
    std::vector<bool> on(static_cast<std::size_t>(machines), false);
    for (const auto& v : scannerOn) {
      auto l = machineList(v, machines, "--scanner");
      for (int k = 0; k < machines; ++k) on[static_cast<std::size_t>(k)] = on[static_cast<std::size_t>(k)] || l[static_cast<std::size_t>(k)];
    }
    auto& A = all;
    perMachine(scanDistance, machines, "--scanner-distance", 0, 1000, [&](int k, int v) { A[k].distance = v; });
    perMachine(noReadEvery, machines, "--scanner-noread-every", 1, 1000000, [&](int k, int v) { A[k].noReadEvery = v; });
    perMachine(misreadEvery, machines, "--scanner-misread-every", 1, 1000000, [&](int k, int v) { A[k].misreadEvery = v; });
    perMachine(scanVanish, machines, "--scanner-vanish-after", 0, 1000000, [&](int k, int v) { A[k].vanishAfter = v; });
    if (noReadText.empty() || noReadText.find_first_of("\r\n") != std::string::npos) badOption("--scanner-noread: one line of text");
    const std::string terminator = terminatorName == "CR" ? "\r" : terminatorName == "LF" ? "\n" : "\r\n";
    for (int k = 0; k < machines; ++k) {
      if (!on[static_cast<std::size_t>(k)]) continue;
      ScannerSetup s = all[static_cast<std::size_t>(k)];
      s.number = k + 1;
      s.aim = scannerAim;
      s.noRead = noReadText;
      s.terminator = terminator;
      scanSetups.push_back(s);
    }
  }
  const int scanners = static_cast<int>(scanSetups.size());
  const int devices = machines + instruments + scanners;
  std::vector<int> ports;
  if (!portsText.empty()) {
    for (const auto& p : split(portsText, ',')) ports.push_back(parseInt(p, "--ports", 1, 1024));
    if (static_cast<int>(ports.size()) != devices)
      badOption("--ports: " + std::to_string(ports.size()) + " port number(s) for " + std::to_string(machines) +
                " machine(s), " + std::to_string(instruments) + " instrument(s) and " + std::to_string(scanners) + " scanner(s)");
  } else {
    for (int i = 0; i < devices; ++i) ports.push_back(firstPort + i);
    if (ports.back() > 1024) badOption("--first-port: the last device would be on port " + std::to_string(ports.back()));
  }
  if (std::set<int>(ports.begin(), ports.end()).size() != ports.size()) badOption("--ports: a port number twice");
  if (tcpBase > 0 && tcpBase + devices - 1 > 65535) badOption("--tcp: not enough TCP ports above " + std::to_string(tcpBase));

  std::vector<MachineSetup> setups(static_cast<std::size_t>(machines));
  for (int k = 0; k < machines; ++k) {
    auto& s = setups[static_cast<std::size_t>(k)];
    s.number = k + 1;
    s.heads = heads;
    s.trigger = std::chrono::milliseconds(triggerMs);
    s.replyGap = std::chrono::milliseconds(gapMs);
    s.frameTimeout = std::chrono::milliseconds(frameTimeoutMs);
    s.resyncQuiet = std::chrono::milliseconds(resyncMs);
    s.saveDir = saveDir;
    s.waitForData = waitForData;
  }
  auto flags = [&](const std::vector<std::string>& values, const char* what, auto set) {
    for (const auto& v : values) {
      auto on = machineList(v, machines, what);
      for (int k = 0; k < machines; ++k)
        if (on[static_cast<std::size_t>(k)]) set(setups[static_cast<std::size_t>(k)]);
    }
  };
  flags(mirror, "--mirror", [](MachineSetup& s) { s.mirror = true; });
  flags(upsideDown, "--upside-down", [](MachineSetup& s) { s.upsideDown = true; });
  flags(silent, "--silent", [](MachineSetup& s) { s.faults.silent = true; });
  flags(muteStop, "--mute-stop", [](MachineSetup& s) { s.faults.muteStop = true; });
  auto& S = setups;
  perMachine(ignoreHello, machines, "--ignore-hello", 0, 1000000, [&](int k, int v) { S[k].faults.ignoreHello = v; });
  perMachine(resendEvery, machines, "--resend-every", 1, 1000000, [&](int k, int v) { S[k].faults.resendEvery = v; });
  perMachine(slowMs, machines, "--slow-ms", 0, 600000, [&](int k, int v) { S[k].faults.slowMs = v; });
  perMachine(vanishAfter, machines, "--vanish-after", 0, 1000000, [&](int k, int v) { S[k].faults.vanishAfter = v; });
  perMachine(garbleEvery, machines, "--garble-every", 1, 1000000, [&](int k, int v) { S[k].faults.garbleEvery = v; });
  perMachine(smudgeEvery, machines, "--smudge-every", 1, 1000000, [&](int k, int v) { S[k].faults.smudgeEvery = v; });
  std::vector<std::string> readings;
  if (!readingsText.empty()) {
    readings = split(readingsText, ',');
    for (const auto& r : readings)
      if (r.empty() || r.size() > 120) badOption("--readings: every reading needs 1..120 characters");
  }

  if (!saveDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(saveDir, ec);
    if (ec || !std::filesystem::is_directory(saveDir)) {
      std::fprintf(stderr, "marquill-sim: --save %s: %s\n", saveDir.c_str(),
                   ec ? ec.message().c_str() : "not a folder");
      return 1;
    }
  }
  Log log;
  if (std::string error; !log.open(logPath, json, &error)) {
    std::fprintf(stderr, "marquill-sim: --log %s: %s\n", logPath.c_str(), error.c_str());
    return 1;
  }

  // Signals arrive as a readable descriptor, so the loop ends between two events.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  const int signalFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<Device> all(static_cast<std::size_t>(devices));
  for (int i = 0; i < devices; ++i) {
    Device& d = all[static_cast<std::size_t>(i)];
    d.port = ports[static_cast<std::size_t>(i)];
    d.lines = std::make_unique<Lines>();
    std::string error;
    if (!d.lines->openPty(&error) ||
        (tcpBase >= 0 && !d.lines->listenTcp(tcpAddress, tcpBase == 0 ? 0 : tcpBase + i, &error))) {
      std::fprintf(stderr, "marquill-sim: %s\n", error.c_str());
      return 1;
    }
    Lines* lines = d.lines.get();
    if (i < machines) {
      Machine::Wiring wiring{[lines](int link, const std::string& bytes) { lines->write(link, bytes); },
                             [lines] { lines->hangUp(); },
                             [lines](int link) { return lines->peerPresent(link); }};
      d.machine = std::make_unique<Machine>(setups[static_cast<std::size_t>(i)], log, std::move(wiring));
      Machine* m = d.machine.get();
      const int number = i + 1;
      lines->setEvents({[m](int link, std::string_view b) { m->received(link, b, Clock::now()); },
                        [m](int link, const std::string& who) { m->lineOpened(link, who, Clock::now()); },
                        [m](int link) { m->lineClosed(link, Clock::now()); },
                        [&log, number](const std::string& text) { log.write("machine", number, "note", {}, text); }});
    } else if (i >= machines + instruments) {
      const ScannerSetup& setup = scanSetups[static_cast<std::size_t>(i - machines - instruments)];
      d.scanner = std::make_unique<Scanner>(setup, log, *lines);
      Scanner* sc = d.scanner.get();
      const int number = setup.number;
      all[static_cast<std::size_t>(number - 1)].machine->onPrinted([sc](int print, const MonoBitmap& image) { sc->printed(print, image); });
      lines->setEvents({[sc](int link, std::string_view b) { sc->received(link, b); },
                        [sc](int link, const std::string& who) { sc->lineOpened(link, who); },
                        [sc](int link) { sc->lineClosed(link); },
                        [&log, number](const std::string& text) { log.write("scanner", number, "note", {}, text); }});
    } else {
      const int number = i - machines + 1;
      InstrumentSetup setup{number, std::chrono::milliseconds(readingMs), readingDigits, readings};
      d.instrument = std::make_unique<Instrument>(setup, log, *lines);
      Instrument* in = d.instrument.get();
      lines->setEvents({[in](int link, std::string_view b) { in->received(link, b); },
                        [in](int link, const std::string& who) { in->lineOpened(link, who, Clock::now()); },
                        [in](int link) { in->lineClosed(link); },
                        [&log, number](const std::string& text) { log.write("instrument", number, "note", {}, text); }});
    }
  }

  std::string map, tcpMap;
  for (int i = 0; i < devices; ++i) {
    const Device& d = all[static_cast<std::size_t>(i)];
    const bool isMachine = i < machines;
    const bool isScanner = i >= machines + instruments;
    std::printf("%s %d port %d %s%s%s\n", isMachine ? "machine" : isScanner ? "scanner" : "instrument",
                isMachine ? i + 1 : isScanner ? d.scanner ? scanSetups[static_cast<std::size_t>(i - machines - instruments)].number : 0 : i - machines + 1,
                d.port, d.lines->ptyPath().c_str(), d.lines->hasTcp() ? " " : "",
                d.lines->hasTcp() ? d.lines->tcpName().c_str() : "");
    map += (map.empty() ? "" : ",") + std::to_string(d.port) + "=" + d.lines->ptyPath();
    if (d.lines->hasTcp()) tcpMap += (tcpMap.empty() ? "" : ",") + std::to_string(d.port) + "=" + d.lines->tcpName();
  }
  std::printf("MARQUILL_PORTS=%s\n", map.c_str());
  if (!tcpMap.empty()) std::printf("MARQUILL_PORTS_TCP=%s\n", tcpMap.c_str());
  std::printf("ready\n");
  std::fflush(stdout);
  log.write("sim", 0, "ready", {{"machines", machines}, {"heads", heads}, {"instruments", instruments}},
            std::to_string(machines) + " machine(s) of " + std::to_string(heads) + " head(s), " +
                std::to_string(instruments) + " instrument(s); " + map);

  // A pseudo-terminal nobody holds cannot be waited on (it reports a hang-up all the time), so
  // the loop looks at the lines at least this often.
  constexpr auto kLineCheck = std::chrono::milliseconds(10);
  std::vector<pollfd> fds;
  for (;;) {
    fds.clear();
    fds.push_back({signalFd, POLLIN, 0});
    for (const auto& d : all) d.lines->pollSet(fds);
    auto now = Clock::now();
    Clock::time_point wake = now + kLineCheck;
    for (const auto& d : all) {
      auto t = d.machine ? d.machine->deadline() : d.instrument ? d.instrument->deadline() : std::nullopt;
      if (t && *t < wake) wake = *t;
    }
    int timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());
    ::poll(fds.data(), fds.size(), std::max(timeout, 0));
    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info{};
      [[maybe_unused]] ssize_t n = ::read(signalFd, &info, sizeof info);
      log.write("sim", 0, "signal", {{"signal", info.ssi_signo}},
                std::string("stopping on ") + (info.ssi_signo == SIGINT ? "SIGINT" : "SIGTERM"));
      break;
    }
    for (auto& d : all) d.lines->check(fds);
    now = Clock::now();
    for (auto& d : all) {
      if (d.machine) d.machine->run(now);
      else if (d.instrument) d.instrument->run(now);
    }
  }
  for (auto& d : all)
    if (d.machine) d.machine->finish();
  const int errors = log.errors();
  log.write("sim", 0, "exit", {{"errors", errors}},
            errors ? std::to_string(errors) + " rejected frame(s) or error(s): exit status 3" : "no frame rejected");
  return errors ? kRejected : 0;
}

}  // namespace
}  // namespace mq::sim

int main(int argc, char** argv) { return mq::sim::run(argc, argv); }
