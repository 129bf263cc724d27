// The value types a game record is made of: node ids, nodes and the actions that lead to them (moves
// and game ends), clock readings, the start position, the kings' notation, the start-position editor's
// presets, the game information and rules, the engine analyses stored on nodes, and `RawKifu`, the
// stored form of a whole record. All are plain values; nodes refer to one another only by `NodeId`.
//
//   KifuAction action = GameEnd{GameResult::win(shogi::Color::White), GameEndReason::Resign};
//   fmt::print("{}", action);  // GameEnd(GameEnd { result: Win(White), reason: Resign })
#pragma once

#include <fmt/format.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "shogi/moves.hpp"
#include "shogi/types.hpp"
#include "src/shogi/board_sfen.hpp"
#include "src/util/time.hpp"
#include "usi/search_info.hpp"

namespace tavum::shogi::kifu {

using util::time::DurationMS;

// ---- Node identity -------------------------------------------------------------------------------

// A random version-4 UUID in lower-case hyphenated text (36 characters). Ids are compared as texts; a
// stored record may hold any text as an id.
class NodeId {
 public:
  NodeId() = default;
  explicit NodeId(std::string text) : text_(std::move(text)) {}

  // A fresh id from 16 bytes of the operating system's random source.
  static NodeId generate();

  const std::string& text() const { return text_; }

  friend bool operator==(const NodeId&, const NodeId&) = default;
  friend std::strong_ordering operator<=>(const NodeId& a, const NodeId& b) { return a.text_ <=> b.text_; }

 private:
  std::string text_;
};

}  // namespace tavum::shogi::kifu

template <>
struct std::hash<tavum::shogi::kifu::NodeId> {
  std::size_t operator()(const tavum::shogi::kifu::NodeId& id) const noexcept {
    return std::hash<std::string_view>{}(id.text());
  }
};

namespace tavum::shogi::kifu {

// ---- Clock readings and game ends ------------------------------------------------------------------

// The clock readings recorded with a node; any of them may be unknown.
struct KifuTime {
  std::optional<DurationMS> black_remaining;
  std::optional<DurationMS> white_remaining;
  std::optional<DurationMS> consumed;

  friend bool operator==(const KifuTime&, const KifuTime&) = default;
};

// Win(colour) or Draw.
class GameResult {
 public:
  static constexpr GameResult win(::shogi::Color winner) { return GameResult(winner); }
  static constexpr GameResult draw() { return GameResult(std::nullopt); }

  constexpr bool is_draw() const { return !winner_.has_value(); }
  // The winner; absent for a draw.
  constexpr std::optional<::shogi::Color> winner() const { return winner_; }

  friend constexpr bool operator==(const GameResult&, const GameResult&) = default;

 private:
  constexpr explicit GameResult(std::optional<::shogi::Color> winner) : winner_(winner) {}
  std::optional<::shogi::Color> winner_;
};

enum class GameEndReason : std::uint8_t {
  Resign,
  TimeUp,
  IllegalMove,
  Checkmate,
  DeclarationWin,
  Sennichite,
  Jishogi,
  DrawByAgreement,
  OuteSennichite,
  ForfeitWin,
  Aborted,
  EngineFailed,
};
inline constexpr std::size_t kGameEndReasonCount = 12;
std::string_view game_end_reason_name(GameEndReason reason);

struct GameEnd {
  GameResult result;
  GameEndReason reason;

  friend bool operator==(const GameEnd&, const GameEnd&) = default;
};

// What leads from a node to its child: a move, or the end of the game.
using KifuAction = std::variant<::shogi::Move, GameEnd>;

// ---- Nodes and the start --------------------------------------------------------------------------

struct KifuNode {
  NodeId id;
  std::optional<NodeId> parent_id;  // absent at the root
  NodeId root_id;
  std::vector<NodeId> children;  // the first continues the main line; variations follow in order of adding
  std::optional<KifuAction> last_action;        // absent at the root
  std::uint32_t ply = 1;                        // the SFEN move number of the position at this node
  ::shogi::Color turn = ::shogi::Color::Black;  // the side to move at this node
  KifuTime time;

  friend bool operator==(const KifuNode&, const KifuNode&) = default;
};

struct StartPosition {
  NodeId node_id;
  BoardSfen sfen;

  friend bool operator==(const StartPosition&, const StartPosition&) = default;
};

// Which side's king is written 玉 (true) rather than 王 (false).
struct KingDisplaySetting {
  bool black_is_gyoku = true;
  bool white_is_gyoku = false;

  friend bool operator==(const KingDisplaySetting&, const KingDisplaySetting&) = default;
};

// Special set-ups of the start-position editor that are not handicaps.
enum class BoardPreset : std::uint8_t { Empty, Tsume };
// "9/9/9/9/9/9/9/9/9 b - 1" or the empty board with White holding every piece but the kings.
std::string_view board_preset_sfen(BoardPreset preset);

// ---- Game information and rules -------------------------------------------------------------------

enum class Handicap : std::uint8_t {
  Hirate,
  DroppedKY,
  DroppedKYR,
  DroppedKA,
  DroppedHI,
  DroppedHIKY,
  Dropped2,
  Dropped3,
  Dropped4,
  Dropped5,
  Dropped5L,
  Dropped6,
  Dropped7L,
  Dropped7R,
  Dropped8,
  Dropped10,
  Other,
};
inline constexpr std::size_t kHandicapCount = 17;
std::string_view handicap_name(Handicap handicap);

struct GameInfo {
  std::optional<std::string> black_player;
  std::optional<std::string> white_player;
  std::optional<Handicap> handicap;
  // Every further header entry, its value exactly as read (dates stay text: "1856/11/17(安政３年)").
  std::unordered_map<std::string, std::string> others;

  friend bool operator==(const GameInfo&, const GameInfo&) = default;
};

struct TimeControl {
  DurationMS black_time_ms;
  DurationMS white_time_ms;
  std::optional<DurationMS> increment_ms;
  std::optional<DurationMS> byoyomi_ms;
  // An unlimited side never loses on time; byoyomi and increment never come into play for it.
  bool black_unlimited = false;
  bool white_unlimited = false;

  friend bool operator==(const TimeControl&, const TimeControl&) = default;
};

enum class ImpasseRule : std::uint8_t { Points24, Points27, Other };

struct GameRules {
  std::optional<TimeControl> time_control;
  ImpasseRule impasse_rule = ImpasseRule::Points24;

  friend bool operator==(const GameRules&, const GameRules&) = default;
};

// ---- Engine analyses stored on nodes ----------------------------------------------------------------

using EngineProfileName = std::string;

// One result of analysis or review.
struct ReviewAnalysis {
  EngineProfileName profile_name;
  ::usi::SearchInfo search_info;

  friend bool operator==(const ReviewAnalysis&, const ReviewAnalysis&) = default;
};

// One side's result from an engine game.
struct GameSideAnalysis {
  EngineProfileName profile_name;
  ::usi::SearchInfo search_info;
  bool is_ponder = false;  // thought out during the opponent's turn

  friend bool operator==(const GameSideAnalysis&, const GameSideAnalysis&) = default;
};

struct GameAnalysis {
  std::optional<GameSideAnalysis> black;
  std::optional<GameSideAnalysis> white;

  friend bool operator==(const GameAnalysis&, const GameAnalysis&) = default;
};

// Either one review result, or the two sides' results of a game.
using NodeAnalysis = std::variant<ReviewAnalysis, GameAnalysis>;

// ---- The stored form of a whole record --------------------------------------------------------------

// The start position as a stored record gives it: the SFEN is plain text until loading checks it.
struct RawStartPosition {
  NodeId node_id;
  std::string sfen;

  friend bool operator==(const RawStartPosition&, const RawStartPosition&) = default;
};

struct RawKifu {
  RawStartPosition start_position;
  std::unordered_map<NodeId, KifuNode> nodes;
  KingDisplaySetting king_display;
  GameRules game_rules;
  GameInfo game_info;
  std::unordered_map<NodeId, std::string> comment;
  std::unordered_map<NodeId, NodeAnalysis> node_analyses;

  friend bool operator==(const RawKifu&, const RawKifu&) = default;
};

}  // namespace tavum::shogi::kifu

// ---- Debug text for logs --------------------------------------------------------------------------

template <>
struct fmt::formatter<tavum::shogi::kifu::NodeId> {
  constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
  template <typename Context>
  auto format(const tavum::shogi::kifu::NodeId& id, Context& context) const {
    return fmt::format_to(context.out(), "NodeId(\"{}\")", id.text());
  }
};

template <>
struct fmt::formatter<tavum::shogi::kifu::GameResult> {
  constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
  template <typename Context>
  auto format(const tavum::shogi::kifu::GameResult& result, Context& context) const {
    if (result.is_draw()) return fmt::format_to(context.out(), "Draw");
    return fmt::format_to(context.out(), "Win({})",
                          *result.winner() == ::shogi::Color::Black ? "Black" : "White");
  }
};

template <>
struct fmt::formatter<tavum::shogi::kifu::GameEndReason> {
  constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
  template <typename Context>
  auto format(tavum::shogi::kifu::GameEndReason reason, Context& context) const {
    return fmt::format_to(context.out(), "{}", tavum::shogi::kifu::game_end_reason_name(reason));
  }
};

template <>
struct fmt::formatter<tavum::shogi::kifu::GameEnd> {
  constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
  template <typename Context>
  auto format(const tavum::shogi::kifu::GameEnd& end, Context& context) const {
    return fmt::format_to(context.out(), "GameEnd {{ result: {}, reason: {} }}", end.result, end.reason);
  }
};

// Move(Normal { from: Square { inner: 60 }, to: Square { inner: 59 }, promote: false }) or
// GameEnd(GameEnd { result: Draw, reason: Sennichite }).
template <>
struct fmt::formatter<tavum::shogi::kifu::KifuAction> {
  constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
  template <typename Context>
  auto format(const tavum::shogi::kifu::KifuAction& action, Context& context) const {
    if (const auto* end = std::get_if<tavum::shogi::kifu::GameEnd>(&action)) {
      return fmt::format_to(context.out(), "GameEnd({})", *end);
    }
    const auto& move = std::get<::shogi::Move>(action);
    if (const auto* normal = move.as_normal()) {
      return fmt::format_to(
          context.out(),
          "Move(Normal {{ from: Square {{ inner: {} }}, to: Square {{ inner: {} }}, promote: {} }})",
          normal->from.inner, normal->to.inner, normal->promote);
    }
    const auto* drop = move.as_drop();
    return fmt::format_to(context.out(), "Move(Drop {{ to: Square {{ inner: {} }}, piece_type: {} }})",
                          drop->to.inner, ::shogi::name(drop->piece_type));
  }
};
