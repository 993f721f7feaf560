#pragma once
// Whole labels for the picture suites: pictures and barcodes placed as the program places them,
// saved as documents of two heads, in a temporary folder of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Application.h"
#include "model/CMarquillDoc.h"
#include "platform/Raster.h"
#include "platform/Ui.h"
#include "tests/support/BmpWriter.h"

namespace mq::labels {

constexpr uint32_t kTL = 0xC00000, kTR = 0x00C000, kBL = 0x0000C0, kBR = 0xC0C000, kFill = 0x808080;
constexpr int32_t kPicW = 12, kPicH = 6;

inline std::unique_ptr<CText> pictureElement(const std::string& path, int32_t x, int32_t y, int32_t rotation, int32_t mirror) {
  auto e = std::make_unique<CText>();
  e->kind = kKindPicture;
  e->filePath = path;
  e->rotation = rotation;
  e->mirror = mirror;
  e->rect = e->naturalRect = {x, y, x + 10, y + 10};
  return e;
}

// A barcode and the caption that always comes just before it.
inline void addBarcode(ElementList& list, const std::string& data, int32_t x, int32_t y, int32_t rotation, int32_t frame = 0) {
  auto caption = std::make_unique<CText>();
  caption->kind = kKindCaption;
  caption->text = data + " ";
  caption->logFont.height = -12;
  caption->logFont.faceName = "Arial";
  caption->rect = caption->naturalRect = {x, y - 30, x + 1, y - 29};
  auto bar = std::make_unique<CText>();
  bar->kind = kKindBarcode;
  bar->text = data;
  bar->barcodeSymbology = 6;  // Code 128 B
  bar->barcodeHeight = 40;
  bar->rotation = rotation;
  bar->frameWidth = frame;
  bar->filePath = kBarcodeFileName;
  bar->rect = bar->naturalRect = {x, y, x + 1, y + 1};
  list.push_back(std::move(caption));
  list.push_back(std::move(bar));
}

class LabelTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_label_" + std::to_string(::getpid()));
  std::string ini = (dir / "ComConfig.ini").string();
  RecordingUi ui;
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Saves the elements as a document of two heads, as the program writes it.
  std::string saveDocument(const std::string& name, ElementList elements) {
    SilentUi silent;
    Application app(silent, ComConfig::atPath(ini));
    EXPECT_TRUE(app.initInstance({}));
    app.document().options.headCount = 2;
    app.document().printList = std::move(elements);
    const std::string path = (dir / name).string();
    EXPECT_TRUE(app.document().saveFile(path));
    return path;
  }
  std::string corners() {
    ColorBitmap c(kPicW, kPicH, kFill);
    c.set(0, 0, kTL), c.set(kPicW - 1, 0, kTR), c.set(0, kPicH - 1, kBL), c.set(kPicW - 1, kPicH - 1, kBR);
    const std::string path = (dir / "corners.bmp").string();
    std::ofstream(path, std::ios::binary) << test::bmpOf(c);
    return path;
  }
};

}  // namespace mq::labels
