#include "record_positions.hpp"

#include <algorithm>
#include <array>
#include <deque>

#include "movegen.hpp"
#include "position.hpp"

namespace engine::training {
namespace {

// The even start's rows as CSA writes them, each 27 characters after "Pn".
constexpr std::array<std::string_view, 9> EVEN_ROWS = {
    "-KY-KE-GI-KI-OU-KI-GI-KE-KY", " * -HI *  *  *  *  * -KA * ", "-FU-FU-FU-FU-FU-FU-FU-FU-FU",
    " *  *  *  *  *  *  *  *  * ", " *  *  *  *  *  *  *  *  * ", " *  *  *  *  *  *  *  *  * ",
    "+FU+FU+FU+FU+FU+FU+FU+FU+FU", " * +KA *  *  *  *  * +HI * ", "+KY+KE+GI+KI+OU+KI+GI+KE+KY",
};

constexpr std::array<std::string_view, 14> CSA_KINDS = {"FU", "KY", "KE", "GI", "KA", "HI", "KI",
                                                        "OU", "TO", "NY", "NK", "NG", "UM", "RY"};
constexpr std::string_view USI_DROP_LETTERS = "PLNSBRG";

std::string_view trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// A board row with its trailing blanks or the dots some writers end rows with, as 27 characters.
std::string board_row(std::string_view cells) {
  std::string row(cells.substr(0, std::min<size_t>(cells.size(), 27)));
  std::replace(row.begin(), row.end(), '.', ' ');
  while (!row.empty() && (row.back() == '\r'))
    row.pop_back();
  row.resize(27, ' ');
  return row;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// "+7776FU" as USI on `pos` ("7g7f", "8h2b+", "B*5e"); empty when it does not read.
std::string usi_of(std::string_view csa, const Position& pos) {
  if (csa.size() != 7 || !std::all_of(csa.begin() + 1, csa.begin() + 5, is_digit)) return {};
  const auto kind = std::find(CSA_KINDS.begin(), CSA_KINDS.end(), csa.substr(5, 2));
  if (kind == CSA_KINDS.end()) return {};
  const int from_file = csa[1] - '0', from_rank = csa[2] - '0', to_file = csa[3] - '0',
            to_rank = csa[4] - '0';
  if (to_file < 1 || to_rank < 1) return {};
  const auto square = [](int file, int rank) { return std::string{char('0' + file), char('a' + rank - 1)}; };
  if (from_file == 0 && from_rank == 0) {
    const size_t k = static_cast<size_t>(kind - CSA_KINDS.begin());
    if (k >= USI_DROP_LETTERS.size()) return {};
    return std::string{USI_DROP_LETTERS[k], '*'} + square(to_file, to_rank);
  }
  if (from_file < 1 || from_rank < 1) return {};
  std::string usi = square(from_file, from_rank) + square(to_file, to_rank);
  // The record names the piece after the move: a promoted kind from an unpromoted piece is a promotion.
  const Piece moving =
      pos.piece_on(make_square(static_cast<File>(from_file - 1), static_cast<Rank>(from_rank - 1)));
  const bool promoted_after = kind - CSA_KINDS.begin() >= 8;
  if (promoted_after && can_promote(moving)) usi += '+';
  return usi;
}

}  // namespace

std::vector<std::string> record_positions(std::string_view csa_text, int every) {
  if (every < 1) return {};
  std::vector<std::string_view> moves;
  int rows_seen = 0;
  bool even = true;
  size_t at = 0;
  while (at <= csa_text.size()) {
    const size_t end = std::min(csa_text.find('\n', at), csa_text.size());
    std::string_view line = csa_text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Several statements may share a line, separated by commas; only moves matter after the board.
    size_t from = 0;
    while (from <= line.size()) {
      const size_t comma = std::min(line.find(',', from), line.size());
      const std::string_view piece = line.substr(from, comma - from);
      from = comma + 1;
      if (piece.starts_with("'")) break;
      if (piece.size() >= 2 && piece[0] == 'P' && piece[1] >= '1' && piece[1] <= '9') {
        if (board_row(piece.substr(2)) != EVEN_ROWS[size_t(piece[1] - '1')]) even = false;
        ++rows_seen;
      } else if (piece.starts_with("PI")) {
        if (!trim(piece.substr(2)).empty()) even = false;  // pieces taken off: a handicap
        rows_seen = 9;
      } else if (piece.starts_with("P+") || piece.starts_with("P-")) {
        if (!trim(piece.substr(2)).empty()) even = false;  // pieces in hand
      } else if (trim(piece) == "-" && moves.empty()) {
        even = false;  // White to move first
      } else if ((piece.starts_with("+") || piece.starts_with("-")) && trim(piece).size() == 7) {
        moves.push_back(trim(piece));
      } else if (piece.starts_with("%")) {
        at = csa_text.size() + 1;  // the game's end: what follows is not the main line
        break;
      }
    }
  }
  if (!even || (rows_seen != 0 && rows_seen != 9)) return {};

  std::vector<std::string> lines;
  std::deque<StateInfo> states(1);
  Position pos;
  if (!pos.set(START_SFEN, &states.back())) return {};
  std::string line = "startpos moves";
  int ply = 0;
  for (const std::string_view csa : moves) {
    if ((csa[0] == '+') != (pos.side_to_move == BLACK)) break;
    const std::string usi = usi_of(csa, pos);
    const Move m = usi.empty() ? MOVE_NONE : pos.to_move(usi);
    MoveList legal;
    legal.last = generate<GenKind::LEGAL>(pos, legal.moves);
    if (m == MOVE_NONE || std::find(legal.begin(), legal.end(), m) == legal.end()) break;
    states.emplace_back();
    pos.do_move(m, states.back(), pos.gives_check(m));
    line += ' ' + usi;
    if (++ply % every == 0) lines.push_back(line);
  }
  return lines;
}

}  // namespace engine::training
