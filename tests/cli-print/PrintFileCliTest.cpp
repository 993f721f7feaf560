// print-file and dots as a user runs them: on the example label and on hand-made documents.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Png.h"
#include "platform/Ui.h"
#include "app/Application.h"
#include "tests/cli-print/CliFixture.h"
#include "tests/support/CliRun.h"
#include "tests/support/Decode.h"
#include "tests/support/Labels.h"

namespace mq {
namespace {

namespace fs = std::filesystem;

class PrintFileCli : public test::CliFixture {
 protected:
  // Saves the document with `elements` and the options changed by `edit`.
  std::string save(const std::string& name, ElementList elements, void (*edit)(PrintOptions&) = nullptr) {
    CMarquillDoc& doc = app->document();
    doc.newDocument();
    for (auto& e : elements) test::addElement(doc, app->renderer(), std::move(e));
    if (edit) edit(doc.options);
    EXPECT_TRUE(doc.saveFile(p(name)));
    return p(name);
  }
  std::string example() {
    EXPECT_EQ(test::cli("example " + p("example.hd")).status, 0);
    return p("example.hd");
  }
};

TEST_F(PrintFileCli, ExampleLabelPrintFile) {
  const std::string hd = example();
  auto r = test::cli("print-file " + hd + " -o " + p("example.hdx"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("the file is saved"), std::string::npos) << r.out;
  auto bytes = readFile(p("example.hdx"), 1 << 20);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 15712u);  // two heads of 491 columns
  EXPECT_EQ(bytes->substr(7856).find_first_not_of('\0'), std::string::npos);
}

// A label keeps the scale it was made at: printed at another one, its captions would run into its
// codes and its elements leave the band, so the print is refused with the scale it needs.
TEST_F(PrintFileCli, ALabelIsPrintedOnlyAtTheScaleItWasMadeAt) {
  const std::string hd = example();
  EXPECT_EQ(test::cli("dots " + hd + " -o " + p("at96") + " --dpi 96").status, 0);
  for (const char* other : {"120", "144"}) {
    const auto r = test::cli("dots " + hd + " -o " + p("other") + " --dpi " + other);
    EXPECT_EQ(r.status, 1) << other;
    EXPECT_NE(r.out.find(std::string("这个标签是按96像素每英寸做的，现在按") + other + "像素每英寸喷印"), std::string::npos)
        << r.out;
    EXPECT_FALSE(std::filesystem::exists(p("other-1.png")));
  }
}

TEST_F(PrintFileCli, ExampleLabelDotsReadBack) {
  const std::string hd = example();
  auto r = test::cliStdout("dots " + hd + " -o " + p("ex") + " --prints 3 --json");
  ASSERT_EQ(r.status, 0) << r.out;
  std::istringstream lines(r.out);
  std::string line;
  std::vector<nlohmann::json> prints;
  while (std::getline(lines, line)) prints.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(prints.size(), 3u);
  EXPECT_EQ(prints[2]["print"], 3);
  EXPECT_EQ(prints[0]["columns"], 491);
  // The first print takes the value the caption shows, then it moves every print, and the
  // barcode with it.
  EXPECT_EQ(prints[0]["changed"].dump().find("caption"), std::string::npos) << prints[0].dump();
  bool sawCaption = false;
  for (const auto& c : prints[1]["changed"])
    if (c["kind"] == "caption") sawCaption = c["text"] == "LOT000042";  // without its padding blank
  EXPECT_TRUE(sawCaption) << prints[1].dump();
  ColorBitmap image;
  ASSERT_TRUE(readPng(p("ex-3.png"), image));
  EXPECT_EQ(image.width(), 491);
  EXPECT_EQ(image.height(), 256);
  EXPECT_EQ(test::decode(image, 2), "LOT000043");

  // One print goes to standard output as the PNG a file would hold; several cannot.
  const auto one = test::cliStdout("dots " + hd + " -o -");
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(one.out, test::readAll(p("ex-1.png")));
  EXPECT_EQ(test::cli("dots " + hd + " -o - --prints 2").status, 2);
  EXPECT_EQ(test::cli("dots " + hd + " -o - --json").status, 2);
}

TEST_F(PrintFileCli, DotsStopWhereAJobWould) {
  ElementList l;
  l.push_back(test::counterElement(app->renderer(), 99, 1, 100, 90, 90));
  const std::string hd = save("counter.hd", std::move(l));
  auto r = test::cli("dots " + hd + " -o " + p("c") + " --prints 5");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fileExists(p("c-2.png")));
  EXPECT_FALSE(fileExists(p("c-3.png")));
  EXPECT_NE(r.out.find("print 3 is not made: element 1: the counter reached 101, past its upper limit 100"),
            std::string::npos)
      << r.out;
}

TEST_F(PrintFileCli, HostileOptionsAreRefusedWithTheirMessage) {
  struct Case {
    const char* what;
    void (*edit)(PrintOptions&);
    const char* message;
  } cases[] = {
      {"heads", [](PrintOptions& o) { o.headCount = 99; }, "the number of heads must be 1 to 8"},
      {"width", [](PrintOptions& o) { o.editWidthMm = -1; }, "nothing to print"},
      {"too-wide", [](PrintOptions& o) { o.editWidthMm = 1040, o.accelPercent = 999; }, "it is at most"},
  };
  for (const Case& c : cases) {
    ElementList l;
    l.push_back(test::textElement(app->renderer(), kKindText, "x", 90, 90));
    const std::string hd = save(std::string(c.what) + ".hd", std::move(l), c.edit);
    for (const char* cmd : {"print-file", "dots"}) {
      auto r = test::cli(std::string(cmd) + " " + hd + " -o " + p("h.out"));
      EXPECT_NE(r.status, 0) << c.what << " " << cmd;
      EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << " " << cmd << ": " << r.out;
    }
  }  // The file carries no speed: a label whose speed no machine could take still prints to a file.
  ElementList l;
  l.push_back(test::textElement(app->renderer(), kKindText, "x", 90, 90));
  const std::string hd = save("speed.hd", std::move(l), [](PrintOptions& o) { o.speed = -4; });
  for (const char* cmd : {"print-file", "dots"}) {
    auto r = test::cli(std::string(cmd) + " " + hd + " -o " + p("s.out"));
    EXPECT_EQ(r.status, 0) << cmd << ": " << r.out;
  }
}

}  // namespace
}  // namespace mq
