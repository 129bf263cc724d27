// Lookups in a book text file without reading it into memory: a bisection over the file's byte offsets,
// for book files too large for memory. The file must hold its positions in ascending byte order of their
// keys, as BookDB::write_book writes them.
//
//   std::unique_ptr<BookFileSearch> file = BookFileSearch::open("/books/user_book1.db");
//   std::shared_ptr<BookMoveList> moves = file->find(make_book_key(pos.sfen(pos.game_ply), false), false);
//
// A lookup answers exactly what the in-memory loader answers for the same file and key: the same line
// rules (book_line.hpp), the moves of every position line with the key merged in file order (a repeated
// position stands next to itself in a sorted file), repeated moves merged by BookMoveList::add, and the
// file's first line taken like any other.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_move.hpp"

namespace engine {

class BookFileSearch {
 public:
  // The file at `path` as given (not resolved against the program folder); null when it cannot be opened.
  static std::unique_ptr<BookFileSearch> open(const std::string& path);
  ~BookFileSearch();
  BookFileSearch(const BookFileSearch&) = delete;
  BookFileSearch& operator=(const BookFileSearch&) = delete;

  // The moves of the position whose key, by make_book_key with `ignore_ply`, is `key`, in the book's
  // order; null when the file holds no such position.
  std::shared_ptr<BookMoveList> find(std::string_view key, bool ignore_ply);

 private:
  struct PositionLine {
    std::string key;
    uint64_t end = 0;  // the offset just after the line
  };

  explicit BookFileSearch(std::FILE* file) : file_(file), buffer_(BUFFER_SIZE) {}

  // The first position line that starts at `offset` or later.
  std::optional<PositionLine> position_line_from(uint64_t offset, bool ignore_ply);
  // The next position line from the reading point on.
  std::optional<PositionLine> next_position_line(bool ignore_ply);
  // Moves the reading point to `offset`.
  void seek(uint64_t offset);
  // The next line from the reading point (a line ends at CR or at LF); false at the end of the file.
  bool read_line(std::string& line);
  bool fill();

  static constexpr size_t BUFFER_SIZE = 4096;

  std::FILE* file_;
  std::vector<char> buffer_;
  uint64_t buffer_offset_ = 0;  // file offset of buffer_[0]
  size_t buffer_length_ = 0;
  size_t cursor_ = 0;
};

}  // namespace engine
