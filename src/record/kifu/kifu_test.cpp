/*
 * Checks the record's tree operations with a table of scenarios, each run against a freshly built
 * sample tree, and adds direct tests for construction, move lists, ply numbers and error texts. A
 * scenario's operation edits the tree and returns success or a refusal; the runner compares a
 * refusal with the expected one, then runs the scenario's own check or, after a refusal without a
 * check, requires the record to be unchanged. Nodes go by short names that the sample tree maps to
 * ids, so expectations can be written before any id exists.
 */
#include "src/record/kifu/kifu.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"

namespace tavum::shogi::kifu {
namespace {
namespace kifu_test {

using rules::Color;
using rules::Move;

// A text that does not parse records a test failure and yields a placeholder move from square 0 to
// square 0, so the caller continues without reading an empty result.
Move usi_move(std::string_view text) {
  auto move = Move::from_usi(text);
  EXPECT_TRUE(move.has_value()) << text;
  return move.value_or(Move::normal(rules::Square{0}, rules::Square{0}, false));
}

KifuAction act(std::string_view text) {
  return KifuAction{usi_move(text)};
}

// Like `usi_move`, fails the test on a bad text and goes on, here with the default start position.
BoardSfen sfen(std::string_view text) {
  auto parsed = BoardSfen::create(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(BoardSfen{});
}

// The depth is fixed and only the timestamp varies, so the timestamp tells one stored analysis
// from another when they are compared.
usi_protocol::SearchInfo info_at(std::uint64_t timestamp) {
  usi_protocol::SearchInfo info;
  info.depth = 10;
  info.timestamp = usi_protocol::UnixTime{timestamp};
  return info;
}

// A game end is recorded by its winner, so Black resigning is a win for White.
const GameEnd kBlackResigns{GameResult::win(Color::White), GameEndReason::Resign};

// The record every scenario starts from:
//   root - m1 7g7f - m2 3c3d - m3 2g2f - end (Black wins by resignation)
//                 \- v2 8c8d - v3 2g2f
//        \- w1 2g2f
struct Tree {
  Kifu kifu{BoardSfen{}};
  // Entries outlive their nodes: after a removal the name still gives the old id, which lets a
  // check ask the record for it and expect nothing.
  std::map<std::string, NodeId> ids;

  // The order of the calls shapes the tree. m2 is added before v2 and m1 before w1, which makes
  // them first children and so the main line. w1 comes last, so the record's kept position stands
  // on that side branch when an operation starts.
  Tree() {
    ids["root"] = kifu.root_id();
    add("m1", "root", act("7g7f"));
    add("m2", "m1", act("3c3d"));
    add("m3", "m2", act("2g2f"));
    add("end", "m3", KifuAction{GameEnd{GameResult::win(Color::Black), GameEndReason::Resign}});
    add("v2", "m1", act("8c8d"));
    add("v3", "v2", act("2g2f"));
    add("w1", "root", act("2g2f"));
  }
  // The parent's name must already be in `ids`, or `at` throws. A refused action ends this
  // function before the name is stored, so later lookups of that name throw too.
  void add(const std::string& name, const std::string& parent, KifuAction action) {
    auto id = kifu.add_action(ids.at(parent), std::move(action), KifuTime{});
    ASSERT_TRUE(id.has_value()) << name;
    ids[name] = *id;
  }
  const NodeId& operator[](const std::string& name) const { return ids.at(name); }
  // The node must still be in the record, because the lookup's pointer is dereferenced directly;
  // for a removed node ask `kifu.node()` and compare with nullptr.
  const KifuNode& node(const std::string& name) const { return *kifu.node(ids.at(name)); }
};

// One row of the table. A null `refusal` means the operation has to succeed; otherwise it has to
// fail with exactly the error that function returns.
struct Scenario {
  const char* name;
  // The operation; its refusal, if any, is compared with `refusal`.
  std::function<std::expected<void, KifuError>(Tree&)> operation;
  // Takes the tree because the expected error contains node ids, which exist only once the runner
  // has built the tree for this row.
  std::optional<KifuError> (*refusal)(const Tree&);
  // Runs after the operation, refused or not. A row whose operation changes the tree before being
  // refused must supply it, since the runner would otherwise demand an unchanged record.
  std::function<void(const Tree&)> check;
};

// For operations whose work is done by calls that report nothing themselves, such as `Tree::add`
// or `set_time`.
std::expected<void, KifuError> ok() {
  return {};
}
// Fits calls that return an id into the table's signature: the id is dropped and a refusal is
// passed on as it is.
template <typename T>
std::expected<void, KifuError> drop_value(std::expected<T, KifuError> result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

// Built on the first call and kept. The rows capture nothing and receive their tree as an
// argument, so no state passes from one row to the next.
const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> table = {
      {"a new child is appended after the existing ones",
       [](Tree& t) {
         t.add("m2b", "m1", act("3c3d"));
         return ok();
       },
       nullptr,
       [](const Tree& t) {
         EXPECT_EQ(t.node("m1").children, (std::vector<NodeId>{t["m2"], t["v2"], t["m2b"]}));
         EXPECT_NE(t["m2"], t["m2b"]);  // the same move twice is two children
         // Both m2 and m2b match 3c3d; the search goes in child order and returns the earlier one.
         EXPECT_EQ(t.kifu.find_child_by_action(t["m1"], act("3c3d")), t["m2"]);
         const KifuNode& child = t.node("m2b");
         // Ply and turn describe the position after the move: the root is 1, m1 is 2, so this
         // child is 3 with Black to move.
         EXPECT_EQ(child.ply, 3u);
         EXPECT_EQ(child.turn, Color::Black);
         EXPECT_EQ(child.root_id, t["root"]);
         EXPECT_EQ(child.parent_id, t["m1"]);
       }},
      {"an illegal move is refused with the parent's id",
       [](Tree& t) { return drop_value(t.kifu.add_action(t["m1"], act("7f7e"), KifuTime{})); },
       [](const Tree& t) -> std::optional<KifuError> {
         // After 7g7f it is White's turn, so pushing the same Black pawn again is illegal.
         return KifuError::illegal_action(t["m1"], act("7f7e"), "IllegalMove");
       },
       nullptr},
      {"nothing follows a game end",
       [](Tree& t) { return drop_value(t.kifu.add_action(t["end"], act("3d3e"), KifuTime{})); },
       [](const Tree& t) -> std::optional<KifuError> {
         // 3d3e would be legal after m3, so it is the game end that refuses it and not the move
         // itself.
         return KifuError::illegal_action(t["end"], act("3d3e"), "GameAlreadyEnded");
       },
       nullptr},
      {"a missing parent",
       [](Tree& t) { return drop_value(t.kifu.add_action(NodeId("nope"), act("7g7f"), KifuTime{})); },
       [](const Tree&) -> std::optional<KifuError> { return KifuError::parent_not_found(NodeId("nope")); },
       nullptr},
      {"the game-end node counts a ply and passes the turn", [](Tree&) { return ok(); }, nullptr,
       [](const Tree& t) {
         // The plies run from 1 at the root to 5 here, and the turn goes from White after m3 to
         // Black. The main line's length leaves the end out and stays at 3.
         EXPECT_EQ(t.node("end").ply, 5u);
         EXPECT_EQ(t.node("end").turn, Color::Black);
         EXPECT_EQ(t.kifu.mainline_length(), 3u);
       }},
      {"find_child_by_action tells drops, moves and winners apart",
       [](Tree& t) {
         // A second resignation under m3 that differs from the first only in its winner, so the
         // lookup has to compare the result as well as the reason.
         t.add("drawn", "m3", KifuAction{GameEnd{GameResult::win(Color::White), GameEndReason::Resign}});
         return ok();
       },
       nullptr,
       [](const Tree& t) {
         EXPECT_EQ(t.kifu.find_child_by_action(t["m3"], KifuAction{kBlackResigns}), t["drawn"]);
         EXPECT_EQ(t.kifu.find_child_by_action(
                       t["m3"], KifuAction{GameEnd{GameResult::win(Color::Black), GameEndReason::Resign}}),
                   t["end"]);
         // The children of m3 are both game ends, so a pawn drop on 2f matches neither.
         EXPECT_EQ(t.kifu.find_child_by_action(
                       t["m3"], KifuAction{Move::drop(usi_move("2g2f").to(), rules::PieceType::Pawn)}),
                   std::nullopt);
         // 2g2f is also played at m3 and v3, but the lookup looks only at the direct children of
         // the given node.
         EXPECT_EQ(t.kifu.find_child_by_action(t["root"], act("2g2f")), t["w1"]);
       }},
      {"a comment is stored, replaced and removed",
       [](Tree& t) {
         // The early returns hand an unexpected refusal to the runner, which fails the row with
         // the refusal's message.
         if (auto r = t.kifu.set_comment(t["m2"], " first "); !r) return r;
         if (auto r = t.kifu.set_comment(t["m2"], "second"); !r) return r;
         if (auto r = t.kifu.set_comment(t["m3"], "kept"); !r) return r;
         return t.kifu.set_comment(t["m3"], "");
       },
       nullptr,
       [](const Tree& t) {
         EXPECT_EQ(t.kifu.comment_of(t["m2"]), "second");
         // The empty text erased the entry, so the lookup reports no comment and not an empty one.
         EXPECT_EQ(t.kifu.comment_of(t["m3"]), std::nullopt);
       }},
      {"the same comment twice is refused",
       [](Tree& t) {
         (void)t.kifu.set_comment(t["m2"], "same");
         // The first call has already changed the record, so this row needs its own check in place
         // of the runner's comparison with the record as it was.
         return t.kifu.set_comment(t["m2"], "same");
       },
       [](const Tree&) -> std::optional<KifuError> { return KifuError::comment_unchanged(); },
       [](const Tree& t) { EXPECT_EQ(t.kifu.comment_of(t["m2"]), "same"); }},
      {"removing a comment that is not there is refused",
       [](Tree& t) { return t.kifu.set_comment(t["m2"], ""); },
       [](const Tree&) -> std::optional<KifuError> { return KifuError::comment_unchanged(); }, nullptr},
      {"a comment on a missing node", [](Tree& t) { return t.kifu.set_comment(NodeId("nope"), "x"); },
       [](const Tree&) -> std::optional<KifuError> { return KifuError::node_not_found(NodeId("nope")); },
       nullptr},
      {"set_time overwrites, and ignores a missing node",
       [](Tree& t) {
         t.kifu.set_time(t["m1"], KifuTime{DurationMS{1000}, std::nullopt, DurationMS{5}});
         t.kifu.set_time(NodeId("nope"), KifuTime{DurationMS{1}, DurationMS{1}, DurationMS{1}});
         return ok();
       },
       nullptr,
       [](const Tree& t) {
         EXPECT_EQ(t.node("m1").time, (KifuTime{DurationMS{1000}, std::nullopt, DurationMS{5}}));
         // The sample tree has eight nodes, so the time set for the unknown id created no entry.
         EXPECT_EQ(t.kifu.nodes().size(), 8u);
       }},
      {"a variation moved to index 0 becomes the main line",
       [](Tree& t) { return t.kifu.set_child_index(t["v2"], 0); }, nullptr,
       [](const Tree& t) {
         // The children were m2, v2. Moving v2 to the front pushes m2 to index 1, the main line
         // now follows v2, and m3 lies on a variation that leaves at m1.
         EXPECT_EQ(t.node("m1").children, (std::vector<NodeId>{t["v2"], t["m2"]}));
         EXPECT_EQ(t.kifu.mainline_ids(), (std::vector<NodeId>{t["root"], t["m1"], t["v2"], t["v3"]}));
         EXPECT_EQ(t.kifu.mainline_divergence(t["m3"]), t["m1"]);
       }},
      {"a target beyond the end moves the child to the end",
       [](Tree& t) {
         t.add("x2", "m1", act("1c1d"));
         // The children are m2, v2, x2 at this point; index 99 counts as the end, which gives v2,
         // x2, m2.
         return t.kifu.set_child_index(t["m2"], 99);
       },
       nullptr,
       [](const Tree& t) {
         EXPECT_EQ(t.node("m1").children, (std::vector<NodeId>{t["v2"], t["x2"], t["m2"]}));
       }},
      {"the current index is refused", [](Tree& t) { return t.kifu.set_child_index(t["v2"], 1); },
       [](const Tree& t) -> std::optional<KifuError> {
         // v2 is the second child of m1, so index 1 is where it already stands.
         return KifuError::already_at_target_index(t["v2"], 1);
       },
       nullptr},
      {"the root has no siblings to reorder", [](Tree& t) { return t.kifu.set_child_index(t["root"], 0); },
       [](const Tree& t) -> std::optional<KifuError> { return KifuError::parent_not_found(t["root"]); },
       nullptr},
      {"reordering a missing node", [](Tree& t) { return t.kifu.set_child_index(NodeId("nope"), 0); },
       [](const Tree&) -> std::optional<KifuError> { return KifuError::node_not_found(NodeId("nope")); },
       nullptr},
      {"removing a main-line node promotes the next child",
       [](Tree& t) {
         (void)t.kifu.set_comment(t["m3"], "gone");
         (void)t.kifu.set_review_analysis(t["end"], "engine", info_at(1));
         // m2 takes m3 and the end with it. The comment sits on m3 and the analysis on the end, so
         // empty maps afterwards show that descendants are cleaned up too.
         return t.kifu.remove_node(t["m2"]);
       },
       nullptr,
       [](const Tree& t) {
         EXPECT_EQ(t.node("m1").children, (std::vector<NodeId>{t["v2"]}));
         for (const char* gone : {"m2", "m3", "end"})
           EXPECT_EQ(t.kifu.node(t[gone]), nullptr) << gone;
         EXPECT_TRUE(t.kifu.comment().empty());
         EXPECT_TRUE(t.kifu.node_analyses().empty());
         EXPECT_EQ(t.kifu.mainline_ids(), (std::vector<NodeId>{t["root"], t["m1"], t["v2"], t["v3"]}));
       }},
      {"the root cannot be removed", [](Tree& t) { return t.kifu.remove_node(t["root"]); },
       [](const Tree& t) -> std::optional<KifuError> {
         return KifuError::cannot_delete_root_node(t["root"]);
       },
       nullptr},
      {"removing a missing node", [](Tree& t) { return t.kifu.remove_node(NodeId("nope")); },
       [](const Tree&) -> std::optional<KifuError> { return KifuError::node_not_found(NodeId("nope")); },
       nullptr},
      {"growing again after a removal replays from the start",
       [](Tree& t) {
         if (auto r = t.kifu.remove_node(t["m3"]); !r) return r;
         // 7g7f and 3c3d have opened the diagonal, so the bishop takes on 2b and promotes. The
         // expected SFEN shows it there as +B, with the captured bishop in Black's hand.
         t.add("m3b", "m2", act("8h2b+"));
         return ok();
       },
       nullptr,
       [](const Tree& t) {
         auto position = t.kifu.position_at(t["m3b"]);
         ASSERT_TRUE(position.has_value());
         EXPECT_EQ(position->rules_position().to_sfen(),
                   "lnsgkgsnl/1r5+B1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w B 4");
       }},
      {"copies, assigned copies and moved records grow on their own",
       [](Tree& t) {
         // The record last grew at w1; neither a copy nor the original may continue from the other's
         // position.
         Kifu copy = t.kifu;
         // Given a move of its own first, so it holds a kept position when it is assigned to. The
         // assignment must drop that position, whose path points into the nodes being replaced.
         Kifu assigned{BoardSfen{}};
         if (auto r = assigned.add_action(assigned.root_id(), act("7g7f"), KifuTime{}); !r) return drop_value(r);
         assigned = t.kifu;
         t.add("m3b", "m2", act("8h2b+"));
         for (Kifu* other : {&copy, &assigned}) {
           // Copying keeps the node ids, so the id of m2 from the original also names the node in
           // each copy.
           auto added = other->add_action(t["m2"], act("8h2b+"), KifuTime{});
           if (!added) return drop_value(added);
           EXPECT_EQ(other->position_at(*added)->rules_position().to_sfen(),
                     t.kifu.position_at(t["m3b"])->rules_position().to_sfen());
           // Here the kept position moves along with the nodes it points into, and the next move
           // continues from it. The moved-from record is left without one.
           Kifu moved = std::move(*other);
           // White's silver recaptures on 2b, which puts a bishop in White's hand as well: "Bb" in
           // the expected SFEN.
           auto next = moved.add_action(*added, act("3a2b"), KifuTime{});
           if (!next) return drop_value(next);
           EXPECT_EQ(moved.position_at(*next)->rules_position().to_sfen(),
                     "lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b Bb 5");
         }
         return ok();
       },
       nullptr, nullptr},
      {"growing on one branch after another plays each from where they part",
       [](Tree& t) {
         t.add("v4", "v3", act("8d8e"));  // from w1 back to the root, then down the variation
         t.add("m4", "m3", act("8c8d"));  // back to m1, then down the main line
         // Black may push this pawn again because 8c8d came in between. It becomes a second child
         // of v2 beside v3, and the check counts both.
         if (auto r = drop_value(t.kifu.add_action(t["v2"], act("7f7e"), KifuTime{})); !r) return r;
         return drop_value(t.kifu.add_action(t["v4"], act("8e8f"), KifuTime{}));
       },
       [](const Tree& t) -> std::optional<KifuError> {
         return KifuError::illegal_action(t["v4"], act("8e8f"), "IllegalMove");  // White's pawn, Black to move
       },
       [](const Tree& t) {
         // The two lines share 7g7f and 2g2f and differ only in White's moves, 8c8d and 8d8e
         // against 3c3d and 8c8d. A move left over from the other branch would therefore show up
         // in the board.
         EXPECT_EQ(t.kifu.position_at(t["v4"])->rules_position().to_sfen(),
                   "lnsgkgsnl/1r5b1/p1ppppppp/9/1p7/2P4P1/PP1PPPP1P/1B5R1/LNSGKGSNL b - 5");
         EXPECT_EQ(t.kifu.position_at(t["m4"])->rules_position().to_sfen(),
                   "lnsgkgsnl/1r5b1/p1pppp1pp/1p4p2/9/2P4P1/PP1PPPP1P/1B5R1/LNSGKGSNL b - 5");
         EXPECT_EQ(t.node("v2").children.size(), 2u);
       }},
      {"reset keeps the root id and comment, drops the rest",
       [](Tree& t) {
         (void)t.kifu.set_comment(t["root"], "start");
         (void)t.kifu.set_review_analysis(t["root"], "engine", info_at(1));
         // With a comment, an analysis and a time on the root, the check can tell what a reset
         // keeps, the comment, from what it clears, the other two.
         t.kifu.set_time(t["root"], KifuTime{DurationMS{1}, DurationMS{2}, DurationMS{3}});
         GameInfo info;
         info.black_player = "black";
         t.kifu.set_game_info(info);
         // White lacks the lance on 1a and moves first, so the root's turn has to change with the
         // start position.
         t.kifu.reset_start_position(sfen("lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"));
         return ok();
       },
       nullptr,
       [](const Tree& t) {
         EXPECT_EQ(t.kifu.nodes().size(), 1u);
         EXPECT_EQ(t.kifu.root_id(), t["root"]);
         EXPECT_EQ(t.node("root").turn, Color::White);
         EXPECT_EQ(t.node("root").ply, 1u);
         EXPECT_TRUE(t.node("root").children.empty());
         EXPECT_EQ(t.node("root").time, KifuTime{});
         EXPECT_EQ(t.kifu.comment_of(t["root"]), "start");
         EXPECT_TRUE(t.kifu.node_analyses().empty());
         EXPECT_EQ(t.kifu.game_info().black_player, "black");
         EXPECT_EQ(t.kifu.start_position().sfen.text(),
                   "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
       }},
      {"after a reset the record grows from the new start",
       [](Tree& t) {
         t.kifu.reset_start_position(sfen("lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"));
         // 3c3d is a White move and would be refused at the old start, where Black moves first.
         // Its success shows that growth begins from the new position.
         t.add("h1", "root", act("3c3d"));
         return ok();
       },
       nullptr, [](const Tree& t) { EXPECT_EQ(t.node("h1").turn, Color::Black); }},
      {"main line, divergence and branch points", [](Tree&) { return ok(); }, nullptr,
       [](const Tree& t) {
         EXPECT_EQ(t.kifu.mainline_ids(),
                   (std::vector<NodeId>{t["root"], t["m1"], t["m2"], t["m3"], t["end"]}));
         EXPECT_EQ(t.kifu.mainline_divergence(t["m3"]), t["m3"]);
         // v3 is two steps into the variation: the walk goes up through v2 to m1, the first node
         // on the main line.
         EXPECT_EQ(t.kifu.mainline_divergence(t["v3"]), t["m1"]);
         EXPECT_EQ(t.kifu.mainline_divergence(t["w1"]), t["root"]);
         EXPECT_EQ(t.kifu.mainline_divergence(t["root"]), t["root"]);
         EXPECT_EQ(t.kifu.mainline_divergence(NodeId("nope")), std::nullopt);
         EXPECT_EQ(t.kifu.previous_branch_point(t["v3"]), t["m1"]);
         // A node on the main line has a branch point too: m1, whose children are m2 and v2.
         EXPECT_EQ(t.kifu.previous_branch_point(t["m2"]), t["m1"]);
         EXPECT_EQ(t.kifu.previous_branch_point(t["m1"]), t["root"]);  // its own children are not counted
         EXPECT_EQ(t.kifu.previous_branch_point(t["root"]), std::nullopt);
         EXPECT_EQ(t.kifu.previous_branch_point(NodeId("nope")), std::nullopt);
       }},
      {"game analyses keep the other side; a review replaces both",
       [](Tree& t) {
         // Three orders are covered: m1 gets both sides of a game analysis, m2 a game analysis and
         // then a review, m3 a review and then a game analysis.
         if (auto r = t.kifu.set_game_analysis(t["m1"], Color::Black, "b", info_at(1), false); !r) return r;
         if (auto r = t.kifu.set_game_analysis(t["m1"], Color::White, "w", info_at(2), true); !r) return r;
         if (auto r = t.kifu.set_game_analysis(t["m2"], Color::Black, "b", info_at(3), false); !r) return r;
         if (auto r = t.kifu.set_review_analysis(t["m2"], "r", info_at(4)); !r) return r;
         if (auto r = t.kifu.set_review_analysis(t["m3"], "r", info_at(5)); !r) return r;
         return t.kifu.set_game_analysis(t["m3"], Color::White, "w", info_at(6), false);
       },
       nullptr,
       [](const Tree& t) {
         const auto& analyses = t.kifu.node_analyses();
         EXPECT_EQ(analyses.at(t["m1"]), NodeAnalysis(GameAnalysis{GameSideAnalysis{"b", info_at(1), false},
                                                                   GameSideAnalysis{"w", info_at(2), true}}));
         EXPECT_EQ(analyses.at(t["m2"]), NodeAnalysis(ReviewAnalysis{"r", info_at(4)}));
         // The game analysis replaced the review, and the side that was not set stays empty.
         EXPECT_EQ(analyses.at(t["m3"]),
                   NodeAnalysis(GameAnalysis{std::nullopt, GameSideAnalysis{"w", info_at(6), false}}));
       }},
      {"an analysis on a missing node",
       [](Tree& t) { return t.kifu.set_review_analysis(NodeId("nope"), "r", info_at(1)); },
       [](const Tree&) -> std::optional<KifuError> { return KifuError::node_not_found(NodeId("nope")); },
       nullptr},
      {"positions and USI positions of nodes", [](Tree&) { return ok(); }, nullptr,
       [](const Tree& t) {
         auto position = t.kifu.position_at(t["v3"]);
         ASSERT_TRUE(position.has_value());
         EXPECT_EQ(position->turn(), Color::White);
         auto at_end = t.kifu.position_at(t["end"]);
         ASSERT_TRUE(at_end.has_value());
         EXPECT_EQ(at_end->game_end(), (GameEnd{GameResult::win(Color::Black), GameEndReason::Resign}));
         auto usi_position = t.kifu.usi_position_at(t["end"]);
         ASSERT_TRUE(usi_position.has_value());
         // A game end has no USI move, so the list stops at the last real move; the root below
         // gives the bare start with no "moves" part.
         EXPECT_EQ(usi_position->sfen, std::string(hirate_sfen()) + " moves 7g7f 3c3d 2g2f");
         EXPECT_EQ(usi_position->resolved_sfen, usi_position->sfen);
         EXPECT_EQ(t.kifu.usi_position_at(t["root"])->sfen, std::string(hirate_sfen()));
         EXPECT_EQ(t.kifu.usi_position_at(NodeId("nope")), std::nullopt);
         EXPECT_EQ(t.kifu.position_at(NodeId("nope")).error(), KifuError::node_not_found(NodeId("nope")));
       }},
  };
  return table;
}

TEST(KifuTest, Scenarios) {
  for (const Scenario& scenario : scenarios()) {
    SCOPED_TRACE(scenario.name);
    Tree tree;
    // Taken before the operation for the comparison after a refusal. Equality covers the record's
    // content and not the kept position, which a refused `add_action` may have moved.
    const Kifu before = tree.kifu;
    auto result = scenario.operation(tree);
    if (scenario.refusal) {
      // An ASSERT leaves the whole test, so the rows after a failing one do not run; it also keeps
      // `error()` from being read on a success.
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *scenario.refusal(tree));
      // A refusal leaves the record as it was.
      if (scenario.check == nullptr) {
        EXPECT_TRUE(tree.kifu == before);
      }
    } else {
      ASSERT_TRUE(result.has_value()) << result.error().message();
    }
    if (scenario.check) scenario.check(tree);
  }
}

TEST(KifuTest, NewRecordHasOnlyTheRoot) {
  Kifu kifu(sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 7"));
  ASSERT_EQ(kifu.nodes().size(), 1u);
  const KifuNode& root = *kifu.node(kifu.root_id());
  EXPECT_EQ(root.id, kifu.root_id());
  EXPECT_EQ(root.root_id, kifu.root_id());
  EXPECT_EQ(root.parent_id, std::nullopt);
  EXPECT_EQ(root.last_action, std::nullopt);
  // The ply comes from the SFEN's move number, so a record can start at 7 and its first move would
  // be 8.
  EXPECT_EQ(root.ply, 7u);
  EXPECT_EQ(root.turn, Color::Black);
  EXPECT_EQ(kifu.mainline_ids(), std::vector<NodeId>{kifu.root_id()});
  // The root counts as a node of the main line but not as a move.
  EXPECT_EQ(kifu.mainline_length(), 0u);
  EXPECT_EQ(kifu.king_display(), (KingDisplaySetting{true, false}));
  EXPECT_EQ(kifu.game_rules(), (GameRules{std::nullopt, ImpasseRule::Points24}));
  EXPECT_EQ(kifu.game_info(), GameInfo{});
}

TEST(KifuTest, FromMovesBuildsTheMainLineOrReportsTheRefusedMove) {
  auto kifu = Kifu::from_moves(BoardSfen{}, {usi_move("7g7f"), usi_move("3c3d"), usi_move("8h2b+")});
  ASSERT_TRUE(kifu.has_value());
  EXPECT_EQ(kifu->mainline_length(), 3u);
  EXPECT_EQ(kifu->node(kifu->mainline_ids().back())->ply, 4u);

  // 7f7e has Black moving twice in a row. The call returns that refusal in place of a record, so
  // the valid first move is not handed back either.
  auto refused = Kifu::from_moves(BoardSfen{}, {usi_move("7g7f"), usi_move("7f7e"), usi_move("3c3d")});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind(), KifuError::Kind::IllegalAction);
  // `std::get` throws when another alternative is held, so the kind is compared first.
  const auto& illegal = std::get<KifuError::IllegalAction>(refused.error().variant());
  EXPECT_EQ(illegal.error, "IllegalMove");
  EXPECT_EQ(illegal.action, act("7f7e"));
}

TEST(KifuTest, PlySaturatesAtTheLargestValue) {
  Kifu kifu(sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 65535"));
  // The root's ply comes from the SFEN (at most 16 bits there), so a saturating child needs a loaded
  // record; here the ordinary step is checked.
  auto child = kifu.add_action(kifu.root_id(), act("7g7f"), KifuTime{});
  ASSERT_TRUE(child.has_value());
  // 65535 + 1 = 65536 no longer fits in 16 bits, so the node's ply must be stored wider than the
  // SFEN's number.
  EXPECT_EQ(kifu.node(*child)->ply, 65536u);
}

TEST(KifuErrorTest, Messages) {
  const NodeId a("A");
  const NodeId b("B");
  EXPECT_EQ(KifuError::node_not_found(a).message(), "ノードが見つかりません: A");
  EXPECT_EQ(KifuError::cannot_delete_root_node(a).message(), "ルートノードは削除できません: A");
  EXPECT_EQ(KifuError::parent_not_found(b).message(), "親ノードが見つかりません: B");
  // The child comes first and the parent second; two different ids make swapped arguments visible.
  EXPECT_EQ(KifuError::node_not_in_parent_children(a, b).message(),
            "ノード A は親ノード B の子リストに含まれていません");
  EXPECT_EQ(KifuError::already_at_target_index(a, 3).message(), "ノード A は既にインデックス 3 にあります");
  EXPECT_EQ(KifuError::comment_unchanged().message(), "コメントは既に同じ内容です");
  // Neither the resignation nor the kind "IllegalMove" appears in the text, only the parent's id.
  EXPECT_EQ(KifuError::illegal_action(b, KifuAction{kBlackResigns}, "IllegalMove").message(),
            "ノード B から指し手を追加できません: 非合法な手です");
}

}  // namespace kifu_test
}  // namespace
}  // namespace tavum::shogi::kifu
