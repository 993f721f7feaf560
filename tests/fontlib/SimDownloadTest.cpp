// marquill-cli download into machines that marquill-sim plays: what each machine keeps is the
// file marquill-cli fontlib writes, byte for byte; a silent, a vanishing and a missing machine
// end the download with their messages.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/CMarquillDoc.h"
#include "tests/support/CliRun.h"
#include "tests/support/SimProcess.h"

namespace mq {
namespace {

using test::SimProcess;
using test::TempDir;

using test::cli;
using test::CliRun;
using test::readAll;

// A document whose heads are on these ports.
std::string document(const TempDir& dir, const std::vector<int32_t>& ports) {
  NullRenderer renderer;
  CMarquillDoc doc(renderer, ComConfig::atPath(dir.file("ComConfig.ini")));
  doc.options.headCount = static_cast<int32_t>(ports.size());
  for (std::size_t k = 0; k < ports.size(); ++k) doc.heads[k].port = ports[k];
  std::string path = dir.file("heads.hd");
  std::string error;
  if (!doc.saveFile(path, &error)) ADD_FAILURE() << error;
  return path;
}

struct SimDownload : ::testing::Test {
  TempDir dir{"fontlib-sim"};
  std::string saved(int machine) const { return dir.file("saved/machine" + std::to_string(machine) + ".hzk"); }
  std::vector<std::string> simArgs(std::vector<std::string> more) {
    std::filesystem::create_directories(dir.file("saved"));
    std::vector<std::string> args = {"--machines", "2", "--ports", "3,4", "--save", dir.file("saved")};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::string env(const SimProcess& sim) const {
    return "MARQUILL_CONFIG_DIR=" + dir.path() + " MARQUILL_PORTS=" + sim.portsLine();
  }
};

TEST_F(SimDownload, EveryMachineKeepsTheLibraryTheFileHolds) {
  for (const char* options : {"--matrix --bold", "--english --face Arial"}) {
    SimProcess sim(simArgs({}));
    CliRun r = cli("download " + document(dir, {3, 4}) + " " + options + " --pause-ms 0", env(sim));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("font library of machine 2"), std::string::npos) << r.out;
    CliRun f = cli(std::string("fontlib -o ") + dir.file("lib.hzk") + " " + options);
    ASSERT_EQ(f.status, 0) << f.out;
    const std::string file = readAll(dir.file("lib.hzk"));
    EXPECT_TRUE(readAll(saved(1)) == file) << options;
    EXPECT_TRUE(readAll(saved(2)) == file) << options;
    EXPECT_EQ(sim.stop(), 0);  // no frame was rejected
    std::filesystem::remove(saved(1));
    std::filesystem::remove(saved(2));
  }
}

TEST_F(SimDownload, FailuresStopTheDownloadWithTheirMessage) {
  struct Case {
    const char* what;
    std::vector<std::string> sim;
    std::vector<int32_t> ports;
    const char* says;
    int firstHasFile;  // 1, 0, or -1: a partial one may be there
  };
  const std::vector<Case> cases = {
      {"a silent second machine", {"--silent=2"}, {3, 4}, "Note: Machine 2 did not answer the font library data of character 1: the font library update stopped!", 1},
      {"a machine that vanishes", {"--vanish-after", "3@1"}, {3, 4}, "Note: The serial port of machine 1 was disconnected: the font library update stopped!", -1},
      {"a head without a port", {}, {3, 0}, "Note: The serial port is in use!", 0},
  };
  for (const Case& c : cases) {
    SimProcess sim(simArgs(c.sim));
    CliRun r = cli("download " + document(dir, c.ports) + " --english --pause-ms 0 --ack-timeout-ms 200 --retries 1",
                   env(sim));
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << "\n" << r.out;
    // A whole library is saved when its last record comes; a partial one when the machine
    // hangs up or the simulator ends.
    if (c.firstHasFile >= 0) {
      EXPECT_EQ(std::filesystem::exists(saved(1)), c.firstHasFile == 1) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(saved(2))) << c.what;
    sim.stop();
    if (c.ports[1] == 0) {
      EXPECT_TRUE(sim.events("frame").empty()) << "something was sent";
    }
    std::filesystem::remove(saved(1));
    std::filesystem::remove(saved(2));
  }
}

}  // namespace
}  // namespace mq
