// The KI2 move section: moves written by side mark, destination, piece and the words that single out
// one of several like pieces, several to a line or one per line, each with the comments after it.
//
//   std::string_view text = "▲７六歩 △３四歩\n▲２六歩\n*comment\nまで3手\n";
//   std::vector<kifu_convert::MoveFormat> moves = kifu_convert::kif::ki2_moves(text);
//   // the start entry and three moves, the last with the comment; text is at "まで3手"
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "kifu_convert/jkf.hpp"

namespace kifu_convert::kif {

// Never fails: the first thing that is no move ends the section and stays in `text`. Blank lines
// are skipped, and so are lines before the first move that hold no move and no comment.
std::vector<MoveFormat> ki2_moves(std::string_view& text);

// One move with its trailing blanks, at most one line end, and the comments after it.
std::optional<MoveFormat> ki2_move(std::string_view& text);

}  // namespace kifu_convert::kif
