// Small types of every shape, described as the application's own types are, for the JSON layer's
// tests. The names and forms follow the interface types they stand for.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "tavum_json/describe.hpp"
#include "tavum_json/value.hpp"

namespace fixture {
namespace json = tavum::json;

enum class Color : std::uint8_t { Black, White };
// The tag has Color as its template argument, so argument-dependent lookup can find this overload
// from another namespace as long as it stays beside Color. Names go by position: Black is 0 and
// takes the first name, White is 1 and takes the second.
inline auto describe(json::type_tag<Color>) {
  return json::unit_enum<Color>({"Color", "shogi::color", "  Represents each side of player."}, "Black",
                                "White");
}

// The order sets the numbers, and it differs from the two enums below: Pawn is 7 here but 0 in
// HandPieceType and BasicPieceType, so a cast between them would change the piece.
enum class PieceType : std::uint8_t {
  King,
  Rook,
  Bishop,
  Gold,
  Silver,
  Knight,
  Lance,
  Pawn,
  ProRook,
  ProBishop,
  ProSilver,
  ProKnight,
  ProLance,
  ProPawn,
};
// Fourteen names for the values 0 to 13. An enumerator added or moved above needs the same change
// here, or pieces go out under another's name.
inline auto describe(json::type_tag<PieceType>) {
  return json::unit_enum<PieceType>({"PieceType", "shogi::piece_type", " Represents a kind of pieces."},
                                    "King", "Rook", "Bishop", "Gold", "Silver", "Knight", "Lance", "Pawn",
                                    "ProRook", "ProBishop", "ProSilver", "ProKnight", "ProLance", "ProPawn");
}

// Has no King and no promoted kinds. Its values 0 to 6 match the first seven of BasicPieceType, so
// Rook is 6 in both, against 1 in PieceType.
enum class HandPieceType : std::uint8_t { Pawn, Lance, Knight, Silver, Gold, Bishop, Rook };
inline auto describe(json::type_tag<HandPieceType>) {
  return json::unit_enum<HandPieceType>({"HandPieceType", "tavum_lib::shogi::piece_types", ""}, "Pawn",
                                        "Lance", "Knight", "Silver", "Gold", "Bishop", "Rook");
}

// King comes last, at 7, which keeps the seven before it on the same numbers as in HandPieceType.
enum class BasicPieceType : std::uint8_t { Pawn, Lance, Knight, Silver, Gold, Bishop, Rook, King };
inline auto describe(json::type_tag<BasicPieceType>) {
  return json::unit_enum<BasicPieceType>({"BasicPieceType", "tavum_lib::shogi::piece_types", ""}, "Pawn",
                                         "Lance", "Knight", "Silver", "Gold", "Bishop", "Rook", "King");
}

// Declares no enumerators, so values are made from numbers, as in Handicap{16}. The fixed
// underlying type is what lets braces take a plain integer here.
enum class Handicap : std::uint8_t {};
// With no enumerators to check against, this list alone gives the numbers their meaning: 0 is
// "Hirate" and 16, the last of the seventeen, is "Other". A name inserted in the middle shifts
// those after it.
inline auto describe(json::type_tag<Handicap>) {
  return json::unit_enum<Handicap>({"Handicap", "tavum::kifu::game_info", ""}, "Hirate", "DroppedKY",
                                   "DroppedKYR", "DroppedKA", "DroppedHI", "DroppedHIKY", "Dropped2",
                                   "Dropped3", "Dropped4", "Dropped5", "Dropped5L", "Dropped6", "Dropped7L",
                                   "Dropped7R", "Dropped8", "Dropped10", "Other");
}

enum class DiagramDirection : std::uint8_t { Vertical, Horizontal };
// The names are lower case, unlike the enumerators: the JSON spelling comes from these strings and
// not from the C++ identifiers.
inline auto describe(json::type_tag<DiagramDirection>) {
  return json::unit_enum<DiagramDirection>({"DiagramDirection", "tavum::prefs", ""}, "vertical",
                                           "horizontal");
}

// Names with and without documentation.
enum class ScoreKind : std::uint8_t { CpExact, CpLowerbound, MateExact };
// Plain strings and documented units mix in one list and both take up a position, so CpLowerbound
// keeps 1 between its two documented neighbours.
inline auto describe(json::type_tag<ScoreKind>) {
  return json::unit_enum<ScoreKind>({"ScoreKind", "tavum::usi", ""}, json::unit("CpExact", " 評価値"),
                                    "CpLowerbound", json::unit("MateExact", " 詰み"));
}

struct Square {
  std::uint8_t inner = 0;
  friend bool operator==(const Square&, const Square&) = default;
};
// The member name is the string given here, so renaming the C++ member leaves the JSON alone.
// Square{40} is written as {"inner":40}.
inline auto describe(json::type_tag<Square>) {
  return json::record<Square>(
      {"Square", "shogi::square", " Represents a position of each cell in the game board."},
      json::field("inner", &Square::inner));
}

struct Piece {
  PieceType piece_type = PieceType::Pawn;
  Color color = Color::Black;
  friend bool operator==(const Piece&, const Piece&) = default;
};
// The spaces at both ends of the documentation are part of the string; trimming them changes what
// the fixture covers.
inline auto describe(json::type_tag<Piece>) {
  return json::record<Piece>({"Piece", "shogi::piece", " Represents a piece on the game board.   "},
                             json::field("piece_type", &Piece::piece_type),
                             json::field("color", &Piece::color));
}

// Has no default constructor, so a Move always starts as one of its two forms and a holder that
// may lack one needs std::optional, as KifuNode does.
class Move {
 public:
  struct Normal {
    Square from;
    Square to;
    bool promote = false;
    friend bool operator==(const Normal&, const Normal&) = default;
  };
  struct Drop {
    Square to;
    PieceType piece_type = PieceType::Pawn;
    friend bool operator==(const Drop&, const Drop&) = default;
  };
  using Variant = std::variant<Normal, Drop>;
  explicit Move(Normal normal) : value_(normal) {}
  explicit Move(Drop drop) : value_(drop) {}
  // The only way to read the alternative from outside, since value_ is private. Together with the
  // two constructors it lets a Move be taken apart and rebuilt without friend access.
  const Variant& variant() const { return value_; }
  friend bool operator==(const Move&, const Move&) = default;

 private:
  Variant value_;
};
// The variants stand in the order of Move::Variant, Normal first and Drop second. Both have a
// member named "to", which is no clash because each variant lists its own fields.
inline auto describe(json::type_tag<Move>) {
  return json::variants<Move>(
      {"Move", "shogi::moves", " Represents a move which either is a normal move or a drop move."},
      json::struct_variant<Move::Normal>("Normal", json::field("from", &Move::Normal::from),
                                         json::field("to", &Move::Normal::to),
                                         json::field("promote", &Move::Normal::promote)),
      json::struct_variant<Move::Drop>("Drop", json::field("to", &Move::Drop::to),
                                       json::field("piece_type", &Move::Drop::piece_type)));
}

class ExtendedSquare {
 public:
  struct Hand {
    Color color = Color::Black;
    HandPieceType piece_type = HandPieceType::Pawn;
    friend bool operator==(const Hand&, const Hand&) = default;
  };
  using Variant = std::variant<Square, Hand, BasicPieceType>;
  // A default value holds the first alternative, a Square whose inner is 0.
  ExtendedSquare() = default;
  explicit ExtendedSquare(Square square) : value_(square) {}
  explicit ExtendedSquare(Hand hand) : value_(hand) {}
  explicit ExtendedSquare(BasicPieceType box) : value_(box) {}
  const Variant& variant() const { return value_; }
  friend bool operator==(const ExtendedSquare&, const ExtendedSquare&) = default;

 private:
  Variant value_;
};
// The JSON name need not be the type's: BasicPieceType goes under "Box". Hand lists bare member
// pointers without names, so their order, color and then piece_type, is all that tells them apart.
inline auto describe(json::type_tag<ExtendedSquare>) {
  return json::variants<ExtendedSquare>(
      {"ExtendedSquare", "tavum_lib::shogi::extended_square", " 駒箱, 駒台を含めたマス"},
      json::newtype_variant<Square>("Square"),
      json::tuple_variant<ExtendedSquare::Hand>("Hand", &ExtendedSquare::Hand::color,
                                                &ExtendedSquare::Hand::piece_type),
      json::newtype_variant<BasicPieceType>("Box"));
}

// A plain std::variant with a unit variant and a newtype variant held in a member.
struct Win {
  Color winner = Color::Black;
  friend bool operator==(const Win&, const Win&) = default;
};
struct Draw {
  friend bool operator==(const Draw&, const Draw&) = default;
};
using GameResult = std::variant<Win, Draw>;
// GameResult is only an alias of std::variant, yet lookup still reaches this namespace through Win
// and Draw. A second alias of the same two alternatives would be the same type and could not have
// a description of its own. Win's payload is its winner member, so the name "winner" is not given.
inline auto describe(json::type_tag<GameResult>) {
  return json::variants<GameResult>({"GameResult", "tavum::kifu::action", ""},
                                    json::newtype_variant("Win", &Win::winner),
                                    json::unit_variant<Draw>("Draw"));
}

struct NodeId {
  std::string value;
  // The defaulted three-way comparison also brings equality, and its ordering is what lets NodeId
  // be the key of the std::map in KifuFile.
  friend auto operator<=>(const NodeId&, const NodeId&) = default;
};
inline auto describe(json::type_tag<NodeId>) {
  return json::newtype<NodeId>({"NodeId", "tavum::kifu::node", ""}, &NodeId::value);
}

// Checked newtypes: a player handle of ASCII letters, read in lower case ("*" stands for "anyone"),
// and a depth limit from -1 (none) to 64.
struct Handle {
  std::string value;
  friend bool operator==(const Handle&, const Handle&) = default;
};
// Normalizes in place and tells whether the text is acceptable: "AbC" becomes "abc", while "" and
// "a1" are refused. On refusal the text may be partly changed, as "Ab1" is left as "ab1", so
// callers should not use it then.
inline bool accept_handle(std::string& text) {
  // Runs before the letter check, which would refuse the asterisk; "anyone" then passes the loop
  // unchanged.
  if (text == "*") text = "anyone";
  if (text.empty()) return false;
  for (char& c : text) {
    bool upper = c >= 'A' && c <= 'Z';
    // Bytes of non-ASCII characters fall outside both ranges, so they are refused too.
    if (!upper && !(c >= 'a' && c <= 'z')) return false;
    if (upper) c = static_cast<char>(c - 'A' + 'a');
  }
  return true;
}
inline auto describe(json::type_tag<Handle>) {
  return json::newtype<Handle>({"Handle", "tavum::fixture", ""}, &Handle::value)
      .checked(&accept_handle, "a handle of letters");
}
struct DepthLimit {
  // The default lies inside the accepted range, whereas a default Handle is empty and would be
  // refused by its own check.
  std::int8_t value = -1;
  friend bool operator==(const DepthLimit&, const DepthLimit&) = default;
};
// Both ends are included: -1 and 64 pass, -2 and 65 do not. The parameter is a mutable reference
// like that of accept_handle, though nothing is changed here.
inline bool accept_depth(std::int8_t& depth) {
  return depth >= -1 && depth <= 64;
}
// The message repeats the bounds of accept_depth, so the two must change together.
inline auto describe(json::type_tag<DepthLimit>) {
  return json::newtype<DepthLimit>({"DepthLimit", "tavum::fixture", ""}, &DepthLimit::value)
      .checked(&accept_depth, "a depth from -1 to 64");
}

struct EvalScore {
  std::int32_t value = 0;
  ScoreKind kind = ScoreKind::CpExact;
  friend bool operator==(const EvalScore&, const EvalScore&) = default;
};
// Members are given by position without names, so swapping the two pointers would change the JSON
// form.
inline auto describe(json::type_tag<EvalScore>) {
  return json::tuple_struct<EvalScore>({"EvalScore", "tavum::usi", ""}, &EvalScore::value, &EvalScore::kind);
}

struct KifuNode {
  NodeId id;
  std::optional<NodeId> parent_id;
  NodeId root_id;
  std::vector<NodeId> children;
  // The optional also keeps KifuNode default-constructible, which Move alone is not.
  std::optional<Move> last_action;
  std::uint32_t ply = 0;
  Color turn = Color::Black;
  std::optional<std::uint64_t> time;
  friend bool operator==(const KifuNode&, const KifuNode&) = default;
};
// The three std::optional members carry no extra marking here.
inline auto describe(json::type_tag<KifuNode>) {
  return json::record<KifuNode>(
      {"KifuNode", "tavum::kifu::node", ""}, json::field("id", &KifuNode::id),
      json::field("parent_id", &KifuNode::parent_id), json::field("root_id", &KifuNode::root_id),
      json::field("children", &KifuNode::children), json::field("last_action", &KifuNode::last_action),
      json::field("ply", &KifuNode::ply), json::field("turn", &KifuNode::turn),
      json::field("time", &KifuNode::time));
}

struct AnalysisSettings {
  std::string engine_profile;
  std::optional<std::uint32_t> end_ply;
  std::uint8_t multi_pv = 1;
  // Single precision makes the text and the tree differ: 0.3F is written as the shortest text,
  // 0.3, but stored in the tree as the double 0.30000001192092896.
  float split_ratio = 0.5F;
  double win_rate_constant = 600.0;
  bool verbose = false;
  friend bool operator==(const AnalysisSettings&, const AnalysisSettings&) = default;
};
// The std::optional end_ply reads as absent when missing without any marking. The plain bool
// verbose needs optional() for that, and then keeps its default, false.
inline auto describe(json::type_tag<AnalysisSettings>) {
  return json::record<AnalysisSettings>(
      {"AnalysisSettings", "tavum::app::state::session", " 解析の設定"},
      json::field("engine_profile", &AnalysisSettings::engine_profile),
      json::field("end_ply", &AnalysisSettings::end_ply),
      json::field("multi_pv", &AnalysisSettings::multi_pv),
      json::field("split_ratio", &AnalysisSettings::split_ratio),
      json::field("win_rate_constant", &AnalysisSettings::win_rate_constant),
      json::field("verbose", &AnalysisSettings::verbose).optional());
}

// A struct variant holding a list, and a struct variant with an optional member.
struct Starting {
  std::vector<Color> pending;
  friend bool operator==(const Starting&, const Starting&) = default;
};
struct Playing {
  Color current_turn = Color::Black;
  std::optional<std::string> note;
  friend bool operator==(const Playing&, const Playing&) = default;
};
using GameState = std::variant<Starting, Playing>;
// The documentation is attached to the Playing variant alone, not to GameState.
inline auto describe(json::type_tag<GameState>) {
  return json::variants<GameState>(
      {"GameState", "tavum::app::state::session::game", ""},
      json::struct_variant<Starting>("Starting", json::field("pending", &Starting::pending)),
      json::struct_variant<Playing>("Playing", json::field("current_turn", &Playing::current_turn),
                                    json::field("note", &Playing::note))
          .documented(" 対局中"));
}

// A record that refers to itself.
struct TreeItem {
  std::string name;
  // A vector may name its element type before that type is complete, which is what allows the
  // recursion; an empty list ends it.
  std::vector<TreeItem> children;
  friend bool operator==(const TreeItem&, const TreeItem&) = default;
};
inline auto describe(json::type_tag<TreeItem>) {
  return json::record<TreeItem>({"TreeItem", "tavum::app::state::explorer", " 探索木の項目"},
                                json::field("name", &TreeItem::name),
                                json::field("children", &TreeItem::children));
}

struct KifuFile {
  std::filesystem::path path;
  std::map<NodeId, KifuNode> nodes;
  // Iteration order is unspecified, so the order of these entries in the written text should not
  // be relied on; equality ignores it.
  std::unordered_map<std::string, std::string> others;
  std::string comment;
  std::vector<std::optional<Piece>> row;
  // Holds any JSON value as it stands, a default one being null.
  json::JsonValue extra;
  friend bool operator==(const KifuFile&, const KifuFile&) = default;
};
inline auto describe(json::type_tag<KifuFile>) {
  return json::record<KifuFile>({"KifuFile", "tavum::kifu", ""}, json::field("path", &KifuFile::path),
                                json::field("nodes", &KifuFile::nodes),
                                json::field("others", &KifuFile::others),
                                json::field("comment", &KifuFile::comment),
                                json::field("row", &KifuFile::row), json::field("extra", &KifuFile::extra));
}

struct Empty {
  // With no members to compare, two values are always equal.
  friend bool operator==(const Empty&, const Empty&) = default;
};
inline auto describe(json::type_tag<Empty>) {
  return json::record<Empty>({"KifuEditSettings", "tavum::session", ""});
}

// A settings record as the settings files keep it: a member the array form may not leave out, members
// that take their defaults, a float whose null reads as its default, and two older members that are
// read but never written.
struct ImageSetting {
  std::optional<std::string> path;
  Color side = Color::White;
  float duration = 0.15F;
  std::optional<std::string> old_path;
  bool old_flag = true;
  friend bool operator==(const ImageSetting&, const ImageSetting&) = default;
};
// Skipped members do not survive a round trip: an old_flag of false is not written, so it reads
// back as its default, true. For side the default is White, not the zero value Black, so a missing
// member and a zeroed one differ.
inline auto describe(json::type_tag<ImageSetting>) {
  return json::record<ImageSetting>(
      {"ImageSetting", "tavum::app::state::design_profiles", ""}, json::field("path", &ImageSetting::path),
      json::field("side", &ImageSetting::side).optional().defaulted_in_array(),
      json::field("duration", &ImageSetting::duration).optional().defaulted_in_array().null_as_default(),
      json::field("old_path", &ImageSetting::old_path).skipped().documented(" 旧形式のパス"),
      json::field("old_flag", &ImageSetting::old_flag).skipped().optional().defaulted_in_array());
}

// A named alias of a fixed-length list.
struct Row : std::array<std::optional<Piece>, 3> {
  using Cells = std::array<std::optional<Piece>, 3>;
  // Compares the three cells through the base array, as Row adds no members.
  friend bool operator==(const Row&, const Row&) = default;
};
// Row is a type of its own, so it can have a description that the bare array type does not share.
inline auto describe(json::type_tag<Row>) {
  return json::alias<Row, Row::Cells>({"Row", "tavum::app::state::workspace::board", " 一段のマス"});
}

}  // namespace fixture
