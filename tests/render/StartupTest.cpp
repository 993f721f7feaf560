#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Ui.h"
#include "app/Application.h"
#include "render/Barvel.h"

namespace mq {
namespace {

TEST(Startup, BindsMakeByLibraryName) {
  // The test library lands beside the test executable, where the binding looks first.
  BarvelBinding b;
  ASSERT_TRUE(b.bind("libfakebarvel.so")) << b.error();
  ASSERT_TRUE(b.available());
  EXPECT_EQ(b.make()("1234", 0, 3, "/dev/null"), 10);
}

TEST(Startup, GoesOnWithoutTheLibrary) {
  BarvelBinding missing;
  EXPECT_FALSE(missing.bind("libnosuchbarvel.so"));
  EXPECT_FALSE(missing.available());
  EXPECT_EQ(missing.make(), nullptr);
  EXPECT_NE(missing.error().find("libnosuchbarvel.so"), std::string::npos);

  // A library without Make is no binding either.
  BarvelBinding noMake;
  EXPECT_FALSE(noMake.bind("libc.so.6"));
  EXPECT_FALSE(noMake.available());
}

TEST(Startup, CommandLineGivesANewDocumentOrOpensTheNamedOne) {
  auto dir = std::filesystem::temp_directory_path() / ("mq_start_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  RecordingUi ui;
  {
    Application app(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
    ASSERT_TRUE(app.initInstance({}));
    EXPECT_EQ(app.document().options.editWidthMm, 65);
    app.document().options.speed = 77;
    ASSERT_TRUE(app.document().saveFile((dir / "a.hd").string()));
  }
  Application app(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
  ASSERT_TRUE(app.initInstance({(dir / "a.hd").string()}));
  EXPECT_EQ(app.document().options.speed, 77);
  std::string error;
  Application bad(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
  EXPECT_FALSE(bad.initInstance({(dir / "missing.hd").string()}, &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mq
