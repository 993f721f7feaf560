#pragma once
// A suite whose every case runs on both job-store back ends: SQLite in a folder of the test's own,
// and one private PostgreSQL started for the suite (skipped with the reason when it cannot be).
// newUrl() gives a new, empty store on the case's back end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/PrivatePostgres.h"

namespace mq::test {

enum class Backend { Sqlite, Postgresql };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgresql";
}

class StoreBackendTest : public ::testing::TestWithParam<Backend> {
 protected:
  static inline PrivatePostgres* server = nullptr;
  static inline int databases = 0;
  static void SetUpTestSuite() {
    if (!server) server = new PrivatePostgres;
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mq_store_" + std::to_string(::getpid()));

  void SetUp() override {
    std::filesystem::create_directories(dir);
    if (GetParam() == Backend::Postgresql) {
      if (!PrivatePostgres::missing().empty()) GTEST_SKIP() << PrivatePostgres::missing();
      ASSERT_TRUE(server->ok()) << "the private PostgreSQL did not start; see " << server->log();
    }
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A new, empty store.
  std::string newUrl() {
    const std::string name = "t" + std::to_string(++databases);
    if (GetParam() == Backend::Postgresql) return server->newDatabase(name);
    return "sqlite:" + (dir / (name + ".db")).string();
  }
};

}  // namespace mq::test
