// Moves and game ends in the Japanese notation of KI2 records: a side mark, the destination (or 同 for a
// recapture), the piece name, the words that tell apart pieces that could reach the same square
// (右 左 上 引 寄 直 打) and the promotion words (成, 不成).
//
//   // Black's pawn 7g7f from the even-game start:
//   ki2::move_text(record, position_before, /*allow_same=*/true, previous_to);  // "☗７六歩"
//   ki2::game_end_text(GameEnd{GameResult::win(Color::Black), GameEndReason::Resign});  // "先手勝ち（投了）"
#pragma once

#include <optional>
#include <string>

#include "shogi/moves.hpp"
#include "shogi/position.hpp"
#include "shogi/types.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/kifu/position.hpp"
#include "src/record/kifu/types.hpp"

namespace tavum::shogi::notation::ki2 {

// The text of `record`, played from `before`. With `allow_same`, a move onto `previous_to` is written with
// 同. `before` is used for trial moves and left as it was.
std::string move_text(const rules::MoveRecord& record, Position& before, bool allow_same,
                      std::optional<rules::Square> previous_to);

std::string game_end_text(const kifu::GameEnd& game_end);

// "１一" … "９九".
std::string square_text(rules::Square square);

// The disambiguating words of a normal move (empty when no other piece of the kind could reach `to`).
std::string relative_words(rules::Square from, rules::Square to, rules::PieceType kind,
                           rules::Color color, Position& position);

}  // namespace tavum::shogi::notation::ki2
