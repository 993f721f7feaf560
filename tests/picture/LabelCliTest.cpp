// The command line rendering whole labels with pictures of every turn and mirror and a barcode,
// with and without the barcode library beside it: marquill-cli run as a program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Png.h"
#include "platform/Raster.h"
#include "render/Compose.h"
#include "tests/picture/LabelRig.h"
#include "tests/support/Decode.h"

namespace mq {
namespace {

namespace fs = std::filesystem;
using namespace labels;

// Runs a program, returns its exit status; standard error goes to errFile and *err.
int run(const std::string& command, const std::string& errFile, std::string* err) {
  const int status = std::system((command + " 2>" + errFile).c_str());
  if (err) *err = readFile(errFile, 1 << 20).value_or("");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LabelTest, CommandLineRendersPicturesOfEveryTurnAndMirrorAndBarcodes) {
  const std::string cli = std::string(MARQUILL_BIN_DIR) + "/marquill-cli";
  if (!fileExists(cli)) GTEST_SKIP() << "marquill-cli is not built";
  const LabelGeometry g;
  const std::string bmp = corners();
  ElementList list;
  const int32_t rotations[] = {0, 900, 1800, 2700};
  for (int r = 0; r < 4; ++r)
    for (int32_t m = 0; m < 4; ++m)
      list.push_back(pictureElement(bmp, g.marginX() + 4 + 20 * m, g.marginY() + 4 + 20 * r, rotations[r], m));
  addBarcode(list, "CLI-900", g.marginX() + 200, g.marginY() + 60, 900);
  const std::string doc = saveDocument("all.hd", std::move(list));

  // Where a file pixel lands in the label: turned counterclockwise, then mirrored in its rectangle.
  auto landing = [](int32_t x, int32_t y, int r, int32_t m) {
    int32_t w = kPicW, h = kPicH, px = x, py = y;
    if (r == 1) px = y, py = w - 1 - x;
    if (r == 2) px = w - 1 - x, py = h - 1 - y;
    if (r == 3) px = h - 1 - y, py = x;
    const int32_t W = (r & 1) ? h : w, H = (r & 1) ? w : h;
    if (m & 1) px = W - 1 - px;
    if (m & 2) py = H - 1 - py;
    return std::array<int32_t, 2>{px, py};
  };

  struct Build {
    std::string cli;
    bool withLibrary;
  };
  // A copy of the program in a folder without the library, which is on no search path either.
  const fs::path lonely = dir / "lonely";
  fs::create_directories(lonely);
  fs::copy_file(cli, lonely / "marquill-cli");
  fs::permissions(lonely / "marquill-cli", fs::perms::owner_all);
  for (const Build& b : {Build{cli, true}, Build{(lonely / "marquill-cli").string(), false}}) {
    SCOPED_TRACE(b.withLibrary ? "with the library" : "without the library");
    const std::string png = (dir / (b.withLibrary ? "with.png" : "without.png")).string();
    std::string err;
    ASSERT_EQ(run(b.cli + " render " + doc + " -o " + png, (dir / "stderr.txt").string(), &err), 0) << err;
    EXPECT_EQ(err.find("条码将无法绘制") == std::string::npos, b.withLibrary) << err;
    ColorBitmap area;
    ASSERT_TRUE(readPng(png, area));
    for (int r = 0; r < 4; ++r)
      for (int32_t m = 0; m < 4; ++m) {
        SCOPED_TRACE("rotation " + std::to_string(rotations[r]) + " mirror " + std::to_string(m));
        const int32_t ox = 4 + 20 * m, oy = 4 + 20 * r;
        const std::pair<std::array<int32_t, 2>, uint32_t> corners[] = {
            {{0, 0}, kTL}, {{kPicW - 1, 0}, kTR}, {{0, kPicH - 1}, kBL}, {{kPicW - 1, kPicH - 1}, kBR}};
        for (const auto& [at, colour] : corners) {
          const auto p = landing(at[0], at[1], r, m);
          EXPECT_EQ(area.at(ox + p[0], oy + p[1]), colour) << p[0] << "," << p[1];
        }
        // Nothing lands outside the turned picture.
        const int32_t W = (r & 1) ? kPicH : kPicW, H = (r & 1) ? kPicW : kPicH;
        EXPECT_EQ(area.at(ox + W, oy + H / 2), kColorWhite);
        EXPECT_EQ(area.at(ox + W / 2, oy + H), kColorWhite);
      }
    EXPECT_EQ(test::decode(area, 2), b.withLibrary ? "CLI-900" : "");
  }
}

}  // namespace
}  // namespace mq
