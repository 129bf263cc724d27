// A fixture for tests of the logging facility: a scratch folder, a fixed clock, and the facility's
// process-wide settings put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "tavum_log/log.hpp"
#include "tavum_log/startup.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::log {

// 2026-12-01 09:05:07.250 UTC.
inline std::chrono::system_clock::time_point fixed_time() {
  using namespace std::chrono;
  return sys_days{year{2026} / December / 1} + hours{9} + minutes{5} + seconds{7} + milliseconds{250};
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LogFacility : public ::testing::Test {
 protected:
  void TearDown() override {
    close_log_file();
    set_console(Console::StandardError);
    set_record_filter(nullptr);
    set_max_level(LevelFilter::Info);
    set_time_source(nullptr);
    APP_LOG_LEVEL.store(static_cast<unsigned>(LevelFilter::Info));
  }
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  const tavum::testing::TempFolder folder_;
};

}  // namespace tavum::log
