// Every command that writes a file, pointed at what is not a plain file: a device stays a device,
// a FIFO gets the bytes, a link is written through to the file it names, "-" is standard output.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <set>
#include <vector>

#include "tests/support/CliRun.h"

namespace mq {
namespace {

namespace fs = std::filesystem;

struct OutputsTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("mq_outputs_" + std::to_string(::getpid()));
  std::string doc;
  void SetUp() override {
    fs::create_directories(dir / "shared");
    ::setenv("MARQUILL_CONFIG_DIR", dir.c_str(), 1);
    doc = (dir / "label.hd").string();
    ASSERT_EQ(test::cli("example " + doc).status, 0);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string p(const char* name) const { return (dir / name).string(); }
  // The files of a folder but `keep`: a temporary file left behind shows here.
  std::vector<std::string> others(const fs::path& folder, const std::set<std::string>& keep) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
      if (!keep.count(e.path().filename().string())) out.push_back(e.path().filename().string());
    return out;
  }
};

// Each writing command, with OUT where its output goes.
struct Command {
  const char* name;
  const char* program;
  std::string (*line)(const std::string& doc, const std::string& out);
};
const Command kCommands[] = {
    {"print-file", "marquill-cli", [](const std::string& d, const std::string& o) { return "print-file " + d + " -o " + o; }},
    {"render", "marquill-cli", [](const std::string& d, const std::string& o) { return "render " + d + " -o " + o; }},
    {"fontlib", "marquill-cli", [](const std::string&, const std::string& o) { return "fontlib --english -o " + o; }},
    {"example (a document save)", "marquill-cli", [](const std::string&, const std::string& o) { return "example " + o; }},
    {"barvel", "barvel", [](const std::string&, const std::string& o) { return "-o " + o + " 0 12345"; }},
};

// What a command wrote, without the identity a document save gives each new label (the
// example's every save is a label of its own).
std::string sameness(const std::string& bytes) {
  const auto block = bytes.rfind("MQX1");
  return block == std::string::npos ? bytes : bytes.substr(0, block);
}

// The command writing to `out`; with `stdoutOnly` its standard error is dropped.
test::CliRun run(const Command& c, const std::string& doc, const std::string& out, bool stdoutOnly = false) {
  return test::runCommandLine(std::string(MARQUILL_BIN_DIR) + "/" + c.program + " " + c.line(doc, out) +
                              (stdoutOnly ? " 2>/dev/null" : " 2>&1"));
}

TEST_F(OutputsTest, DevicesFifosLinksAndStandardOutputGetTheBytesAndStayWhatTheyWere) {
  for (const auto& c : kCommands) {
    SCOPED_TRACE(c.name);
    const std::string plain = p("plain.out");
    ASSERT_EQ(run(c, doc, plain).status, 0);
    const std::string expected = sameness(test::readAll(plain));
    ASSERT_FALSE(expected.empty());

    // A copy of the null device, where this user may make one; a FIFO stands in elsewhere.
    const std::string device = p("null");
    const bool made = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (made) {
      test::CliRun r = run(c, doc, device);
      EXPECT_EQ(r.status, 0) << r.out;
      struct stat st {};
      ASSERT_EQ(::lstat(device.c_str(), &st), 0);
      EXPECT_TRUE(S_ISCHR(st.st_mode));
      EXPECT_EQ(st.st_rdev, makedev(1, 3));
      fs::remove(device);
    } else {
      std::cout << "mknod is not permitted here: the FIFO case stands for the device\n";
    }

    const std::string fifo = p("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto reader = std::async(std::launch::async, [&] { return test::readAll(fifo); });
    test::CliRun r = run(c, doc, fifo);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(sameness(reader.get()) == expected);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    fs::remove(fifo);

    // A link into a shared folder: the file there is written, the link stays a link, and no
    // temporary file is left on either side.
    const fs::path shared = dir / "shared" / "target.out";
    std::ofstream(shared) << "old";
    const std::string link = p("link.out");
    fs::create_symlink(shared, link);
    r = run(c, doc, link);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(sameness(test::readAll(shared.string())) == expected);
    EXPECT_EQ(others(dir / "shared", {"target.out"}), std::vector<std::string>{});
    fs::remove(link);
    fs::remove(shared);
    // A link that names no file yet makes it.
    fs::create_symlink(shared, link);
    EXPECT_EQ(run(c, doc, link).status, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(sameness(test::readAll(shared.string())) == expected);
    fs::remove(link);
    fs::remove(shared);

    r = run(c, doc, "-", true);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(sameness(r.out) == expected) << r.out.size() << " bytes on standard output";
    EXPECT_EQ(others(dir, {"label.hd", "plain.out", "shared"}), std::vector<std::string>{});
    fs::remove(plain);
  }
}

TEST_F(OutputsTest, AFolderIsNoOutput) {
  for (const auto& c : kCommands) {
    test::CliRun r = run(c, doc, (dir / "shared").string());
    EXPECT_NE(r.status, 0) << c.name;
    EXPECT_TRUE(fs::is_directory(dir / "shared")) << c.name;
  }
}

}  // namespace
}  // namespace mq
