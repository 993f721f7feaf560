#pragma once
// What the command line's print tests stand on: a folder of the test's own, where marquill-cli
// finds its configuration and keeps its job store, and the program's engine to make the
// documents it is run on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Ui.h"
#include "app/Application.h"

namespace mq::test {

class CliFixture : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_cli_print_" + std::to_string(::getpid()));
  SilentUi ui;
  std::unique_ptr<Application> app;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    ::setenv("MARQUILL_CONFIG_DIR", dir.c_str(), 1);
    ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
    ::unsetenv("MARQUILL_STORE");
    app = std::make_unique<Application>(ui, ComConfig::atPath((dir / "ComConfig.ini").string()));
    app->initInstance({});
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string p(const std::string& name) const { return (dir / name).string(); }
  Renderer& r() { return app->renderer(); }
};

}  // namespace mq::test
