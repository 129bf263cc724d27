// Helpers of the book tests: an option table holding the book options, positions built from the text of
// a "position" command, book texts written line by line, and a database filled from such a text.
//
//   BookOptions options;                       // options["FlippedBook"] = "false"; ...
//   PositionLine line("startpos moves 7g7f");  // line.pos, its states kept alive
//   std::string text = book_text({"sfen " + sfen_of("startpos"), "7g7f none 0 0 1"});  // CR LF ends
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_db.hpp"
#include "book/book_options.hpp"
#include "book/book_tools.hpp"
#include "position.hpp"

namespace engine::testing {

struct BookOptions {
  BookOptions() { add_book_options(options); }
  Option& operator[](std::string_view name) { return options[name]; }
  OptionsMap options;
};

// A position set from "startpos ..." or "sfen ...", with the records of its moves.
struct PositionLine {
  explicit PositionLine(std::string_view text) {
    BookTools::feed_position_string(pos, text, states, [](Position&, Move) {});
  }
  Position pos;
  StateList states;
};

// The SFEN with the game ply of the position a "position" text sets.
inline std::string sfen_of(std::string_view text) {
  const PositionLine line(text);
  return line.pos.sfen(line.pos.game_ply);
}

inline std::string book_text(const std::vector<std::string>& lines, std::string_view line_end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(line_end);
  return text;
}

// What a call printed on standard output.
template <class F>
std::string printed_by(F&& f) {
  ::testing::internal::CaptureStdout();
  f();
  return ::testing::internal::GetCapturedStdout();
}

inline Move16 move16(std::string_view text) {
  const Move16 m = to_move16(text);
  EXPECT_NE(m, MOVE16_NONE) << text;
  return m;
}

// The moves of a lookup as "move ponder value depth count" lines, or "null" for no list.
inline std::string moves_text(const std::shared_ptr<BookMoveList>& list) {
  if (list == nullptr) return "null";
  std::string text;
  for (const BookMove& m : list->moves())
    text += to_usi_string(m.move) + " " + to_usi_string(m.ponder) + " " + std::to_string(m.value) + " " +
            std::to_string(m.depth) + " " + std::to_string(m.count) + "\n";
  return text;
}

// One 16-byte Apery book entry: key, move, count and score, little-endian.
inline std::string apery_entry(uint64_t key, uint16_t move, uint16_t count, int32_t score) {
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((key >> (8 * i)) & 0xff);
  for (int i = 0; i < 2; ++i) bytes += static_cast<char>((move >> (8 * i)) & 0xff);
  for (int i = 0; i < 2; ++i) bytes += static_cast<char>((count >> (8 * i)) & 0xff);
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((static_cast<uint32_t>(score) >> (8 * i)) & 0xff);
  return bytes;
}

}  // namespace engine::testing
