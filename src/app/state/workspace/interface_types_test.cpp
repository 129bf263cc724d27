// The interface forms of the workspace types: each written as its exact JSON, read back by both
// readers and shown by its debug text; the animation mode's refusals; the catalogue.
#include "src/app/state/workspace/interface_types.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "src/record/core/rules.hpp"
#include "src/testing/json_forms.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::workspace {
namespace {
namespace interface_types_test {

using tavum::testing::form;
using tavum::testing::refusal;
using tavum::testing::value_refusal;

// Nine files of nine ranks, `cell` at [file - 1][rank - 1] = [6][6] (the square 7七), the rest empty.
std::string cells_text(std::string_view cell, std::string_view empty, std::string_view separator) {
  // The separator is used at both levels, so one layout serves both texts: "," gives the JSON and
  // ", " the debug form. The result holds 81 entries, 80 of them `empty`.
  std::string text = "[";
  for (int file = 0; file < 9; ++file) {
    // Written before each item except the first, so no list ends in a separator, which JSON does
    // not allow.
    if (file > 0) text += separator;
    text += "[";
    for (int rank = 0; rank < 9; ++rank) {
      if (rank > 0) text += separator;
      // The condition picks the text first and the append follows. Sixty entries come before the
      // piece: six full files of nine, then six ranks of the seventh.
      text += file == 6 && rank == 6 ? cell : empty;
    }
    text += "]";
  }
  return text + "]";
}

// Builds a few values by hand and pairs each with its exact JSON and debug text. The pawn, the
// cells and the board are nested in one another, so their expected texts are put together from the
// same pieces.
TEST(WorkspaceInterfaceTypes, WrittenReadBackAndShown) {
  const PieceWithId pawn{PieceId{7}, Piece{PieceType::Pawn, Color::Black}};
  BoardCells cells{};
  cells[6][6] = pawn;  // file 7, rank 7
  Board board;
  board.pieces_on_board = cells;
  // One hand is filled and the other left empty, so the board case shows both a list with an item
  // and an empty list.
  board.white_hand = {PieceWithId{PieceId{8}, Piece{PieceType::Rook, Color::White}}};

  // JSON writes a filled cell as the bare object and an empty one as null, while the debug text
  // wraps a filled cell in Some(...). That is why the case for the pawn alone repeats its debug
  // text without the wrapper.
  constexpr std::string_view kPawnJson = R"({"id":7,"piece":{"piece_type":"Pawn","color":"Black"}})";
  constexpr std::string_view kPawnDebug =
      "Some(PieceWithId { id: PieceId(7), piece: Piece { piece_type: Pawn, color: Black } })";
  const std::string cells_json = cells_text(kPawnJson, "null", ",");
  const std::string cells_debug = cells_text(kPawnDebug, "None", ", ");

  // The root names the child "m1", but the tree below holds no node of that id. Children are
  // written as ids, so the missing node does not matter to the expected text.
  SimpleTreeNode root{NodeId("r"), std::nullopt, {NodeId("m1")}, std::nullopt};
  // The nodes are held through a shared pointer to a constant map, yet appear in the JSON as a
  // plain object keyed by node id. The last member, null here, shows up in neither expected text.
  MoveTreeSnapshot tree{NodeId("r"), std::make_shared<const MoveTreeSnapshot::Nodes>(MoveTreeSnapshot::Nodes{{NodeId("r"), root}}),
                        NodeId("r"), nullptr};

  // A form row gives a value, its JSON and its debug text; a refusal row gives an input and the
  // expected error message. Note the difference between id and square: PieceId is written as the
  // bare number 3, Square as an object with "inner".
  const tavum::testing::FormCase cases[] = {
      form(PieceId{3}, "3", "PieceId(3)"),
      form(pawn, kPawnJson,
           "PieceWithId { id: PieceId(7), piece: Piece { piece_type: Pawn, color: Black } }"),
      form(cells, cells_json, cells_debug),
      // Nothing selected, no dialog, no animation: written as null, never left out; empty lists as [].
      form(
          board,
          R"({"pieces_on_board":)" + cells_json +
              R"(,"black_hand":[],"white_hand":[{"id":8,"piece":{"piece_type":"Rook","color":"White"}}],)"
              R"("piece_box":[],"selected_square":null,"promotion_dialog":null,"animation_cache":null})",
          "Board { pieces_on_board: " + cells_debug +
              ", black_hand: [], white_hand: [PieceWithId { id: PieceId(8), piece: Piece { piece_type: Rook, "
              "color: White } }], piece_box: [], selected_square: None, promotion_dialog: None, "
              "animation_cache: None }"),
      form(PromotionDialog{Square{10}, Color::White, true, false, PieceType::Silver},
           R"({"anchor":{"inner":10},"color":"White","promote_available":true,"unpromote_available":false,)"
           R"("piece_type":"Silver"})",
           "PromotionDialog { anchor: Square { inner: 10 }, color: White, promote_available: true, "
           "unpromote_available: false, piece_type: Silver }"),
      form(MoveListItem{NodeId("m1"), {NodeId("b1")}, 1, {}, true},
           R"({"node_id":"m1","sibling_ids":["b1"],"ply":1,)"
           R"("time":{"black_remaining":null,"white_remaining":null,"consumed":null},"is_game_end":true})",
           R"(MoveListItem { node_id: NodeId("m1"), sibling_ids: [NodeId("b1")], ply: 1, time: KifuTime { )"
           "black_remaining: None, white_remaining: None, consumed: None }, is_game_end: true }"),
      form(MoveListSnapshot{{}, 0, nullptr}, R"({"items":[],"current_index":0})",
           "MoveListSnapshot { items: [], current_index: 0 }"),
      // The root writes its move text as null; no comment is null, never "".
      form(
          tree,
          R"({"root_id":"r","nodes":{"r":{"id":"r","move_text":null,"children":["m1"],"comment":null}},)"
          R"("current_id":"r"})",
          R"(MoveTreeSnapshot { root_id: NodeId("r"), nodes: {NodeId("r"): SimpleTreeNode { id: NodeId("r"), )"
          R"(move_text: None, children: [NodeId("m1")], comment: None }}, current_id: NodeId("r") })"),
      form(NavigationAnimationMode::None, R"("None")", "None"),
      form(NavigationAnimationMode::AlwaysForward, R"("AlwaysForward")", "AlwaysForward"),
      form(WorkspaceError(BoardError(BoardError::InsufficientBoxPieces{BasicPieceType::Pawn, 2, 1})),
           R"({"Board":{"InsufficientBoxPieces":{"piece_type":"Pawn","required":2,"available":1}}})",
           "Board(InsufficientBoxPieces { piece_type: Pawn, required: 2, available: 1 })"),
      form(WorkspaceError(WorkspaceError::CannotDeleteRoot{}), R"("CannotDeleteRoot")", "CannotDeleteRoot"),
      form(BoardError(BoardError::SfenConversion{shogi::rules::SfenError::IllegalMoveCount}),
           R"({"SfenConversion":"IllegalMoveCount"})", "SfenConversion(IllegalMoveCount)"),
      // JSON null is no animation mode; "None" is. (The text reader says "expected value".)
      value_refusal<NavigationAnimationMode>("null", "invalid type: null, expected string or map"),
      refusal<NavigationAnimationMode>(R"("none")",
                                       "unknown variant `none`, expected one of `None`, `Natural`, "
                                       "`AlwaysForward`, `Standard`"),
  };
  for (const auto& c : cases)
    tavum::testing::expect_form(c);

  // The message is a third text beside the JSON and the debug form: a Japanese sentence in which
  // the color and the piece keep their English names, followed by the required count 2 and the
  // available count 1.
  const BoardError short_hand = BoardError::InsufficientHandPieces{Color::Black, HandPieceType::Pawn, 2, 1};
  EXPECT_EQ(short_hand.message(), "Blackの持ち駒 Pawn が不足しています（必要: 2, 利用可能: 1）");
  EXPECT_EQ(WorkspaceError(WorkspaceError::CannotDeleteRoot{}).message(), "ルートノードは削除できません");
}

// The two flags get opposite values, so a mix-up between them would show in the text.
TEST(WorkspaceInterfaceTypes, ASnapshotWritesEveryKeyAndReadsBack) {
  WorkspaceSnapshot snapshot;
  snapshot.is_on_mainline = true;
  snapshot.has_previous_branch_point = false;
  const std::string text = *tavum::json::serialize(snapshot);
  // Each fragment holds a key with its value, so a key left out for being null, false or empty
  // fails as surely as a wrong value. The order of the keys is not checked.
  for (std::string_view key : {R"("current_comment":null)", R"("last_move":null)", R"("is_on_mainline":true)",
                               R"("has_previous_branch_point":false)", R"("node_analyses":{})"}) {
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  // Compares the whole snapshot through its own equality, not just the five fragments searched for
  // above.
  EXPECT_EQ(tavum::json::deserialize<WorkspaceSnapshot>(text), snapshot);
}

TEST(WorkspaceInterfaceTypes, CatalogueHoldsEachTypeOnceWithItsDocumentation) {
  tavum::json::TypeCatalogue catalogue;
  register_workspace_interface_types(catalogue);
  // The same fifteen names that the registration function refers to. A type added there is held to
  // the documentation and module checks only once its name is added here too.
  const std::set<std::string> family = {"WorkspaceSnapshot",
                                        "KifuSnapshot",
                                        "MoveListSnapshot",
                                        "MoveListItem",
                                        "MoveTreeSnapshot",
                                        "SimpleTreeNode",
                                        "Board",
                                        "BoardCells",
                                        "PieceWithId",
                                        "PieceId",
                                        "AnimationCache",
                                        "PromotionDialog",
                                        "NavigationAnimationMode",
                                        "WorkspaceError",
                                        "BoardError"};
  // A multiset keeps repeated names, so a type entered twice counts as 2; a plain set would hide
  // it.
  std::multiset<std::string> names;
  for (const tavum::json::TypeEntry* entry : catalogue.entries()) {
    names.insert(entry->name);
    if (family.contains(entry->name)) {
      // An empty documentation text fails here as well, since it has no first character to match.
      EXPECT_TRUE(entry->documentation.starts_with(' ')) << entry->name;
      // Only the start of the module path is compared, because the types live at different depths:
      // Board is in the `board` module below, NavigationAnimationMode in the workspace module
      // itself.
      EXPECT_TRUE(entry->identity.module.starts_with("tavum_lib::app::state::workspace")) << entry->name;
    }
  }
  // Finds a family type that is missing, with count 0, or doubled.
  for (const std::string& name : family)
    EXPECT_EQ(names.count(name), 1U) << name;
  // Also covers the types that came in because a family type mentions them, so two types sharing a
  // name in different modules would fail here.
  for (const std::string& name : names)
    EXPECT_EQ(names.count(name), 1U) << name;

  // A lookup needs both the name and the module. BoardCells is an alias, so its shape has a target
  // type instead of fields.
  const auto* cells = catalogue.find({"BoardCells", "tavum_lib::app::state::workspace::board"});
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(tavum::json::to_notation(std::get<tavum::json::AliasShape>(cells->shape).target),
            "(`PieceWithId` | null)[9][9]");
  const auto* board = catalogue.find({"Board", "tavum_lib::app::state::workspace::board"});
  // The field refers to BoardCells by name and does not spell out the nine by nine array again.
  EXPECT_EQ(tavum::json::to_notation(std::get<tavum::json::RecordShape>(board->shape).fields[0].type),
            "`BoardCells`");
  const auto* mode = catalogue.find({"NavigationAnimationMode", "tavum_lib::app::state::workspace"});
  const auto& modes = std::get<tavum::json::EnumShape>(mode->shape).variants;
  // Stops the test before index 3 is read from a shorter list.
  ASSERT_EQ(modes.size(), 4U);
  // The documentation keeps its line breaks and the space at the start of each line. Index 3 is
  // `Standard`, last in the order that the refusal message above also lists.
  EXPECT_EQ(modes[3].documentation,
            " 標準モード\n - 1手戻りのみNatural（後退アニメーション）\n - "
            "それ以外はAlwaysForward（順方向アニメーション）");
}

}  // namespace interface_types_test
}  // namespace
}  // namespace tavum::app::state::workspace
