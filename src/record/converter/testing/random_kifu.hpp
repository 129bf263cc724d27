// Random records for the round-trip tests and the benchmark of KIF export and import: legal moves
// from the even game, branches, comments, times, analyses and a closing game end on some lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "shogi/perft.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/kifu.hpp"
#include "src/record/kifu/position.hpp"

namespace tavum::shogi::converter::testing {

// The lengths are upper limits, as a line stops early when no unused legal move is left.
// `branches` counts attempts, some of which may add nothing. `branch_length` must be at least 1
// when there are branches, because it is used as a divisor.
struct RandomKifuShape {
  std::size_t main_length = 40;
  std::size_t branches = 4;
  std::size_t branch_length = 6;
  // Only what KIF text holds: whole-second move times, no remaining times, no analyses, and game
  // ends whose reason the text names exactly.
  bool visible_only = false;
};

// Joins one to three pieces with newlines. The pieces are chosen to be awkward for a line-based
// format: empty lines, outer spaces, a leading "&" as in KIF bookmarks, and text that looks like a
// move.
inline std::string random_comment(std::mt19937_64& random) {
  static const std::vector<std::string> pieces = {"好手", "a",    "悪手?",       "&しおり",
                                                  "",     "line", "次は▲７六歩", " x "};
  std::string text;
  const std::size_t lines = 1 + random() % 3;
  for (std::size_t i = 0; i < lines; ++i) {
    if (i > 0) text += '\n';
    text += pieces[random() % pieces.size()];
  }
  // A single empty piece would make an empty comment; two empty pieces still leave a newline and
  // stay as they are.
  if (text.empty()) text = "c";
  return text;
}

inline kifu::GameEnd random_game_end(std::mt19937_64& random, rules::Color to_move, bool visible_only) {
  using kifu::GameEndReason;
  using kifu::GameResult;
  // Left out are the reasons that share a special with another one, such as `ForfeitWin` and
  // `OuteSennichite`, which both become an illegal action when won.
  static const std::vector<GameEndReason> visible = {
      GameEndReason::Resign,      GameEndReason::TimeUp,        GameEndReason::Checkmate,
      GameEndReason::Sennichite,  GameEndReason::Jishogi,       GameEndReason::Aborted,
      GameEndReason::IllegalMove, GameEndReason::DeclarationWin};
  static const std::vector<GameEndReason> all = {
      GameEndReason::Resign,     GameEndReason::TimeUp,          GameEndReason::IllegalMove,
      GameEndReason::Checkmate,  GameEndReason::DeclarationWin,  GameEndReason::Sennichite,
      GameEndReason::Jishogi,    GameEndReason::DrawByAgreement, GameEndReason::OuteSennichite,
      GameEndReason::ForfeitWin, GameEndReason::Aborted,         GameEndReason::EngineFailed};
  const auto& reasons = visible_only ? visible : all;
  const GameEndReason reason = reasons[random() % reasons.size()];
  const rules::Color other = rules::flip(to_move);
  // The result has to suit the reason: the side to move loses by resigning, running out of time,
  // an illegal move or mate, and wins by declaration. Reasons not listed are draws.
  switch (reason) {
    case GameEndReason::Resign:
    case GameEndReason::TimeUp:
    case GameEndReason::IllegalMove:
    case GameEndReason::Checkmate:
      return {GameResult::win(other), reason};
    case GameEndReason::DeclarationWin:
      return {GameResult::win(to_move), reason};
    case GameEndReason::OuteSennichite:
    case GameEndReason::ForfeitWin:
      return {random() % 2 == 0 ? GameResult::win(other) : GameResult::draw(), reason};
    default:
      return {GameResult::draw(), reason};
  }
}

// Grows a line of up to `length` random legal moves from `parent` (whose position is `position`),
// with comments, times and analyses; the line may close with a game end.
inline void grow_line(kifu::Kifu& kifu, std::mt19937_64& random, kifu::NodeId parent, Position position,
                      std::size_t length, const RandomKifuShape& shape,
                      std::vector<std::pair<kifu::NodeId, Position>>* stops) {
  for (std::size_t i = 0; i < length; ++i) {
    rules::Position rules = position.rules_position();
    std::vector<rules::Move> moves = rules::legal_moves(rules);
    const kifu::KifuNode* node = kifu.node(parent);
    // Never repeat a move an earlier child of this parent already plays.
    std::erase_if(moves, [&](const rules::Move& move) {
      // Matters for the first move of a branch, whose parent may already have children; repeating
      // one of their moves would not make a new variation.
      for (const auto& child : node->children) {
        const auto& action = kifu.node(child)->last_action;
        if (action && std::holds_alternative<rules::Move>(*action) &&
            std::get<rules::Move>(*action) == move)
          return true;
      }
      return false;
    });
    // Returns without a game end, also when legal moves exist but are all taken by earlier
    // children.
    if (moves.empty()) return;
    const rules::Move move = moves[random() % moves.size()];
    kifu::KifuTime time;
    if (random() % 4 != 0) {
      // Either way a move can take more than an hour, up to 3999 s, so the hour field is exercised
      // as well.
      time.consumed = kifu::DurationMS(shape.visible_only ? (random() % 4000) * 1000 : random() % 4'000'000);
      // The shape is tested before the draw, so a visible-only record consumes fewer random
      // numbers, and one seed gives different records for the two shapes.
      if (!shape.visible_only && random() % 2 == 0) {
        time.black_remaining = kifu::DurationMS(random() % 600'000);
        time.white_remaining = kifu::DurationMS(random() % 600'000);
      }
    }
    auto added = kifu.add_action(parent, move, time);
    if (!added) return;
    (void)position.make_action(move);
    parent = *added;
    if (random() % 3 == 0) (void)kifu.set_comment(parent, random_comment(random));
    if (!shape.visible_only && random() % 3 == 0) {
      usi_protocol::SearchInfo info;
      info.depth = static_cast<std::uint32_t>(random() % 30);
      info.nodes = random() % 100000;
      (void)kifu.set_review_analysis(parent, "engine", info);
    }
    // The position is stored as it stands after the move, so a branch can start here without
    // replaying the line. Game ends are not stored, so nothing grows from them.
    if (stops != nullptr) stops->emplace_back(parent, position);
  }
  if (random() % 2 == 0) {
    const rules::Color to_move = kifu.node(parent)->turn;
    kifu::KifuTime time;
    if (random() % 2 == 0) time.consumed = kifu::DurationMS((random() % 100) * 1000);
    auto ended = kifu.add_action(parent, random_game_end(random, to_move, shape.visible_only), time);
    if (ended && random() % 3 == 0) (void)kifu.set_comment(*ended, "終局");
  }
}

// All choices come from one generator seeded here, taken by remainder and not through the standard
// distributions, whose results differ between libraries. Adding or reordering a draw changes the
// records of existing seeds.
inline kifu::Kifu random_kifu(std::uint64_t seed, const RandomKifuShape& shape) {
  std::mt19937_64 random(seed);
  kifu::Kifu kifu{BoardSfen()};
  kifu::GameInfo info;
  info.black_player = "先手さん";
  info.white_player = "Gote";
  // Agrees with the default start position, which is the even game.
  info.handicap = kifu::Handicap::Hirate;
  info.others["棋戦"] = "練習対局";
  info.others["開始日時"] = "2026/12/15 20:00:00";
  kifu.set_game_info(info);
  if (!shape.visible_only) {
    kifu::GameRules rules;
    rules.impasse_rule = kifu::ImpasseRule::Points27;
    kifu.set_game_rules(rules);
    kifu.set_king_display({false, true});
  }
  if (random() % 2 == 0) (void)kifu.set_comment(kifu.root_id(), "root\ncomment");
  const Position start = Position::from_board_sfen(kifu.start_position().sfen);
  // The root is a stop too, so a branch can replace the very first move.
  std::vector<std::pair<kifu::NodeId, Position>> stops{{kifu.root_id(), start}};
  grow_line(kifu, random, kifu.root_id(), start, shape.main_length, shape, &stops);
  for (std::size_t b = 0; b < shape.branches && !stops.empty(); ++b) {
    const auto [node, position] = stops[random() % stops.size()];
    const kifu::KifuNode* at = kifu.node(node);
    // Keeps a game end the only child of its node. The attempt is spent, so the record may have
    // fewer branches than asked for.
    if (at->children.size() == 1 &&
        std::holds_alternative<kifu::GameEnd>(*kifu.node(at->children[0])->last_action))
      continue;
    // New nodes join `stops`, so later branches can grow out of earlier ones. From a stop without
    // children, this lengthens the line instead of branching.
    grow_line(kifu, random, node, position, 1 + random() % shape.branch_length, shape, &stops);
  }
  return kifu;
}

}  // namespace tavum::shogi::converter::testing
