// A process killed while it saves never leaves a torn settings file.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <thread>

#include "src/app/state/settings_files.hpp"
#include "src/app/store/test_support.hpp"

namespace tavum::app::store {
namespace {
namespace store_crash_test {

using contents::RecentFiles;
using testing::StoreFolder;

constexpr int kPaths = 400;

// Value n: enough paths that a write takes a while, each naming n.
RecentFiles value_number(std::uint64_t n) {
  RecentFiles value;
  for (int j = 0; j < kPaths; ++j)
    value.recent.emplace_back(fmt::format("/records/{}/game-{:04}.kif", n, j));
  return value;
}

// The n of a value written by value_number, or none for anything else.
std::optional<std::uint64_t> number_of(const RecentFiles& value) {
  if (value.recent.size() != kPaths) return std::nullopt;
  const std::string first = value.recent.front().string();
  const std::size_t start = std::string_view("/records/").size();
  const std::size_t end = first.find('/', start);
  if (end == std::string::npos) return std::nullopt;
  const std::uint64_t n = std::stoull(first.substr(start, end - start));
  if (value != value_number(n)) return std::nullopt;
  return n;
}

[[noreturn]] void save_forever(const std::filesystem::path& folder, std::uint64_t first) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  StorePlugin plugin(StorePluginOptions{folder, &testing::fixed_time});
  for (std::uint64_t n = first;; ++n)
    (void)save_settings(plugin, value_number(n));
}

// A child saves one value after another until it is killed at a random moment; the file then holds the
// value the last round left or one the child wrote, whole.
TEST_F(StoreFolder, AProcessKilledWhileSavingLeavesTheOldOrTheNewFileWhole) {
  ASSERT_TRUE(save_settings(plugin(), value_number(0)).has_value());
  std::mt19937 random(20261201);
  std::uniform_int_distribution<int> moment_us(0, 30'000);
  std::uint64_t previous = 0;
  for (std::uint64_t round = 1; round <= 25; ++round) {
    const std::uint64_t first = round * 1'000'000;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) save_forever(folder(), first);
    std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const std::string text = read("recent_files.json").value_or("");
    auto file = json::parse(text);
    ASSERT_TRUE(file.has_value()) << "round " << round << ": " << text.substr(0, 120) << " ... "
                                  << text.substr(text.size() > 120 ? text.size() - 120 : 0);
    ASSERT_NE(file->find("recent"), nullptr);
    auto value = json::from_value<RecentFiles>(*file->find("recent"));
    ASSERT_TRUE(value.has_value()) << value.error().text();
    const std::optional<std::uint64_t> n = number_of(*value);
    ASSERT_TRUE(n.has_value()) << "round " << round;
    EXPECT_TRUE(*n == previous || *n >= first) << "round " << round << " found value " << *n;
    previous = *n;
  }
}

}  // namespace store_crash_test
}  // namespace
}  // namespace tavum::app::store
