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

#include "shogi/json.hpp"
#include "shogi/moves.hpp"
#include "shogi/types.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/util/time.hpp"
#include "tavum_json/describe.hpp"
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
  friend auto describe(tavum::json::type_tag<NodeId>) {
    return tavum::json::newtype<NodeId>({"NodeId", "tavum_lib::shogi::kifu::types", " ノードID"},
                                        &NodeId::text_);
  }
  friend std::strong_ordering operator<=>(const NodeId& a, const NodeId& b) { return a.text_ <=> b.text_; }

 private:
  std::string text_;
};

}  // namespace tavum::shogi::kifu

// Not noexcept on purpose: libstdc++'s hash tables keep each key's hash beside it only for a hasher
// that may throw (or one it knows to be slow, as the string's own). Without the kept hash, every look-up
// in a record's node map hashes again the 36-character id of each entry it passes in the bucket, and
// every growth of the map hashes all of them: most of the time a long record's open spent in its maps.
template <>
struct std::hash<tavum::shogi::kifu::NodeId> {
  std::size_t operator()(const tavum::shogi::kifu::NodeId& id) const {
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
  struct Win {
    rules::Color winner = rules::Color::Black;
    friend constexpr bool operator==(const Win&, const Win&) = default;
  };
  struct Draw {
    friend constexpr bool operator==(const Draw&, const Draw&) = default;
  };
  using Variant = std::variant<Win, Draw>;

  // A draw: the value a reader starts from.
  constexpr GameResult() : value_(Draw{}) {}
  constexpr explicit GameResult(Win win) : value_(win) {}
  constexpr explicit GameResult(Draw draw) : value_(draw) {}
  static constexpr GameResult win(rules::Color winner) { return GameResult(Win{winner}); }
  static constexpr GameResult draw() { return GameResult(Draw{}); }

  constexpr bool is_draw() const { return std::holds_alternative<Draw>(value_); }
  // The winner; absent for a draw.
  constexpr std::optional<rules::Color> winner() const {
    if (const auto* win = std::get_if<Win>(&value_)) return win->winner;
    return std::nullopt;
  }
  constexpr const Variant& variant() const { return value_; }

  friend constexpr bool operator==(const GameResult&, const GameResult&) = default;

 private:
  Variant value_;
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
using KifuAction = std::variant<rules::Move, GameEnd>;

// ---- Nodes and the start --------------------------------------------------------------------------

struct KifuNode {
  NodeId id;
  std::optional<NodeId> parent_id;  // absent at the root
  NodeId root_id;
  std::vector<NodeId> children;  // the first continues the main line; variations follow in order of adding
  std::optional<KifuAction> last_action;        // absent at the root
  std::uint32_t ply = 1;                        // the SFEN move number of the position at this node
  rules::Color turn = rules::Color::Black;  // the side to move at this node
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

// The display name of an engine profile, stored with every engine result. A plain text with a type of
// its own for the interface; it converts from text so that names are written as they are spoken.
class EngineProfileName {
 public:
  EngineProfileName() = default;
  EngineProfileName(std::string text) : text_(std::move(text)) {}  // NOLINT(google-explicit-constructor)
  EngineProfileName(const char* text) : text_(text) {}             // NOLINT(google-explicit-constructor)

  const std::string& text() const { return text_; }

  friend bool operator==(const EngineProfileName&, const EngineProfileName&) = default;
  friend auto operator<=>(const EngineProfileName&, const EngineProfileName&) = default;
  friend auto describe(tavum::json::type_tag<EngineProfileName>) {
    return tavum::json::newtype<EngineProfileName>(
        {"EngineProfileName", "tavum_lib::shogi::kifu::types", " エンジンプロファイル名"},
        &EngineProfileName::text_);
  }

 private:
  std::string text_;
};

// One result of analysis or review.
struct ReviewAnalysis {
  EngineProfileName profile_name;
  usi_protocol::SearchInfo search_info;

  friend bool operator==(const ReviewAnalysis&, const ReviewAnalysis&) = default;
};

// One side's result from an engine game.
struct GameSideAnalysis {
  EngineProfileName profile_name;
  usi_protocol::SearchInfo search_info;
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

// ---- Descriptions: JSON forms and interface catalogue entries (tavum_json) ------------------------------

namespace tavum::shogi::kifu {

inline constexpr std::string_view kTypesModule = "tavum_lib::shogi::kifu::types";

inline auto describe(json::type_tag<KifuTime>) {
  return json::record<KifuTime>(
      {"KifuTime", kTypesModule, " 残り時間"},
      json::field("black_remaining", &KifuTime::black_remaining).documented(" 先手持ち時間（ミリ秒）"),
      json::field("white_remaining", &KifuTime::white_remaining).documented(" 後手持ち時間（ミリ秒）"),
      json::field("consumed", &KifuTime::consumed).documented(" 消費時間（ミリ秒）"));
}

inline auto describe(json::type_tag<GameResult>) {
  return json::variants<GameResult>({"GameResult", kTypesModule, ""},
                                    json::newtype_variant<GameResult::Win>("Win", &GameResult::Win::winner),
                                    json::unit_variant<GameResult::Draw>("Draw"));
}

inline auto describe(json::type_tag<GameEndReason>) {
  return json::unit_enum<GameEndReason>(
      {"GameEndReason", kTypesModule, " 終局理由"}, json::unit("Resign", " 投了（CSA: %TORYO）。"),
      json::unit("TimeUp", " 時間切れ（CSA: %TIME_UP）。"),
      json::unit("IllegalMove", " 反則負け（CSA: %ILLEGAL_MOVE）。"),
      json::unit("Checkmate", " 詰み（CSA: %TSUMI）。`winner` は詰ませた側。"),
      json::unit("DeclarationWin", " 入玉宣言勝ち（CSA: %KACHI ／実装によっては %NYUGYOKU）。"),
      json::unit("Sennichite", " 千日手（CSA: %SENNICHITE）。引き分け。"),
      json::unit("Jishogi", " 持将棋（CSA: %JISHOGI）。引き分け（点数法による引き分けを含む）。"),
      json::unit("DrawByAgreement", " 合意などの引き分け（CSA: %HIKIWAKE）。"),
      json::unit("OuteSennichite",
                 " 連続王手の千日手。王手側の負け（CSA: 実装により %OUTE_SENNICHITE を用いる）。"),
      json::unit("ForfeitWin", " 不戦勝／不戦敗（KIFの表記に対応）。"),
      json::unit("Aborted", " 中断（CSA: %CHUDAN）。"),
      json::unit("EngineFailed",
                 " エンジン起動失敗（対局開始時または対局中にエンジンが応答不能になったケース）。"));
}

inline auto describe(json::type_tag<GameEnd>) {
  return json::record<GameEnd>({"GameEnd", kTypesModule, " 終局情報"},
                               json::field("result", &GameEnd::result).documented(" 勝者"),
                               json::field("reason", &GameEnd::reason).documented(" 終局理由"));
}

// The one doc text of the catalogue stored without a leading blank.
inline auto describe(json::type_tag<KifuAction>) {
  return json::variants<KifuAction>({"KifuAction", kTypesModule, "行動"},
                                    json::newtype_variant<rules::Move>("Move"),
                                    json::newtype_variant<GameEnd>("GameEnd"));
}

inline auto describe(json::type_tag<StartPosition>) {
  return json::record<StartPosition>({"StartPosition", kTypesModule, " 開始局面"},
                                     json::field("node_id", &StartPosition::node_id).documented(" ノードID"),
                                     json::field("sfen", &StartPosition::sfen).documented(" 開始局面のSFEN"));
}

inline auto describe(json::type_tag<KingDisplaySetting>) {
  return json::record<KingDisplaySetting>(
      {"KingDisplaySetting", kTypesModule, " 玉/王の表記設定（Gyoku vs Ou）"},
      json::field("black_is_gyoku", &KingDisplaySetting::black_is_gyoku)
          .documented(" 先手の表記（true: 玉, false: 王）"),
      json::field("white_is_gyoku", &KingDisplaySetting::white_is_gyoku)
          .documented(" 後手の表記（true: 玉, false: 王）"));
}

inline auto describe(json::type_tag<BoardPreset>) {
  return json::unit_enum<BoardPreset>(
      {"BoardPreset", kTypesModule, " 盤面プリセット（手合割以外の特殊配置）"},
      json::unit("Empty", " 駒なし（全駒を駒箱に配置）"),
      json::unit("Tsume", " 詰将棋（持ち駒を後手駒台、玉を駒箱に配置）"));
}

// The order of the names is the order of the "unknown variant" message.
inline auto describe(json::type_tag<Handicap>) {
  return json::unit_enum<Handicap>(
      {"Handicap", kTypesModule, " 手合割"}, json::unit("Hirate", " 平手"),
      json::unit("DroppedKY", " 香落ち"), json::unit("DroppedKYR", " 右香落ち"),
      json::unit("DroppedKA", " 角落ち"), json::unit("DroppedHI", " 飛車落ち"),
      json::unit("DroppedHIKY", " 飛香落ち"), json::unit("Dropped2", " 二枚落ち"),
      json::unit("Dropped3", " 三枚落ち"), json::unit("Dropped4", " 四枚落ち"),
      json::unit("Dropped5", " 五枚落ち"), json::unit("Dropped5L", " 左五枚落ち"),
      json::unit("Dropped6", " 六枚落ち"), json::unit("Dropped7L", " 左七枚落ち"),
      json::unit("Dropped7R", " 右七枚落ち"), json::unit("Dropped8", " 八枚落ち"),
      json::unit("Dropped10", " 十枚落ち"), json::unit("Other", " その他"));
}

inline auto describe(json::type_tag<GameInfo>) {
  return json::record<GameInfo>(
      {"GameInfo", kTypesModule, " 対局情報"},
      json::field("black_player", &GameInfo::black_player).documented(" 先手名"),
      json::field("white_player", &GameInfo::white_player).documented(" 後手名"),
      json::field("handicap", &GameInfo::handicap).documented(" 手合割"),
      json::field("others", &GameInfo::others)
          .documented(" その他メタデータ（棋戦名、開始日時、会場など）\n\n"
                      " 日時も含めて、KIF のヘッダ行をそのまま文字列で持つ。\n"
                      " 型付きの日時にすると「1856/11/17(安政３年)」のような実在の書式を\n"
                      " 捨てることになり、1970年より前も表せない。"));
}

inline auto describe(json::type_tag<TimeControl>) {
  return json::record<TimeControl>(
      {"TimeControl", kTypesModule, " 持ち時間"},
      json::field("black_time_ms", &TimeControl::black_time_ms).documented(" 先手持ち時間（ミリ秒）"),
      json::field("white_time_ms", &TimeControl::white_time_ms).documented(" 後手持ち時間（ミリ秒）"),
      json::field("increment_ms", &TimeControl::increment_ms).documented(" フィッシャー加算（ミリ秒）"),
      json::field("byoyomi_ms", &TimeControl::byoyomi_ms).documented(" 秒読み（ミリ秒）"),
      json::field("black_unlimited", &TimeControl::black_unlimited)
          .optional()
          .defaulted_in_array()
          .documented(" 先手の持ち時間が無制限か\n\n"
                      " 無制限の側は時間切れにならず、秒読み・加算も出番が来ない（持ち時間を\n"
                      " 使い切らないため）。片方だけ無制限にして、もう一方は秒読みあり、という\n"
                      " 組み合わせも成立する。エンジンには十分大きい持ち時間として伝える。"),
      json::field("white_unlimited", &TimeControl::white_unlimited)
          .optional()
          .defaulted_in_array()
          .documented(" 後手の持ち時間が無制限か"));
}

inline auto describe(json::type_tag<ImpasseRule>) {
  return json::unit_enum<ImpasseRule>({"ImpasseRule", kTypesModule, " 持将棋規定"},
                                      json::unit("Points24", " 24点法"), json::unit("Points27", " 27点法"),
                                      json::unit("Other", " その他"));
}

inline auto describe(json::type_tag<GameRules>) {
  return json::record<GameRules>(
      {"GameRules", kTypesModule, " 対局ルール"},
      json::field("time_control", &GameRules::time_control).documented(" 持ち時間設定"),
      json::field("impasse_rule", &GameRules::impasse_rule).documented(" 持将棋規定"));
}

inline auto describe(json::type_tag<ReviewAnalysis>) {
  return json::record<ReviewAnalysis>(
      {"ReviewAnalysis", kTypesModule, " 解析・検討由来の思考結果"},
      json::field("profile_name", &ReviewAnalysis::profile_name)
          .documented(" 解析・検討に使われたエンジンプロファイル名"),
      json::field("search_info", &ReviewAnalysis::search_info).documented(" 探索情報"));
}

inline auto describe(json::type_tag<GameSideAnalysis>) {
  return json::record<GameSideAnalysis>(
      {"GameSideAnalysis", kTypesModule, " 対局由来の片側（先手または後手）の思考結果"},
      json::field("profile_name", &GameSideAnalysis::profile_name)
          .documented(" 対局時に使われたエンジンプロファイル名"),
      json::field("search_info", &GameSideAnalysis::search_info).documented(" 探索情報"),
      json::field("is_ponder", &GameSideAnalysis::is_ponder)
          .optional()
          .defaulted_in_array()
          .documented(" ponder思考由来かどうか (true = 相手番中の先読み思考の結果)"));
}

inline auto describe(json::type_tag<NodeAnalysis>) {
  return json::variants<NodeAnalysis>(
      {"NodeAnalysis", kTypesModule,
       " ノード単位の思考結果（解析・検討由来か、対局由来かを排他で保持）\n\n"
       " - `Review`: 解析・検討で得られた1件の思考結果\n"
       " - `Game`: 対局で得られた先手・後手の思考結果（高々2件）\n\n"
       " 同じノードに新しい思考結果を書き込む際の挙動:\n"
       " - 検討で書き込み → 既存内容に関わらず `Review` で上書き（対局データは消える）\n"
       " - 対局で書き込み → 既存が `Game` ならその他色を保持して該当色のみ更新、\n"
       "                   既存が `Review` または無しなら新たに `Game { 該当色のみ }` を作成"},
      json::newtype_variant<ReviewAnalysis>("Review"),
      json::struct_variant<GameAnalysis>("Game", json::field("black", &GameAnalysis::black),
                                         json::field("white", &GameAnalysis::white)));
}

// The three below are the stored record's own forms, which the interface never sees.
inline auto describe(json::type_tag<KifuNode>) {
  return json::record<KifuNode>(
      {"KifuNode", kTypesModule, " 棋譜ノード"}, json::field("id", &KifuNode::id),
      json::field("parent_id", &KifuNode::parent_id), json::field("root_id", &KifuNode::root_id),
      json::field("children", &KifuNode::children), json::field("last_action", &KifuNode::last_action),
      json::field("ply", &KifuNode::ply), json::field("turn", &KifuNode::turn),
      json::field("time", &KifuNode::time));
}

// Named as the start position it is read into, which is the name its reading errors give.
inline auto describe(json::type_tag<RawStartPosition>) {
  return json::record<RawStartPosition>({"StartPosition", kTypesModule, " 開始局面（検査前）"},
                                        json::field("node_id", &RawStartPosition::node_id),
                                        json::field("sfen", &RawStartPosition::sfen));
}

// A record stored before analyses were kept on nodes has no "node_analyses".
inline auto describe(json::type_tag<RawKifu>) {
  return json::record<RawKifu>(
      {"RawKifu", kTypesModule, " 保存された棋譜"},
      json::field("start_position", &RawKifu::start_position), json::field("nodes", &RawKifu::nodes),
      json::field("king_display", &RawKifu::king_display), json::field("game_rules", &RawKifu::game_rules),
      json::field("game_info", &RawKifu::game_info), json::field("comment", &RawKifu::comment),
      json::field("node_analyses", &RawKifu::node_analyses).defaulted_in_array());
}

}  // namespace tavum::shogi::kifu

// Converters compiled once, in types.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::shogi::kifu::KifuTime);
TAVUM_JSON_SEALED(tavum::shogi::kifu::GameResult);
TAVUM_JSON_SEALED(tavum::shogi::kifu::GameEnd);
TAVUM_JSON_SEALED(tavum::shogi::kifu::KifuAction);
TAVUM_JSON_SEALED(tavum::shogi::kifu::StartPosition);
TAVUM_JSON_SEALED(tavum::shogi::kifu::KingDisplaySetting);
TAVUM_JSON_SEALED(tavum::shogi::kifu::GameInfo);
TAVUM_JSON_SEALED(tavum::shogi::kifu::TimeControl);
TAVUM_JSON_SEALED(tavum::shogi::kifu::GameRules);
TAVUM_JSON_SEALED(tavum::shogi::kifu::ReviewAnalysis);
TAVUM_JSON_SEALED(tavum::shogi::kifu::GameSideAnalysis);
TAVUM_JSON_SEALED(tavum::shogi::kifu::NodeAnalysis);
TAVUM_JSON_SEALED(tavum::shogi::kifu::KifuNode);
TAVUM_JSON_SEALED(tavum::shogi::kifu::RawStartPosition);
TAVUM_JSON_SEALED(tavum::shogi::kifu::RawKifu);
