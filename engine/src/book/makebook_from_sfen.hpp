// Books from game lines: "makebook from_sfen" builds a book from the first moves of every game of one or
// two SFEN files, "makebook think" replays such files against an existing book and writes it back.
//
//   std::istringstream line("games.sfen book/user_book1.db moves 16");
//   makebook_from_sfen(options, line, /*think=*/false);
//
// A game line is "startpos moves ...", "sfen <board> <side> <hands> <ply> moves ..." or a bare list of
// moves from the start position. from_sfen replays moves + 1 moves of each line and adds every position
// before one of the first `moves` of them, with the move played (value 0, depth 32, count 1) and the
// reply that followed as its ponder. With "bw <black file> <white file>" only the positions of the side
// the file stands for are added. The line numbers of the messages count the non-empty lines of the
// files, the Black file's first.
#pragma once

#include <iosfwd>

#include "usi/options.hpp"

namespace engine {

void makebook_from_sfen(const OptionsMap& options, std::istream& line, bool think);

}  // namespace engine
