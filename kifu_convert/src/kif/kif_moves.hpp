// The KIF move section: the numbered move table with times, the comment and bookmark lines under
// each move, game-end lines, and the variation blocks after the main line, hung into the move tree
// as forks.
//
//   std::string_view text = "手数----指手----\n   1 ７六歩(77)   ( 0:01/00:00:01)\n   2 投了\n";
//   std::vector<kifu_convert::MoveFormat> moves = kifu_convert::kif::kif_moves(text);
//   // moves[0] is the start entry, moves[1] the move, moves[2] the TORYO entry; text is empty
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kifu_convert/jkf.hpp"

namespace kifu_convert::kif {

// A block of consecutive move lines and the number written on its first line.
struct VariationRun {
  std::uint64_t start = 0;
  std::vector<MoveFormat> moves;
  const char* source = nullptr;  // where its first move line stands in the text read
};

// A variation block that no line read before it reaches: its start and where it stands in the text.
struct UnplacedRun {
  std::uint64_t start = 0;
  const char* source = nullptr;
};

// The start entry and the main line, with the variations attached. Never fails: the first line it
// cannot read ends the section and stays in `text`. Blank lines are skipped wherever they stand.
// The variation blocks that could not be attached go to `unplaced`, when given, in text order.
std::vector<MoveFormat> kif_moves(std::string_view& text, std::vector<UnplacedRun>* unplaced = nullptr);

// One numbered move line: the written number and the entry (colour still provisional).
std::optional<std::pair<std::uint64_t, MoveFormat>> move_line(std::string_view& text);
// "(" now "/" total ")", each h:m:s or m:s, with blanks allowed inside the parentheses.
std::optional<Time> time_field(std::string_view& text);
// One or more lines "*text" (the comment) or "&text" (a bookmark, kept as "&text").
std::optional<std::vector<std::string>> comment_lines(std::string_view& text);

// Shared with KI2. "同" (with an optional U+3000) gives x 0, y 0 and true; else a full-width digit
// and a kanji numeral give the square and false.
std::optional<std::pair<PlaceFormat, bool>> destination(std::string_view& text);
// "不成" is false, "成" true.
std::optional<bool> promotion_word(std::string_view& text);

// Hangs each run under the nearest earlier run whose start is not greater than its own, at the move
// with its start number. When that run ends before the start, the run hangs under the next line
// down that chain that holds the move (finally the main line), and the lines passed over are closed:
// a writer that lists a line's variations by ascending move has left them. A run that no line holds
// is not attached (nor are the runs under it); those runs are returned, in text order. Iterative,
// so any number of runs with the same start nest without recursion.
std::vector<UnplacedRun> attach_variations(std::vector<MoveFormat>& main_line, std::vector<VariationRun> runs);

}  // namespace kifu_convert::kif
