/*
 * Reads position text in stages: trim, split off the moves, validate the start, read the move
 * tokens, then play them on a rules position. The first stage that fails decides the error. The
 * normalized text is completed only after every move has been played, so a returned result never
 * holds an unplayed move.
 */
#include "src/record/core/sfen.hpp"

#include <optional>

#include "shogi/position.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/text.hpp"

namespace tavum::shogi {

namespace {

using rules::SfenError;

constexpr std::string_view kMovesSeparator = " moves ";
// Matches a keyword with nothing after it: trimming turns "startpos moves   " into "startpos
// moves", which no longer contains the separator's last blank.
constexpr std::string_view kMovesSuffix = " moves";
constexpr std::string_view kSfenPrefix = "sfen ";

struct Parts {
  std::string_view position;
  // Empty when there is no moves keyword; an empty view when the keyword has no moves after it.
  std::optional<std::string_view> moves;
};

Parts split_moves(std::string_view text) {
  if (const auto at = text.find(kMovesSeparator); at != std::string_view::npos) {
    return {text.substr(0, at), text.substr(at + kMovesSeparator.size())};
  }
  if (text.ends_with(kMovesSuffix))
    return {text.substr(0, text.size() - kMovesSuffix.size()), std::string_view()};
  return {text, std::nullopt};
}

}  // namespace

std::expected<PositionText, SfenError> parse_position_text(std::string_view text) {
  text = trim_whitespace(text);
  if (text.empty()) return std::unexpected(SfenError::IllegalBoardState);
  const auto [position_part, move_part] = split_moves(text);

  std::string_view position = trim_whitespace(position_part);
  // Blanks after the keyword are the writer's spacing, not part of the SFEN: a stored start text never
  // begins with one.
  if (position.starts_with(kSfenPrefix)) {
    // The prefix includes its blank, so a lone "sfen" is not stripped and goes to the start
    // validation as it is.
    position = trim_whitespace(position.substr(kSfenPrefix.size()));
  }
  auto board_sfen = BoardSfen::create(position);
  if (!board_sfen) return std::unexpected(board_sfen.error());

  PositionText result{board_sfen->text(), *board_sfen, {}};
  // An absent and an empty move list both end here with just the start SFEN as normalized text.
  const auto tokens = move_part ? split_whitespace(*move_part) : std::vector<std::string_view>();
  if (tokens.empty()) return result;

  // Every token is read before any is played, so a bad token never leaves a half-played list behind.
  result.moves.reserve(tokens.size());
  for (std::string_view token : tokens) {
    auto move = rules::Move::from_usi(token);
    if (!move) return std::unexpected(SfenError::IllegalBoardState);
    result.moves.push_back(*move);
  }
  auto rules_position = rules::Position::from_sfen(board_sfen->text());
  if (!rules_position) return std::unexpected(rules_position.error());
  for (const auto& move : result.moves) {
    if (!rules_position->make_move(move)) return std::unexpected(SfenError::IllegalBoardState);
  }
  result.normalized += kMovesSeparator;
  for (std::size_t i = 0; i < result.moves.size(); ++i) {
    if (i > 0) result.normalized += ' ';
    // Written from the parsed move, with one blank between moves, so the input's own spacing does
    // not survive.
    result.normalized += result.moves[i].to_usi();
  }
  return result;
}

}  // namespace tavum::shogi
