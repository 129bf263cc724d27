// A fixture for the store's tests: a scratch data folder, a store plugin over it with a fixed clock (so
// that kept copies have known names), a way to start "a new process" (a fresh plugin that reads the
// disk again), and the store's log records.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/store/store_plugin.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::store::testing {

// 2026-12-01 09:05:07 UTC: kept copies are named "<file>.<label>-20261201T090507Z".
inline std::chrono::system_clock::time_point fixed_time() {
  using namespace std::chrono;
  return sys_days{year{2026} / December / 1} + hours{9} + minutes{5} + seconds{7};
}

struct LogLine {
  log::Level level;
  std::string message;
  friend bool operator==(const LogLine&, const LogLine&) = default;
  friend std::ostream& operator<<(std::ostream& out, const LogLine& line) {
    return out << log::level_label(line.level) << " " << line.message;
  }
};

// The store's records while alive.
class StoreLog {
 public:
  std::vector<LogLine> lines() const {
    std::vector<LogLine> result;
    for (const log::Record& record : capture_.records()) {
      if (record.target == kStoreLogTarget) result.push_back({record.level, record.message});
    }
    return result;
  }

 private:
  log::ScopedLogCapture capture_;
};

// The JSON value of a text, for comparisons that ignore layout and member order.
inline json::JsonValue json_of(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::JsonValue();
}

class StoreFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder());
    restart();
  }
  void TearDown() override { plugin_.reset(); }

  const std::filesystem::path& scratch() const { return scratch_.path(); }
  // The data folder.
  std::filesystem::path folder() const { return scratch_ / "data"; }
  StorePlugin& plugin() { return *plugin_; }
  // As a new process would: a plugin with no store opened yet.
  void restart() { plugin_ = std::make_unique<StorePlugin>(StorePluginOptions{folder(), &fixed_time}); }

  void write(std::string_view name, std::string_view text) const {
    std::ofstream out(folder() / name, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::optional<std::string> read(std::string_view name) const {
    std::ifstream in(folder() / name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The names in the data folder, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Puts a regular file where the data folder was: every write below it fails with ENOTDIR (also for
  // root, whom permissions do not stop).
  void replace_folder_with_regular_file() const {
    std::filesystem::remove_all(folder());
    std::ofstream(folder()) << "not a folder";
  }

 private:
  const tavum::testing::TempFolder scratch_;
  std::unique_ptr<StorePlugin> plugin_;
};

}  // namespace tavum::app::store::testing
