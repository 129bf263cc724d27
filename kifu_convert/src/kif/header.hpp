// The header section shared by KIF and KI2: key-value lines, the handicap, the pieces in hand, the
// side to move and an optional board diagram, turned into the header map and start position of a
// record.
//
//   std::string_view text = "手合割：香落ち\n先手：A\n手数----指手----\n1 ...";
//   kifu_convert::kif::HeaderSection header = kifu_convert::kif::header_section(text);
//   // header.initial.preset == Preset::Ky, header.header["先手"] == "A", text at "手数----…"
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kifu_convert/jkf.hpp"

namespace kifu_convert::kif {

using Board = std::array<std::array<Piece, 9>, 9>;

// What one run of header lines said; the section merges the runs above and below a board diagram.
struct HeaderBlock {
  std::unordered_map<std::string, std::string> map;
  std::optional<Preset> handicap;
  Hand black_hand;
  Hand white_hand;
  std::optional<JkfColor> turn;
};

struct HeaderSection {
  std::unordered_map<std::string, std::string> header;
  // None when the text names neither a handicap nor a board: the record then leaves its start unset,
  // which every reader of the record takes as the even game.
  std::optional<Initial> initial;
};

// Never fails: a line that is no header line ends a block, and a malformed diagram counts as absent
// (its lines are left in `text` for the move section). Blank lines between header lines and before
// the diagram are skipped.
HeaderSection header_section(std::string_view& text);

HeaderBlock header_block(std::string_view& text);
// One of the handicap names ("平手" … "その他"), then any spaces and U+3000.
std::optional<Preset> handicap_name(std::string_view& text);
// "なし", or one or more piece glyphs each with an optional kanji count; kings and promoted pieces fail.
std::optional<Hand> hand_pieces(std::string_view& text);
// The column line, a border, nine rows of nine cells, a border. Blanks at the end of a line are allowed.
std::optional<Board> board_diagram(std::string_view& text);

// Adds two hands kind by kind, saturating at 255.
Hand add_hands(const Hand& a, const Hand& b);

}  // namespace kifu_convert::kif
