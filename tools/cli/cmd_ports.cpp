// marquill-cli ports [--last N] [--probe] [--json]: the serial ports that exist, their devices or
// TCP lines, whether another program holds them, and who else has them open. Nothing is opened
// unless --probe asks: a port that is opened, even for a moment, is taken from a program that
// waits to open it.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Serial/PortMap.h"
#include "Serial/Ports.h"
#include "platform/Json.h"
#include "tools/cli/Cli.h"

namespace mq::cli {
namespace {

Registrar reg([](CLI::App& app) {
  auto* sub = app.add_subcommand(
      "ports",
      "List the serial port numbers that exist, their devices or TCP lines, and whether another program holds them");
  auto last = std::make_shared<int32_t>(16);
  auto json = std::make_shared<bool>(false);
  auto probe = std::make_shared<bool>(false);
  sub->add_option("--last", *last, "look at ports 1 to N (default 16, as the print options do)")
      ->check(CLI::Range(PortMap::kFirstPort, PortMap::kLastPort));
  sub->add_flag("--probe", *probe,
                "open each port and close it again, to tell a free port from one another program holds");
  sub->add_flag("--json", *json, "print a JSON object");
  sub->footer(
      "Port n is /dev/ttyS(n-1) unless SerialPorts.ini (section [Ports]: \"pattern=/dev/ttyUSB{n-1}\",\n"
      "\"3=/dev/ttyACM0\", \"4=tcp:192.168.1.50:4001\" for a serial device server) or\n"
      "MARQUILL_PORTS=\"1=/dev/pts/4,2=tcp:[fd00::5]:4001\" say otherwise. The file is read from\n"
      "$MARQUILL_CONFIG_DIR, else ~/.config/marquill/, else the program's folder.\n"
      "Without --probe nothing is opened: a device is \"present\" (it exists, with hardware behind it\n"
      "where the kernel tells), \"in use\" when another program's lock file names it, \"no permission\"\n"
      "when this user may not open it. TCP lines are listed without connecting to them; \"in use\" when\n"
      "another program here holds one.");
  sub->callback([last, json, probe] {
    failuresAsJson(*json);
    const PortMap& map = PortMap::process();
    for (const auto& p : map.problems()) note(msg(Msg::CliFailed, reasonIn(p)));
    auto list = [&](int32_t first, int32_t to) { return *probe ? listPorts(map, first, to) : lookAtPorts(map, first, to); };
    auto ports = list(PortMap::kFirstPort, *last);
    // Ports mapped one by one are shown even above the range looked at.
    for (const auto& [n, device] : map.explicitPorts())
      if (n > *last)
        for (auto& p : list(n, n)) ports.push_back(std::move(p));
    if (*json) {
      nlohmann::ordered_json j;
      j["pattern"] = map.pattern();
      j["sources"] = map.sources();
      j["ports"] = nlohmann::ordered_json::array();
      for (const auto& p : ports) {
        nlohmann::ordered_json e = {{"port", p.port}, {"device", p.device}, {"state", portStateName(p.state)}};
        if (auto line = parseTcpLine(p.device)) {
          e["host"] = line->host;
          e["tcpPort"] = line->port;
        }
        e["openIn"] = p.openIn;
        j["ports"].push_back(std::move(e));
      }
      std::printf("%s\n", jsonText(j, 2).c_str());
      return;
    }
    std::string from = map.sources().empty() ? "default" : "";
    for (const auto& s : map.sources()) from += (from.empty() ? "" : ", ") + s;
    std::printf("mapping: %s (pattern %s)\n", from.c_str(), map.pattern().empty() ? "none" : map.pattern().c_str());
    if (ports.empty()) std::printf("no serial port found among ports 1 to %d\n", *last);
    for (const auto& p : ports) {
      std::string others;
      for (const auto& o : p.openIn) others += (others.empty() ? "  open in " : ", ") + o;
      std::printf("%-5d %-40s %s%s\n", p.port, p.device.c_str(), portStateName(p.state), others.c_str());
    }
  });
});

}  // namespace
}  // namespace mq::cli
