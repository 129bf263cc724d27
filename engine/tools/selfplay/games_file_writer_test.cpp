#include "games_file_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game_record.hpp"
#include "temp_folder.hpp"

namespace engine::training {
namespace {

// The header and three games of different lengths (their openings are only text to the writer).
std::vector<std::vector<std::byte>> file_pieces() {
  std::vector<std::vector<std::byte>> pieces{games_file_header()};
  for (const size_t length : {size_t{40}, size_t{900}, size_t{70}}) {
    std::vector<std::byte> game;
    append_game_record(game, Opening{std::string(length, 'x'), {}, 0}, {});
    pieces.push_back(std::move(game));
  }
  return pieces;
}

std::vector<std::byte> joined(const std::vector<std::vector<std::byte>>& pieces, size_t count) {
  std::vector<std::byte> out;
  for (size_t i = 0; i < count; ++i)
    out.insert(out.end(), pieces[i].begin(), pieces[i].end());
  return out;
}

std::vector<std::byte> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return {p, p + text.size()};
}

// Appends the pieces from `first` on, in a child process whose files may not grow past `limit`
// bytes (a full disk, as the writer sees it: a short write, then an error). The child's exit code is
// the number of pieces written, plus 100 if any append after the failed one was let through.
int append_in_child(const std::string& path, size_t first, uint64_t whole_bytes, rlim_t limit) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit size{limit, limit};
    std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(99);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || lseek(fd, static_cast<off_t>(whole_bytes), SEEK_SET) < 0) _exit(98);
    GamesFileWriter writer(fd, whole_bytes);
    const auto pieces = file_pieces();
    int written = 0, let_through = 0;
    for (size_t i = first; i < pieces.size(); ++i) {
      const bool was_failed = writer.failed();
      if (writer.append(pieces[i]).has_value()) {
        ++written;
        if (was_failed) let_through = 100;
      }
    }
    _exit(close(fd) == 0 ? written + let_through : 97);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GamesFileWriter, AFailedWriteLeavesTheWholeGamesBeforeItAndARunGoesOnFromThem) {
  const auto pieces = file_pieces();
  const size_t header = pieces[0].size(), first_game = pieces[1].size(), second_game = pieces[2].size();
  struct LimitCase {
    const char* name;
    uint64_t limit;
    int pieces_written;
  };
  const LimitCase cases[] = {
      {"no limit reached", RLIM_INFINITY, 4},
      {"the second game torn", header + first_game + second_game / 2, 2},
      {"the limit at the end of the first game", header + first_game, 2},
      {"the header torn", header / 2, 0},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempFolder folder;
    const std::string path = folder.file("games.tvg");
    ASSERT_EQ(append_in_child(path, 0, 0, c.limit), c.pieces_written);
    const auto whole = joined(pieces, static_cast<size_t>(c.pieces_written));
    ASSERT_EQ(file_bytes(path), whole);
    if (c.pieces_written > 0) {
      const auto read = read_game_records(file_bytes(path));
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_EQ(read->games.size(), static_cast<size_t>(c.pieces_written - 1));
    }
    // Started again with room, the run writes the rest and the file is the one written at one go.
    const int rest = static_cast<int>(pieces.size()) - c.pieces_written;
    ASSERT_EQ(append_in_child(path, static_cast<size_t>(c.pieces_written), whole.size(), RLIM_INFINITY),
              rest);
    EXPECT_EQ(file_bytes(path), joined(pieces, pieces.size()));
  }
}

}  // namespace
}  // namespace engine::training
