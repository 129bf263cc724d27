// The position as the application sees it: the rules library's position, the recorded game end if
// there is one, and the side to move, which also passes when a game end is recorded. It plays and
// takes back record actions (moves and game ends), tells whether an action is allowed, and answers
// the questions that need the whole position: is there any legal move, which pieces could make a
// move, does an action give check, has the game ended by checkmate or repetition.
//
//   auto position = tavum::shogi::Position::from_board_sfen(tavum::shogi::BoardSfen());
//   if (auto made = position.make_action(kifu::KifuAction{move}); !made)
//     show(tavum::shogi::position_error_message(made.error()));  // "違法な手です"
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shogi/json.hpp"
#include "shogi/moves.hpp"
#include "shogi/position.hpp"
#include "shogi/types.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/kifu/types.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::shogi {

enum class PositionError : std::uint8_t { GameAlreadyEnded, IllegalMove, NoMoveHistory };
// "GameAlreadyEnded", "IllegalMove", "NoMoveHistory".
std::string_view position_error_name(PositionError error);
// The text shown to the user: "ゲームは既に終了しています", "違法な手です", "戻す手の履歴がありません".
std::string_view position_error_message(PositionError error);

// JSON form: the variant's name, "IllegalMove".
inline auto describe(tavum::json::type_tag<PositionError>) {
  namespace json = tavum::json;
  return json::unit_enum<PositionError>(
      {"PositionError", "tavum_lib::shogi::position", " Position操作のエラー型"},
      json::unit("GameAlreadyEnded", " ゲームが既に終了している"), json::unit("IllegalMove", " 違法な手"),
      json::unit("NoMoveHistory", " 戻す手の履歴がない"));
}

// How the last action of a node is shown: a played move (Normal) or the game end (GameEnd).
struct ExtendedMoveRecordKinds {
  using Variant = std::variant<rules::MoveRecord, kifu::GameEnd>;
};

class ExtendedMoveRecord : public tavum::json::OneOf<ExtendedMoveRecord, ExtendedMoveRecordKinds> {
 public:
  using OneOf::OneOf;

  const rules::MoveRecord* as_move_record() const { return std::get_if<rules::MoveRecord>(&variant()); }
  const kifu::GameEnd* as_game_end() const { return std::get_if<kifu::GameEnd>(&variant()); }
};

// JSON form: {"Normal":<MoveRecord>} or {"GameEnd":<GameEnd>}.
inline auto describe(tavum::json::type_tag<ExtendedMoveRecord>) {
  namespace json = tavum::json;
  return json::variants<ExtendedMoveRecord>(
      {"ExtendedMoveRecord", "tavum_lib::shogi::position",
       " 拡張された指し手記録（通常の指し手 + 特殊な指し手）"},
      json::newtype_variant<rules::MoveRecord>("Normal").documented(" 通常の指し手"),
      json::newtype_variant<kifu::GameEnd>("GameEnd").documented(" 終局"));
}

// One element of a game's repetition history: the position text (board, side and hands), whether the
// side to move is in check there, and the side to move.
struct RepetitionEntry {
  std::string text;
  bool in_check = false;
  rules::Color turn = rules::Color::Black;

  friend bool operator==(const RepetitionEntry&, const RepetitionEntry&) = default;
};

class Position {
 public:
  static Position from_board_sfen(const BoardSfen& sfen);

  // The rules position's full SFEN as a `BoardSfen`.
  BoardSfen to_board_sfen() const;

  // Plays a move or records a game end. Refused moves leave the position unchanged.
  std::expected<void, PositionError> make_action(const kifu::KifuAction& action);
  // Removes the recorded game end, or else takes back the last move.
  std::expected<void, PositionError> unmake_action();
  // Whether `make_action` would accept the action; the position is left as it was.
  std::expected<void, PositionError> check_action(const kifu::KifuAction& action);
  // Whether the action leaves the side that did not act in check; the position is left as it was.
  std::expected<bool, PositionError> gives_check(const kifu::KifuAction& action);

  // Whether the rules position's side to move may play `move` (game end and `turn` are not consulted).
  bool is_legal_move(const rules::Move& move) const;
  // Whether `turn` has any legal move.
  bool has_legal_move() const;
  // The squares, ascending, from which a piece of `piece_type` and `color` can legally reach `to`,
  // with or without promotion. Empty once a game end is recorded.
  std::vector<rules::Square> candidate_sources(rules::PieceType piece_type, rules::Color color,
                                               rules::Square to);

  const rules::Position& rules_position() const { return rules_position_; }
  const std::optional<kifu::GameEnd>& game_end() const { return game_end_; }
  rules::Color turn() const { return turn_; }

 private:
  explicit Position(rules::Position rules_position);
  // `make_action` without its log line, for the trials of the checks and searches; the rules library's
  // reason for a refused move goes to `reason` when given.
  std::expected<void, PositionError> try_action(const kifu::KifuAction& action,
                                                rules::MoveError* reason = nullptr);

  rules::Position rules_position_;
  std::optional<kifu::GameEnd> game_end_;
  rules::Color turn_;
};

// The game end reached in `position` (checkmate of the side to move, or a position standing for the
// fourth time), judged before the position is added to `history`.
std::optional<kifu::GameEnd> detect_game_end(const std::vector<RepetitionEntry>& history,
                                             const Position& position);

}  // namespace tavum::shogi

// Debug form: the variant's name.
template <>
struct fmt::formatter<tavum::shogi::PositionError> : fmt::formatter<std::string_view> {
  auto format(tavum::shogi::PositionError error, fmt::format_context& context) const {
    return fmt::formatter<std::string_view>::format(tavum::shogi::position_error_name(error), context);
  }
};

// Converters compiled once, in position.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::shogi::ExtendedMoveRecord);
