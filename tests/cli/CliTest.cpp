#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "model/Archive.h"
#include "model/CText.h"
#include "platform/Gbk.h"
#include "platform/Png.h"
#include "tests/support/CliRun.h"
#include "tests/support/RecordBytes.h"

namespace mq {
namespace {

using test::CliRun;

class CliTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_cli_" + std::to_string(::getpid()));
  void SetUp() override {
    std::filesystem::create_directories(dir);
    ::setenv("MARQUILL_CONFIG_DIR", dir.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(CliTest, InfoJsonOfADocumentTheProgramWrote) {
  std::string path = (dir / "example.hd").string();
  ASSERT_EQ(test::cli("example " + path).status, 0);
  CliRun r = test::cli("info --json " + path);
  ASSERT_EQ(r.status, 0) << r.out;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["editWidthMm"], 65);
  EXPECT_EQ(j["heads"].size(), 8u);
  ASSERT_GE(j["elements"].size(), 2u);
  const auto& first = j["elements"][0];
  EXPECT_EQ(first["kind"], 1);
  EXPECT_EQ(first["text"], "Marquill 喷码标签");
  EXPECT_EQ(first["logFont"]["faceName"], "黑体");
  EXPECT_EQ(first["rect"].size(), 4u);
}

TEST_F(CliTest, InfoOfAHandMadeDocument) {
  // Options 1..13, ports 100.., one counter whose every field is laid down here.
  test::Bytes d = test::documentHeader(1, 1);
  d.str(gbk("计数 7")).f64(2.0).f64(1.0);
  d.i32(90).i32(90).i32(150).i32(110).i32(90).i32(90).i32(120).i32(110);
  d.i32(0).i32(2).i32(1);
  d.i32(-20).i32(0).i32(0).i32(0).i32(400).u8(0).u8(1).u8(0).u8(134).u8(0).u8(0).u8(0).u8(0).str("Arial");
  d.i32(3).i32(0).i32(4).i32(7).str("#");
  d.i32(9999).i32(1).i32(2).i32(1).i32(5).i32(1).str("");
  d.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
  for (int i = 0; i < 3; ++i) d.i32(0).str("");
  for (int i = 0; i < 6; ++i) d.i32(0);
  d.str("").str("").str("");
  for (int i = 0; i < 33; ++i) d.i32(0);
  d.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).str("").str("");
  std::string path = (dir / "hand.hd").string();
  std::ofstream(path, std::ios::binary) << d.b;

  CliRun r = test::cli("info --json " + path);
  ASSERT_EQ(r.status, 0) << r.out;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["accelPercent"], 1);
  EXPECT_EQ(j["speed"], 13);
  EXPECT_EQ(j["heads"][7]["port"], 131);
  const auto& e = j["elements"][0];
  EXPECT_EQ(e["kind"], 3);
  EXPECT_EQ(e["text"], "计数 7");
  EXPECT_EQ(e["scaleX"], 2.0);
  EXPECT_EQ(e["mirror"], 2);
  EXPECT_EQ(e["locked"], 1);
  EXPECT_EQ(e["logFont"]["underline"], 1);
  EXPECT_EQ(e["counterValue"], 7);
  EXPECT_EQ(e["counterSuffix"], "#");
  EXPECT_EQ(e["counterStep"], 5);
  // The read renders the text at the stored top-left and applies the stretch.
  auto rect = e["rect"];
  EXPECT_EQ(rect[0], 90);
  EXPECT_EQ(static_cast<int>(rect[2]) - 90, 2 * (static_cast<int>(e["naturalRect"][2]) - 90));

  CliRun text = test::cli("info " + path);
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("counter value 7 digits 4"), std::string::npos) << text.out;
}

TEST_F(CliTest, RenderWritesTheEditAreaAsPng) {
  std::string doc = (dir / "example.hd").string(), png = (dir / "label.png").string();
  ASSERT_EQ(test::cli("example " + doc).status, 0);
  CliRun r = test::cli("render " + doc + " -o " + png);
  ASSERT_EQ(r.status, 0) << r.out;
  ColorBitmap image;
  ASSERT_TRUE(readPng(png, image));
  EXPECT_EQ(image.width(), 491);  // 2 x 65 mm at 96 dpi
  EXPECT_EQ(image.height(), 267); // 35.4 mm for each of its two heads
  size_t black = 0;
  for (uint32_t p : image.pixels()) black += p == kColorBlack;
  EXPECT_GT(black, 1000u);
  ASSERT_EQ(test::cli("render " + doc + " -o " + png + " --dpi 144").status, 0);
  ASSERT_TRUE(readPng(png, image));
  EXPECT_EQ(image.width(), 737);
  EXPECT_NE(test::cli("render " + doc + " -o " + (dir / "no" / "x.png").string()).status, 0);
}

// render composes the label as the editor shows it, with today's dates; --stored with those the
// file holds. A copy whose stored dates are years old renders as the original does by default.
TEST_F(CliTest, RenderShowsTodaysDatesUnlessAskedForTheStoredOnes) {
  const std::string doc = (dir / "example.hd").string(), aged = (dir / "aged.hd").string();
  ASSERT_EQ(test::cli("example " + doc).status, 0);
  std::string bytes = test::readAll(doc);
  const auto info = nlohmann::json::parse(test::cliStdout("info --json " + doc).out);
  int dates = 0;
  for (const auto& e : info["elements"]) {
    if (e["kind"] != 2) continue;
    const std::string text = e["text"];  // "2026-12-24 ": ASCII, the same bytes in GBK
    const auto at = bytes.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    bytes.replace(at, 4, "2001");
    ++dates;
  }
  ASSERT_EQ(dates, 2);
  std::ofstream(aged, std::ios::binary) << bytes;
  auto png = [&](const std::string& file, const std::string& options) {
    const std::string out = (dir / "out.png").string();
    const CliRun r = test::cli("render " + file + " -o " + out + options);
    EXPECT_EQ(r.status, 0) << r.out;
    return test::readAll(out);
  };
  EXPECT_EQ(png(aged, ""), png(doc, ""));
  EXPECT_NE(png(aged, " --stored"), png(doc, " --stored"));
  EXPECT_NE(png(doc, " --stored"), png(doc, ""));  // the example was made on 24 December 2026
}

TEST_F(CliTest, UnreadableFilesExitNonZeroWithTheReason) {
  std::string cut = (dir / "cut.hd").string();
  std::ofstream(cut, std::ios::binary) << std::string(100, '\0');
  // Files that are no label, whatever their name says.
  const std::string csv = (dir / "t.csv").string(), png = (dir / "picture.hd").string();
  std::ofstream(csv) << "a,b\n1,2\n3,4\n";
  ColorBitmap picture(40, 20, 0xFFFFFFFFu);
  ASSERT_TRUE(writePng(png, picture));
  struct Case {
    std::string path, reason;
  } cases[] = {{cut, cut + " is not a label (.hd) document"},
               {csv, csv + " is not a label (.hd) document"},
               {png, png + " is not a label (.hd) document"},
               {(dir / "none.hd").string(), "no such file or folder"}};
  for (const auto& c : cases)
    for (const std::string& command : {std::string("info "), "render -o " + (dir / "out.png").string() + " ",
                                       "dots -o " + (dir / "out").string() + " "}) {
      CliRun r = test::cli(command + c.path);
      EXPECT_EQ(r.status, 1) << command << c.path;
      EXPECT_NE(r.out.find(c.reason), std::string::npos) << command << "\n" << r.out;
    }
  // A start row past the data is named, not an empty answer.
  CliRun past = test::cli("rows " + csv + " --from 10");
  EXPECT_EQ(past.status, 1);
  EXPECT_NE(past.out.find("--from 10 is past the data: the sheet has 3 rows"), std::string::npos) << past.out;
  EXPECT_EQ(test::cli("rows " + csv + " --from 3").status, 0);
}

TEST_F(CliTest, InfoShowsThePlantCalendar) {
  std::string path = (dir / "example.hd").string();
  ASSERT_EQ(test::cli("example " + path).status, 0);
  CliRun plain = test::cli("info " + path);
  EXPECT_NE(plain.out.find("day starts 00:00, shifts none, month offsets 30 days a month"), std::string::npos)
      << plain.out;
  std::ofstream(dir / "ComConfig.ini") << "[Plant]\nDayStart=06:00\nShift1=A 06:00\nShift2=B 14:00\n"
                                          "Shift3=C 6:0\nCalendarMonths=1\n";
  CliRun text = test::cli("info " + path);
  EXPECT_NE(text.out.find("day starts 06:00, shifts A 06:00, B 14:00, month offsets by calendar months"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("left out: Shift3=C 6:0"), std::string::npos) << text.out;
  CliRun r = test::cliStdout("info --json " + path);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out)["plantCalendar"];
  EXPECT_EQ(j["dayStart"], "06:00");
  EXPECT_EQ(j["shifts"][1]["code"], "B");
  EXPECT_EQ(j["calendarMonths"], true);
}

}  // namespace
}  // namespace mq
