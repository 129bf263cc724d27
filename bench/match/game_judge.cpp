/*
 * Decides when a game ends and keeps the verdict in one optional result. Once that is set, play()
 * and declare() do nothing. A legal move passes through judge_after_move(), which looks for a
 * missing reply, then repetition, then the ply limit, so the earlier test gives the reason when
 * several apply. Claims are settled by may_declare(), which needs only a position.
 */
#include "game_judge.hpp"

#include <algorithm>

#include "shogi/moves.hpp"
#include "shogi/perft.hpp"

namespace tavum::bench {

namespace {

bool is_major(shogi::PieceType kind) {
  using shogi::PieceType;
  return kind == PieceType::Rook || kind == PieceType::Bishop || kind == PieceType::ProRook ||
         kind == PieceType::ProBishop;
}

}  // namespace

// Moves carried by `sfen` do not count towards `max_plies`, since plies_played_ starts at zero.
std::optional<GameJudge> GameJudge::from_sfen(std::string_view sfen, unsigned max_plies) {
  auto position = shogi::Position::from_sfen(sfen);
  if (!position) return std::nullopt;
  return GameJudge(std::move(*position), max_plies);
}

// The loss falls on the side to move, so call this while it is still the failing side's turn.
void GameJudge::forfeit(std::string reason) {
  result_ = GameResult{shogi::flip(position_.side_to_move()), std::move(reason)};
}

void GameJudge::play(std::string_view usi_move) {
  if (result_) return;
  const shogi::Color mover = position_.side_to_move();
  if (usi_move == "resign") {
    result_ = GameResult{shogi::flip(mover), "resignation"};
    return;
  }
  const std::optional<shogi::Move> move = shogi::Move::from_usi(usi_move);
  // Text that does not parse and a move the rules refuse end the game alike, before the ply is
  // counted.
  if (!move || !position_.make_move(*move)) {
    result_ = GameResult{shogi::flip(mover), "illegal move " + std::string(usi_move)};
    return;
  }
  ++plies_played_;
  judge_after_move();
}

void GameJudge::declare() {
  if (result_) return;
  const shogi::Color mover = position_.side_to_move();
  result_ = may_declare(position_) ? GameResult{mover, "declaration"}
                                   : GameResult{shogi::flip(mover), "refused declaration"};
}

void GameJudge::judge_after_move() {
  // The turn has already passed to the opponent, so the side that just moved is the other one.
  const shogi::Color mover = shogi::flip(position_.side_to_move());
  // Check is not required: a side without a legal move loses either way.
  if (shogi::legal_moves(position_).empty()) {
    result_ = GameResult{mover, "checkmate"};
    return;
  }
  // The fourth occurrence of a position ends the game; a side that checked on every move since the
  // first occurrence loses.
  const auto& history = position_.sfen_history();
  const auto& now = history.back();
  // The current position is in the history too, so three earlier matches make four.
  std::vector<size_t> seen;
  for (size_t i = 0; i < history.size(); ++i)
    if (history[i].text == now.text) seen.push_back(i);
  if (seen.size() >= 4) {
    // Plies since the first occurrence. Each side made half of them, so with occurrences at
    // entries 0, 4, 8 and 12 the span is 12 and six checks mean a check on every move.
    const size_t span = history.size() - 1 - seen.front();
    const auto checks_of = [&](size_t back) { return back < history.size() ? history[history.size() - 1 - back].check_count : 0u; };
    // check_count belongs to the side that has just moved into that position: the last entry is the mover's.
    if (2u * checks_of(0) >= span) {
      result_ = GameResult{shogi::flip(mover), "perpetual check"};
    } else if (2u * checks_of(1) >= span) {
      result_ = GameResult{mover, "perpetual check"};
    } else {
      result_ = GameResult{std::nullopt, "repetition"};
    }
    return;
  }
  if (plies_played_ >= max_plies_) result_ = GameResult{std::nullopt, "ply limit"};
}

bool may_declare(const shogi::Position& position) {
  const shogi::Color us = position.side_to_move();
  const std::optional<shogi::Square> king = position.king_square(us);
  if (!king || !king->in_promotion_zone(us) || position.in_check(us)) return false;
  int pieces = 0;
  int points = 0;
  for (unsigned i = 0; i < shogi::Square::COUNT; ++i) {
    const shogi::Square square{static_cast<std::uint8_t>(i)};
    const std::optional<shogi::Piece> piece = position.piece_at(square);
    // The king adds neither to the ten pieces nor to the points.
    if (!piece || piece->color != us || piece->piece_type == shogi::PieceType::King || !square.in_promotion_zone(us))
      continue;
    ++pieces;
    points += is_major(piece->piece_type) ? 5 : 1;
  }
  // Pieces in hand add points but do not help to reach the ten in the camp.
  for (const shogi::PieceType kind : shogi::HAND_PIECE_TYPES)
    points += position.hand_count(us, kind) * (is_major(kind) ? 5 : 1);
  return pieces >= 10 && points >= (us == shogi::Color::Black ? 28 : 27);
}

}  // namespace tavum::bench
