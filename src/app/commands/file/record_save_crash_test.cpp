// A process killed while it saves a record never leaves a torn record file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "src/app/commands/file/record_save.hpp"
#include "src/app/commands/file/record_text.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::commands::file {
namespace {
namespace record_save_crash_test {

namespace fs = std::filesystem;

// Shared by the writer and the reader: number_of accepts a record only with exactly this many
// numbered comments, so a file cut cleanly between two moves, with 299 of them, still counts as
// torn.
constexpr int kCommentedMoves = 300;

// Record n: a few hundred moves, each commented with n, so a write takes a while.
shogi::kifu::Kifu record_number(std::uint64_t n) {
  // Both rooks step aside and back, so the board repeats every four plies and the line can be made
  // as long as wanted without running out of legal moves.
  static constexpr std::string_view shuffle[] = {"2h3h", "8b7b", "3h2h", "7b8b"};
  shogi::kifu::Kifu kifu{shogi::BoardSfen()};
  shogi::kifu::NodeId parent = kifu.root_id();
  for (int i = 0; i < kCommentedMoves; ++i) {
    // Each new node becomes the parent of the next, which makes one unbranched line.
    parent = *kifu.add_action(parent, *::shogi::Move::from_usi(shuffle[i % 4]), shogi::kifu::KifuTime{});
    (void)kifu.set_comment(parent, "記録" + std::to_string(n));
  }
  return kifu;
}

// The n of a whole record written by record_number, or none.
std::optional<std::uint64_t> number_of(const std::string& bytes) {
  auto kifu = import_record_bytes(bytes, KifuFormat::Kif);
  if (!kifu) return std::nullopt;
  const shogi::kifu::Kifu& record = *kifu;
  std::optional<std::uint64_t> n;
  std::size_t commented = 0;
  for (const auto& [id, comment] : record.comment()) {
    if (id == record.root_id()) continue;
    if (!comment.starts_with("記録")) return std::nullopt;
    const std::uint64_t value = std::stoull(comment.substr(std::string_view("記録").size()));
    // Two different numbers in one file would mean that parts of two saves were mixed.
    if (n && *n != value) return std::nullopt;
    n = value;
    ++commented;
  }
  if (commented != kCommentedMoves) return std::nullopt;
  return n;
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs in the forked child and never returns, so the child cannot go on into the rest of the test.
// The death signal has the kernel kill it should the test process end first.
[[noreturn]] void save_forever(const fs::path& target, std::uint64_t first) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (std::uint64_t n = first;; ++n) {
    auto bytes = record_file_bytes(record_number(n), target);
    if (bytes) (void)write_record_file(target, bytes->bytes);
  }
}

TEST(RecordSaveCrash, AProcessKilledWhileSavingLeavesTheOldOrTheNewRecordWhole) {
  const tavum::testing::TempFolder scratch;
  const fs::path& folder = scratch.path();
  const fs::path target = folder / "game.kif";
  // Record 0 is in place before the first fork, so a child killed before its first save completes
  // still leaves a whole record to find.
  ASSERT_TRUE(write_record_file(target, record_file_bytes(record_number(0), target)->bytes).has_value());
  // The fixed seed repeats the same delays in each run; where in a save the kill lands still
  // depends on scheduling.
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> moment_us(0, 40'000);
  std::uint64_t previous = 0;
  for (std::uint64_t round = 1; round <= 20; ++round) {
    // Each round numbers its records from its own million, far more than a child can save in 40
    // ms, so the number found tells which round wrote it.
    const std::uint64_t first = round * 1'000'000;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) save_forever(target, first);
    std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped nothing writes to the folder any more, so the file read next is
    // what the kill left.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::optional<std::uint64_t> n = number_of(bytes_of(target));
    ASSERT_TRUE(n.has_value()) << "round " << round << ": the record does not read back whole";
    // With 2000005 left by round 2, round 3 may find 2000005 or anything from 3000000 up; an older
    // number would mean that a finished save was lost.
    EXPECT_TRUE(*n == previous || *n >= first) << "round " << round << " found record " << *n;
    previous = *n;
  }
  // The temporary files of the killed saves go with the next save.
  ASSERT_TRUE(write_record_file(target, record_file_bytes(record_number(1), target)->bytes).has_value());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"game.kif"});
}

}  // namespace record_save_crash_test
}  // namespace
}  // namespace tavum::app::commands::file
