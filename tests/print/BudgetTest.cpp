// A document may not ask for more raster memory than a document can need.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "model/RasterBudget.h"
#include "platform/Ui.h"
#include "app/Application.h"
#include "tests/support/RecordBytes.h"

namespace mq {
namespace {

TEST(RasterBudget, ChargesReplacementsAndRefusesPastTheLimit) {
  RasterBudget b(100);
  EXPECT_TRUE(b.charge(60));
  EXPECT_TRUE(b.charge(70, 60));  // replaces the first
  EXPECT_EQ(b.used(), 70);
  EXPECT_FALSE(b.charge(31));
  EXPECT_TRUE(b.exceeded());
  EXPECT_EQ(b.used(), 70);
  EXPECT_TRUE(b.charge(10, 70));  // shrinking is always allowed
  EXPECT_EQ(chargeRaster(1 << 30, 4, 0), true);  // no budget in force on this thread
  {
    RasterBudget scoped(1000);
    RasterBudget::Scope s(scoped);
    EXPECT_TRUE(chargeRaster(200, 4, 0));
    EXPECT_FALSE(chargeRaster(60, 4, 0));
    EXPECT_TRUE(rasterBudgetExceeded());
  }
  EXPECT_FALSE(rasterBudgetExceeded());
}

// n text elements whose stored size (with a rotation that is not a quarter turn) asks for a raster
// of 4096 x 4095 pixels each, 16 MiB, twice: once per list.
std::string hugeTextDocument(int32_t n) {
  test::Bytes d = test::documentHeader(n);
  for (int32_t i = 0; i < n; ++i) {
    d.str("x").f64(1.0).f64(1.0);
    d.i32(0).i32(0).i32(4096).i32(4095).i32(0).i32(0).i32(4096).i32(4095);
    d.i32(1).i32(0).i32(0);
    d.i32(-16).i32(0).i32(1).i32(0).i32(400).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).str("Arial");
    d.i32(1).i32(0).i32(0).i32(0).str("");
    for (int k = 0; k < 6; ++k) d.i32(0);
    d.str("");
    for (int k = 0; k < 6; ++k) d.i32(0);
    for (int k = 0; k < 3; ++k) d.i32(0).str("");
    for (int k = 0; k < 6; ++k) d.i32(0);
    d.str("").str("").str("");
    for (int k = 0; k < 33 + 2 + 3 + 1; ++k) d.i32(0);
    d.str("").str("");
  }
  return d.b;
}

TEST(RasterBudget, HostileDocumentIsRefusedBeforeTheMemoryIsTaken) {
  const auto dir = std::filesystem::temp_directory_path() / ("mq_budget_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  RecordingUi ui;
  Application app(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
  app.initInstance({});
  CMarquillDoc& doc = app.document();
  // Ten such elements (320 MiB) are still a document; three hundred are not.
  std::string why;
  ASSERT_TRUE(doc.read(hugeTextDocument(10), &why)) << why;
  EXPECT_EQ(doc.printList.size(), 10u);
  EXPECT_EQ(doc.printList[9]->raster.bytes(), 4096 * 4095);
  ASSERT_FALSE(doc.read(hugeTextDocument(300), &why));
  EXPECT_EQ(why, "各元素的点阵共需超过 512 MiB 内存，超出一个文档可用的上限");
  EXPECT_TRUE(doc.printList.empty());
  EXPECT_TRUE(doc.displayList.empty());
  EXPECT_EQ(doc.options, PrintOptions{});
  EXPECT_TRUE(ui.messages.empty());  // one refusal, said by the read, not a message per raster
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mq
