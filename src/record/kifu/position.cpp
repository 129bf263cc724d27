/*
 * Plays, takes back and tries out shogi actions on top of a rules-library position, and judges
 * when a game has ended. Playing and checking both go through `try_action`, which hands moves to
 * the rules position but keeps a game end beside it. A recorded end therefore flips `turn_` while
 * the rules position's own side to move stays put, and nothing more can be played until
 * `unmake_action` clears it. The non-const queries play an action and take it back on the live
 * position, whereas the const ones work on a copy. `detect_game_end` uses only the const side.
 */
#include "src/record/kifu/position.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "src/record/core/rules.hpp"
#include "tavum_log/fatal.hpp"
#include "tavum_log/log.hpp"
#include "tavum_json/json.hpp"

namespace tavum::shogi {

namespace {

using rules::Color;
using rules::Move;
using rules::PieceType;
using rules::Square;

constexpr std::string_view kPositionLogTarget = "tavum_lib::shogi::position";

// Whether the rules position's side to move has any legal move. `trial` is played on and taken back,
// so one copy serves every candidate.
bool any_legal_move(rules::Position trial, Color color) {
  // A move counts only if the rules position accepts it, and it is undone at once so that the next
  // candidate starts from the same position.
  const auto plays = [&trial](const Move& move) {
    if (!trial.make_move(move)) return false;
    if (!trial.unmake_move()) tavum::log::fatal(kPositionLogTarget, "不変条件: 履歴には合法な手のみが記録される");
    return true;
  };
  for (Square from : trial.color_bb(color)) {
    const auto piece = trial.piece_at(from);
    for (Square to : trial.attacks(from, color, piece->piece_type)) {
      // Both forms are needed: a pawn reaching the last rank must promote, so only the second form
      // can pass there.
      if (plays(Move::normal(from, to, false)) || plays(Move::normal(from, to, true))) return true;
    }
  }
  const rules::Bitboard empty = ~trial.occupied();
  for (PieceType piece_type : rules::HAND_PIECE_TYPES) {
    if (trial.hand_count(color, piece_type) == 0) continue;
    // A drop onto an occupied square is always refused; trying only the empty ones gives the same answer.
    for (Square to : empty) {
      if (plays(Move::drop(to, piece_type))) return true;
    }
  }
  return false;
}

}  // namespace

std::string_view position_error_name(PositionError error) {
  switch (error) {
    case PositionError::GameAlreadyEnded:
      return "GameAlreadyEnded";
    case PositionError::IllegalMove:
      return "IllegalMove";
    case PositionError::NoMoveHistory:
      return "NoMoveHistory";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

std::string_view position_error_message(PositionError error) {
  switch (error) {
    case PositionError::GameAlreadyEnded:
      return "ゲームは既に終了しています";
    case PositionError::IllegalMove:
      return "違法な手です";
    case PositionError::NoMoveHistory:
      return "戻す手の履歴がありません";
  }
  return "";
}

// `turn_` reads the member, not the moved-from parameter, so `rules_position_` must stay declared
// before it.
Position::Position(rules::Position rules_position)
    : rules_position_(std::move(rules_position)), turn_(rules_position_.side_to_move()) {}

Position Position::from_board_sfen(const BoardSfen& sfen) {
  auto rules_position = rules::Position::from_sfen(sfen.text());
  if (!rules_position) tavum::log::fatal(kPositionLogTarget, "BoardSfen is not readable: {}", sfen.text());
  return Position(std::move(*rules_position));
}

// A recorded game end does not show in the result: the text comes from the rules position alone,
// including its side to move.
BoardSfen Position::to_board_sfen() const {
  const std::string sfen = rules_position_.to_sfen();
  auto board_sfen = BoardSfen::create_record_start(sfen);
  // Every position reached by legal moves from a valid start is itself a valid start.
  if (!board_sfen) tavum::log::fatal(kPositionLogTarget, "Position::to_board_sfen: refused {}", sfen);
  return *board_sfen;
}

std::expected<void, PositionError> Position::make_action(const kifu::KifuAction& action) {
  // Left unset here and read only after `IllegalMove`, the one outcome for which `try_action`
  // fills it in. That outcome also guarantees that the action holds a `Move`.
  rules::MoveError reason;
  auto made = try_action(action, &reason);
  if (!made && made.error() == PositionError::IllegalMove) {
    // The caller only learns that the move is illegal; the log says why.
    tavum::log::debug(kPositionLogTarget, "Position::make_action: {} refused: {}", std::get<Move>(action).to_usi(),
                      rules::to_string(reason));
  }
  return made;
}

std::expected<void, PositionError> Position::try_action(const kifu::KifuAction& action,
                                                        rules::MoveError* reason) {
  if (game_end_) return std::unexpected(PositionError::GameAlreadyEnded);
  if (const auto* game_end = std::get_if<kifu::GameEnd>(&action)) {
    game_end_ = *game_end;
  } else if (auto made = rules_position_.make_move(std::get<Move>(action)); !made) {
    if (reason != nullptr) *reason = made.error();
    return std::unexpected(PositionError::IllegalMove);
  }
  // Refusals return before this line, so a failed action leaves the turn as it was.
  turn_ = rules::flip(turn_);
  return {};
}

std::expected<void, PositionError> Position::unmake_action() {
  // A game end can only be the last action, since nothing is accepted after it, so it comes off
  // first and the move history is left alone.
  if (game_end_) {
    game_end_.reset();
  } else {
    if (rules_position_.move_history().empty()) return std::unexpected(PositionError::NoMoveHistory);
    if (!rules_position_.unmake_move()) tavum::log::fatal(kPositionLogTarget, "不変条件: 履歴には合法な手のみが記録される");
  }
  turn_ = rules::flip(turn_);
  return {};
}

std::expected<void, PositionError> Position::check_action(const kifu::KifuAction& action) {
  if (auto made = try_action(action); !made) return made;
  // Cannot run out of history, because the action just played is what it takes back.
  return unmake_action();
}

std::expected<bool, PositionError> Position::gives_check(const kifu::KifuAction& action) {
  if (game_end_) return std::unexpected(PositionError::GameAlreadyEnded);
  const Color other = rules::flip(turn_);
  if (auto made = try_action(action); !made) return std::unexpected(made.error());
  // After a move the rules position has passed the turn to the opponent. After a game end it has
  // not: if Black ends the game, its side to move is still Black, so `other` (White) is asked
  // about instead.
  const bool check =
      rules_position_.in_check(std::holds_alternative<Move>(action) ? rules_position_.side_to_move() : other);
  if (auto unmade = unmake_action(); !unmade) return std::unexpected(unmade.error());
  return check;
}

bool Position::is_legal_move(const Move& move) const {
  rules::Position trial = rules_position_;
  return trial.make_move(move).has_value();
}

bool Position::has_legal_move() const {
  return any_legal_move(rules_position_, turn_);
}

std::vector<Square> Position::candidate_sources(PieceType piece_type, Color color, Square to) {
  std::vector<Square> sources;
  if (game_end_) return sources;
  for (Square from : rules_position_.pieces(color, piece_type)) {
    // A trial move is dear (it plays, records and takes back the move); a piece whose movement does
    // not reach the square could never pass it.
    if (!rules_position_.attacks(from, color, piece_type).contains(to)) continue;
    const bool reaches = check_action(kifu::KifuAction(Move::normal(from, to, false))).has_value() ||
                         check_action(kifu::KifuAction(Move::normal(from, to, true))).has_value();
    if (reaches) sources.push_back(from);
  }
  return sources;
}

std::optional<kifu::GameEnd> detect_game_end(const std::vector<RepetitionEntry>& history,
                                             const Position& position) {
  const Color turn = position.turn();
  const bool in_check = position.rules_position().in_check(turn);
  // Having no legal move ends the game here only when the side is also in check; otherwise the
  // repetition test still runs.
  if (in_check && !position.has_legal_move()) {
    return kifu::GameEnd{kifu::GameResult::win(rules::flip(turn)), kifu::GameEndReason::Checkmate};
  }

  const std::string text = position.rules_position().fmt();
  std::size_t first = history.size();
  std::size_t occurrences = 0;
  for (std::size_t i = 0; i < history.size(); ++i) {
    if (history[i].text != text) continue;
    if (occurrences++ == 0) first = i;
  }
  // `history` does not yet hold the current position, so three earlier occurrences make this the
  // fourth.
  if (occurrences < 3) return std::nullopt;

  // Since the first occurrence, did one side stand in check in every position where it was to move?
  // That side's opponent gave perpetual check and loses; otherwise the repetition is a draw.
  std::array<bool, 2> seen{false, false};
  // Starts true and is cleared by the first unchecked position; `seen` keeps a side with no
  // positions in the span from counting as always in check.
  std::array<bool, 2> always_in_check{true, true};
  const auto note = [&](Color side, bool checked) {
    seen[rules::index(side)] = true;
    if (!checked) always_in_check[rules::index(side)] = false;
  };
  // The first occurrence is skipped because the current position, which repeats it, is noted after
  // the loop. With occurrences at 4, 8 and 12 in a history of 16, entries 5 to 15 and the current
  // position are noted: twelve in all, one full span of three cycles.
  for (std::size_t i = first + 1; i < history.size(); ++i)
    note(history[i].turn, history[i].in_check);
  note(turn, in_check);
  const bool white_checked = seen[1] && always_in_check[1];
  const bool black_checked = seen[0] && always_in_check[0];
  if (white_checked && !black_checked) {
    return kifu::GameEnd{kifu::GameResult::win(Color::White), kifu::GameEndReason::OuteSennichite};
  }
  if (black_checked && !white_checked) {
    return kifu::GameEnd{kifu::GameResult::win(Color::Black), kifu::GameEndReason::OuteSennichite};
  }
  // Reached when neither side was in check throughout, or when both were.
  return kifu::GameEnd{kifu::GameResult::draw(), kifu::GameEndReason::Sennichite};
}

}  // namespace tavum::shogi

// The sealed converters of position.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::shogi::ExtendedMoveRecord);
