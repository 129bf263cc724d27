// JSON forms of the workspace types for the interface, through the JSON layer's type descriptions; the
// rules library's, the position's and the record's types bring their own descriptions.
#include "shogi/json.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "src/app/state/workspace/mod.hpp"
#include "tavum_json/json.hpp"

namespace json = tavum::json;

// ---- The workspace's own types ----

namespace tavum::app::state::workspace {

namespace {

constexpr std::string_view kBoardModule = "tavum_lib::app::state::workspace::board";
constexpr std::string_view kModule = "tavum_lib::app::state::workspace";

}  // namespace

inline auto describe(json::type_tag<PieceId>) {
  return json::newtype<PieceId>({"PieceId", kBoardModule, " 駒の一意識別子（newtype）"}, &PieceId::value);
}
inline auto describe(json::type_tag<PieceWithId>) {
  return json::record<PieceWithId>({"PieceWithId", kBoardModule, " IDを持つ駒"},
                                   json::field("id", &PieceWithId::id),
                                   json::field("piece", &PieceWithId::piece));
}
inline auto describe(json::type_tag<AnimationCache>) {
  using A = AnimationCache;
  return json::record<A>(
      {"AnimationCache", kBoardModule, " アニメーション用のキャッシュ（移動前の盤面状態を保持）"},
      json::field("piece_id", &A::piece_id).documented(" アニメーション対象の駒ID"),
      json::field("pieces_on_board", &A::pieces_on_board).documented(" 移動前の盤上の駒"),
      json::field("black_hand", &A::black_hand).documented(" 移動前の先手の持ち駒"),
      json::field("white_hand", &A::white_hand).documented(" 移動前の後手の持ち駒"),
      json::field("piece_box", &A::piece_box).documented(" 移動前の駒箱"));
}
inline auto describe(json::type_tag<PromotionDialog>) {
  using P = PromotionDialog;
  return json::record<P>(
      {"PromotionDialog", kBoardModule, " 成りダイアログの情報"}, json::field("anchor", &P::anchor),
      json::field("color", &P::color), json::field("promote_available", &P::promote_available),
      json::field("unpromote_available", &P::unpromote_available), json::field("piece_type", &P::piece_type));
}
inline auto describe(json::type_tag<Board>) {
  return json::record<Board>(
      {"Board", kBoardModule, " 将棋盤の状態（UI状態を含む）"},
      json::field("pieces_on_board", &Board::pieces_on_board).documented(" マス"),
      json::field("black_hand", &Board::black_hand).documented(" 先手の持ち駒"),
      json::field("white_hand", &Board::white_hand).documented(" 後手の持ち駒"),
      json::field("piece_box", &Board::piece_box).documented(" 駒箱"),
      json::field("selected_square", &Board::selected_square).documented(" 選択中のマス（UI状態）"),
      json::field("promotion_dialog", &Board::promotion_dialog).documented(" 成りダイアログ（UI状態）"),
      json::field("animation_cache", &Board::animation_cache)
          .documented(" アニメーション用キャッシュ（移動前の盤面状態）"));
}
inline auto describe(json::type_tag<BoardError>) {
  using E = BoardError;
  return json::variants<E>(
      {"BoardError", kBoardModule, " 盤面操作のエラー型"},
      json::struct_variant<E::SameSquareMove>("SameSquareMove",
                                              json::field("square", &E::SameSquareMove::square)),
      json::struct_variant<E::DestinationOccupied>("DestinationOccupied",
                                                   json::field("square", &E::DestinationOccupied::square)),
      json::struct_variant<E::SourceSquareEmpty>("SourceSquareEmpty",
                                                 json::field("square", &E::SourceSquareEmpty::square)),
      json::struct_variant<E::SourceSquareOccupied>("SourceSquareOccupied",
                                                    json::field("square", &E::SourceSquareOccupied::square)),
      json::struct_variant<E::PieceNotFound>("PieceNotFound",
                                             json::field("square", &E::PieceNotFound::square)),
      json::struct_variant<E::PieceMismatch>("PieceMismatch",
                                             json::field("square", &E::PieceMismatch::square)),
      json::struct_variant<E::InsufficientHandPieces>(
          "InsufficientHandPieces", json::field("color", &E::InsufficientHandPieces::color),
          json::field("piece_type", &E::InsufficientHandPieces::piece_type),
          json::field("required", &E::InsufficientHandPieces::required),
          json::field("available", &E::InsufficientHandPieces::available)),
      json::struct_variant<E::InsufficientBoxPieces>(
          "InsufficientBoxPieces", json::field("piece_type", &E::InsufficientBoxPieces::piece_type),
          json::field("required", &E::InsufficientBoxPieces::required),
          json::field("available", &E::InsufficientBoxPieces::available)),
      json::struct_variant<E::HandPieceNotFound>(
          "HandPieceNotFound", json::field("color", &E::HandPieceNotFound::color),
          json::field("piece_type", &E::HandPieceNotFound::piece_type)),
      json::struct_variant<E::BoxPieceNotFound>("BoxPieceNotFound",
                                                json::field("piece_type", &E::BoxPieceNotFound::piece_type)),
      json::struct_variant<E::CannotConvertToHandType>(
          "CannotConvertToHandType", json::field("piece_type", &E::CannotConvertToHandType::piece_type)),
      json::struct_variant<E::CannotConvertToBasicType>(
          "CannotConvertToBasicType", json::field("piece_type", &E::CannotConvertToBasicType::piece_type)),
      json::struct_variant<E::CannotCaptureSameColor>(
          "CannotCaptureSameColor", json::field("moving_color", &E::CannotCaptureSameColor::moving_color),
          json::field("captured_piece", &E::CannotCaptureSameColor::captured_piece)),
      json::struct_variant<E::CannotPromote>("CannotPromote",
                                             json::field("piece_type", &E::CannotPromote::piece_type)),
      json::unit_variant<E::KingCannotBeHeld>("KingCannotBeHeld"),
      json::newtype_variant<E::SfenConversion>("SfenConversion", &E::SfenConversion::error));
}
inline auto describe(json::type_tag<WorkspaceError>) {
  using E = WorkspaceError;
  return json::variants<E>({"WorkspaceError", "tavum_lib::app::state::workspace::error", ""},
                           json::newtype_variant<tavum::shogi::PositionError>("Position"),
                           json::newtype_variant<BoardError>("Board"),
                           json::newtype_variant<tavum::shogi::kifu::KifuError>("Kifu"),
                           json::struct_variant<E::CannotDeleteCurrentOrAncestor>(
                               "CannotDeleteCurrentOrAncestor",
                               json::field("node_id", &E::CannotDeleteCurrentOrAncestor::node_id)),
                           json::unit_variant<E::CannotDeleteRoot>("CannotDeleteRoot"),
                           json::struct_variant<E::NavigationLcaNotFound>(
                               "NavigationLcaNotFound", json::field("from", &E::NavigationLcaNotFound::from),
                               json::field("to", &E::NavigationLcaNotFound::to)),
                           json::unit_variant<E::InvalidPosition>("InvalidPosition"),
                           json::newtype_variant<E::InternalError>("InternalError", &E::InternalError::text));
}
inline auto describe(json::type_tag<NavigationAnimationMode>) {
  return json::unit_enum<NavigationAnimationMode>({"NavigationAnimationMode", kModule, ""}, "None", "Natural",
                                                  "AlwaysForward", "Standard");
}
inline auto describe(json::type_tag<MoveListItem>) {
  using I = MoveListItem;
  return json::record<I>(
      {"MoveListItem", "tavum_lib::app::state::workspace::move_list", " 指し手リストの要素"},
      json::field("node_id", &I::node_id).documented(" ノードID"),
      json::field("sibling_ids", &I::sibling_ids).documented(" 兄弟ノードのID（同じ親を持つ他のノード）"),
      json::field("ply", &I::ply).documented(" 手数（ply）"),
      json::field("time", &I::time).documented(" 消費時間"),
      json::field("is_game_end", &I::is_game_end)
          .documented(" 終局（投了・切れ負け等）の行かどうか\n\n 解析の対象手数など「指し手の数」を"
                      "数えるときに、終局行を除くために使う。"));
}
inline auto describe(json::type_tag<MoveListSnapshot>) {
  using L = MoveListSnapshot;
  return json::record<L>({"MoveListSnapshot", kModule, " MoveListのスナップショット"},
                         json::field("items", &L::items).documented(" 指し手リスト"),
                         json::field("current_index", &L::current_index).documented(" 現在の位置"));
}
inline auto describe(json::type_tag<SimpleTreeNode>) {
  using N = SimpleTreeNode;
  return json::record<N>(
      {"SimpleTreeNode", "tavum_lib::app::state::workspace::move_tree", " ツリービュー用の軽量ノード"},
      json::field("id", &N::id).documented(" ノードID"),
      json::field("move_text", &N::move_text).documented(" 指し手文字列（KI2形式、ルートノードはNone）"),
      json::field("children", &N::children).documented(" 子ノードのID"),
      json::field("comment", &N::comment)
          .documented(" 棋譜コメント（非空の場合のみSome。空コメントはKifu側でキーごと削除されるためNone）"));
}
inline auto describe(json::type_tag<MoveTreeSnapshot>) {
  using T = MoveTreeSnapshot;
  return json::record<T>(
      {"MoveTreeSnapshot", "tavum_lib::app::state::workspace::move_tree",
       " 棋譜ツリーのスナップショット\n\n 現在のノードが属するツリー（本譜または継ぎ盤）のみを含む"},
      json::field("root_id", &T::root_id).documented(" ツリーのルートノードID"),
      json::field("nodes", &T::nodes).documented(" ノード集合"),
      json::field("current_id", &T::current_id).documented(" 現在のノードID"));
}
inline auto describe(json::type_tag<KifuSnapshot>) {
  using K = KifuSnapshot;
  return json::record<K>(
      {"KifuSnapshot", kModule, " KifuStateのスナップショット（メタデータのみ）"},
      json::field("start_position", &K::start_position).documented(" 開始局面"),
      json::field("king_display", &K::king_display).documented(" 玉の表示設定"),
      json::field("game_rules", &K::game_rules).documented(" ルール"),
      json::field("game_info", &K::game_info).documented(" 対局情報"),
      json::field("node_analyses", &K::node_analyses).documented(" ノード単位の思考結果"),
      json::field("mainline_length", &K::mainline_length).documented(" 本譜の手数（GameEnd除く）"));
}
inline auto describe(json::type_tag<WorkspaceSnapshot>) {
  using S = WorkspaceSnapshot;
  return json::record<S>(
      {"WorkspaceSnapshot", kModule,
       " 統合されたWorkspaceスナップショット\n LegalWorkspace/FreeWorkspace両方で使用"},
      json::field("kifu", &S::kifu), json::field("board", &S::board), json::field("move_list", &S::move_list),
      json::field("move_tree", &S::move_tree), json::field("turn", &S::turn),
      json::field("current_comment", &S::current_comment), json::field("changed", &S::changed),
      json::field("kifu_revision", &S::kifu_revision)
          .documented(
              " 棋譜の版番号（変更のたびに増える）\n\n "
              "「未保存のまま棋譜が変わったか」を画面側から判定するために使う。\n"
              " changed だけを見ると、保存中に変更が入って未保存のまま残ったとき\n 立ち上がりが二度と来ず、"
              "自動保存が止まってしまう。"),
      json::field("is_flipped", &S::is_flipped),
      json::field("last_move", &S::last_move).documented(" 最後の手（ハイライト表示用）"),
      json::field("is_on_mainline", &S::is_on_mainline)
          .documented(" 現在ノードが本譜上にあるか（「本譜へ」ボタンの活性判定用）\n\n "
                      "局面編集（FreeWorkspace）では使われ"
                      "ないため、ボタンが無効になる側の true を返す。"),
      json::field("has_previous_branch_point", &S::has_previous_branch_point)
          .documented(" 現在ノードの手前に分岐点があるか（「直前の分岐点へ」ボタンの活性判定用）\n\n "
                      "局面編集（FreeWorkspa"
                      "ce）では使われないため、ボタンが無効になる側の false を返す。"));
}

namespace {

template <class T>
std::string write(const T& value) {
  auto text = json::serialize(value);
  // The writers fail only for paths that are not UTF-8, and these types hold no path.
  if (!text) {
    std::fprintf(stderr, "workspace JSON: %s\n", text.error().text().c_str());
    std::abort();
  }
  return std::move(*text);
}

}  // namespace

std::string to_json(const WorkspaceSnapshot& snapshot) {
  return write(snapshot);
}
std::string to_json(const Board& board) {
  return write(board);
}
std::string to_json(const MoveListSnapshot& move_list) {
  return write(move_list);
}
std::string to_json(const MoveTreeSnapshot& move_tree) {
  return write(move_tree);
}
std::string to_json(const BoardError& error) {
  return write(error);
}
std::string to_json(const WorkspaceError& error) {
  return write(error);
}
std::string to_json(NavigationAnimationMode mode) {
  return write(mode);
}

}  // namespace tavum::app::state::workspace
