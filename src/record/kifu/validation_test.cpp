/*
 * Loads records through Kifu::from_json and checks what is refused, what is corrected and what
 * survives a round trip. Most tests describe a tree as a list of N, which node_json and
 * record_json turn into the stored JSON, so that broken links, plies and turns can be written down
 * that the Kifu methods would not produce. The later tests go the other way: they build a Kifu
 * through its methods, serialize it, load the text and compare the two. Log output is captured
 * where corrections are expected.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/record/core/rules.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/kifu.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shogi::kifu {
namespace {
namespace validation_test {

using ::testing::AnyOfArray;
using ::testing::HasSubstr;

// Black is to move and the move number is 1, so a root loaded from this position gets ply 1 and
// turn Black whatever the file says.
constexpr const char* kValidationHirate = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// Moves as stored: 7g7f, 3c3d, 2g2f and 7f7e (which is not White's to play).
constexpr const char* k7g7f =
    R"({"Move":{"Normal":{"from":{"inner":60},"to":{"inner":59},"promote":false}}})";
// A square's inner number is (file - 1) * 9 + (rank - 1): 3c is 2 * 9 + 2 = 20, and 3d is 21.
constexpr const char* k3c3d =
    R"({"Move":{"Normal":{"from":{"inner":20},"to":{"inner":21},"promote":false}}})";
// Moves the pawn that 7g7f has just advanced, so after that move it is a Black piece played on
// White's turn.
constexpr const char* k7f7e =
    R"({"Move":{"Normal":{"from":{"inner":59},"to":{"inner":58},"promote":false}}})";
// On a root this breaks the rule that roots carry no action; on a lower node it ends the game, so
// that a child's move is refused.
constexpr const char* kResign = R"({"GameEnd":{"result":{"Win":"Black"},"reason":"Resign"}})";

// One stored node. The pointers are borrowed, so strings built at run time must outlive the N and
// the call that formats it.
struct N {
  const char* id;
  const char* parent;  // nullptr: null
  std::vector<const char*> children;
  const char* action;  // nullptr: null
  unsigned ply;
  const char* turn;
  // Comes last with a default, so that rows whose tree starts at A can leave it out.
  const char* root = "A";
};

// Writes one entry of the nodes map. The id is used both as key and as the node's own id, so the
// two always agree here; nothing is escaped.
std::string node_json(const N& n) {
  std::string children;
  for (const char* c : n.children) {
    if (!children.empty()) children += ',';
    children += fmt::format("\"{}\"", c);
  }
  return fmt::format(
      R"("{}":{{"id":"{}","parent_id":{},"root_id":"{}","children":[{}],"last_action":{},"ply":{},"turn":"{}",)"
      R"("time":{{"black_remaining":null,"white_remaining":null,"consumed":null}}}})",
      n.id, n.id, n.parent ? fmt::format("\"{}\"", n.parent) : "null", n.root, children,
      n.action ? n.action : "null", n.ply, n.turn);
}

// Joins the nodes into a whole record. The comment and analyses arguments are raw JSON objects,
// while sfen and start are plain text that is put between quotes.
std::string record_json(const std::vector<N>& nodes, std::string comment = "{}", std::string analyses = "{}",
                        std::string sfen = kValidationHirate, std::string start = "A") {
  std::string body;
  for (const N& n : nodes) {
    if (!body.empty()) body += ',';
    body += node_json(n);
  }
  return fmt::format(
      R"({{"start_position":{{"node_id":"{}","sfen":"{}"}},"nodes":{{{}}},)"
      R"("king_display":{{"black_is_gyoku":true,"white_is_gyoku":false}},)"
      R"("game_rules":{{"time_control":null,"impasse_rule":"Points24"}},)"
      R"("game_info":{{"black_player":null,"white_player":null,"handicap":null,"others":{{}}}},)"
      R"("comment":{},"node_analyses":{}}})",
      start, sfen, body, comment, analyses);
}

// A root, 7g7f, 3c3d.
std::vector<N> line() {
  // Plies 1, 2, 3 and alternating turns already match the start position, so this line loads
  // without corrections and a test can spoil exactly one thing.
  return {{"A", nullptr, {"B"}, nullptr, 1, "Black"},
          {"B", "A", {"C"}, k7g7f, 2, "White"},
          {"C", "B", {}, k3c3d, 3, "Black"}};
}

// Must be readable as an analysis, otherwise the row using it would fail in the reader and not
// reach the check for analyses without a node.
constexpr const char* kAnalysis =
    R"({"Review":{"profile_name":"e","search_info":{"depth":null,"seldepth":null,"currmove":null,"nodes":null,)"
    R"("nps":null,"score":null,"time":null,"hashfull":null,"pv":[],"timestamp":0,"terminal":null}}})";

struct Corrupt {
  const char* name;
  std::string json;
  std::vector<std::string> messages;  // the exact message; several when map order decides which is met first
};

TEST(KifuLoadTest, CorruptRecordsAreRefusedWithTheirMessage) {
  // Loading stops at the first problem, in this order: start SFEN, root, links, comments,
  // analyses, reachability, replay. Each row therefore has to pass the checks before the one it
  // aims at. For example, C and D, each other's parent, have matching links and fail only because
  // no path from A leads to them. Where B names parent Z but A lists B, the walk over the
  // unordered map may meet A or B first, so either message is right.
  const std::vector<Corrupt> table = {
      {"the start node is not a node",
       record_json(line(), "{}", "{}", kValidationHirate, "X"),
       {"開始局面のノードID X が存在しません"}},
      {"the root has a parent",
       record_json({{"A", "B", {"B"}, nullptr, 1, "Black"}, {"B", "A", {"A"}, k7g7f, 2, "White"}}),
       {"ルートノード A が親ノードを持っています（ルートノードの親はNoneである必要があります）"}},
      {"a child whose parent does not list it",
       record_json({{"A", nullptr, {}, nullptr, 1, "Black"}, {"B", "A", {}, k7g7f, 2, "White"}}),
       {"ノード B の親は A ですが、親ノード A の子リストに B が含まれていません"}},
      {"a listed child that names no parent",
       record_json({{"A", nullptr, {"B"}, nullptr, 1, "Black"}, {"B", nullptr, {}, k7g7f, 2, "White"}}),
       {"ノード A の子リストに B がありますが、B は A を親に持つノードではありません"}},
      {"a listed child that names another parent",
       record_json({{"A", nullptr, {"B"}, nullptr, 1, "Black"}, {"B", "Z", {}, k7g7f, 2, "White"}}),
       {"ノード A の子リストに B がありますが、B は A を親に持つノードではありません",
        "ノード B の親は Z ですが、親ノード Z の子リストに B が含まれていません"}},
      {"a listed child that is not a node",
       record_json({{"A", nullptr, {"Q"}, nullptr, 1, "Black"}}),
       {"ノード A の子リストに Q がありますが、Q は A を親に持つノードではありません"}},
      {"a child that lists the root, its parent, as its child",
       record_json({{"A", nullptr, {"B"}, nullptr, 1, "Black"}, {"B", "A", {"A"}, k7g7f, 2, "White"}}),
       {"ノード B の子リストに A がありますが、A は B を親に持つノードではありません"}},
      {"a child that lists its parent as its child further down",
       record_json({{"A", nullptr, {"B"}, nullptr, 1, "Black"},
                    {"B", "A", {"C"}, k7g7f, 2, "White"},
                    {"C", "B", {"B"}, k3c3d, 3, "Black"}}),
       {"ノード C の子リストに B がありますが、B は C を親に持つノードではありません"}},
      {"a root with a move",
       record_json({{"A", nullptr, {"B"}, k7g7f, 1, "Black"}, {"B", "A", {}, k3c3d, 2, "White"}}),
       {"ルートノード A が指し手を持っています（ルートノードの指し手はNoneである必要があります）"}},
      {"a root with a game end",
       record_json({{"A", nullptr, {}, kResign, 1, "Black"}}),
       {"ルートノード A が指し手を持っています（ルートノードの指し手はNoneである必要があります）"}},
      {"a comment on no node",
       record_json(line(), R"({"X":"hello"})"),
       {"存在しないノード X へのコメントが存在します"}},
      {"an analysis on no node",
       record_json(line(), "{}", std::string(R"({"X":)") + kAnalysis + "}"),
       {"存在しないノード X への思考結果が存在します"}},
      {"two nodes that are each other's parent, apart from the tree",
       record_json({{"A", nullptr, {}, nullptr, 1, "Black"},
                    {"C", "D", {"D"}, k7g7f, 2, "White"},
                    {"D", "C", {"C"}, k3c3d, 3, "Black"}}),
       {"ノード C はルートから到達不可能です", "ノード D はルートから到達不可能です"}},
      {"an illegal move two levels down",
       record_json({{"A", nullptr, {"B"}, nullptr, 1, "Black"},
                    {"B", "A", {"C"}, k7g7f, 2, "White"},
                    {"C", "B", {}, k7f7e, 3, "Black"}}),
       {"ノード C の指し手が非合法です"}},
      {"a move after the game end",
       record_json({{"A", nullptr, {"B"}, nullptr, 1, "Black"},
                    {"B", "A", {"C"}, kResign, 2, "White"},
                    {"C", "B", {}, k3c3d, 3, "Black"}}),
       {"ノード C の指し手が非合法です"}},
      {"a start position with move number 0",
       record_json(line(), "{}", "{}", "9/9/9/9/9/9/9/9/9 b - 0"),
       {"開始局面のSFENが不正です: 9/9/9/9/9/9/9/9/9 b - 0"}},
      {"a start position with a move list",
       record_json(line(), "{}", "{}", std::string(kValidationHirate) + " moves 7g7f"),
       {std::string("開始局面のSFENが不正です: ") + kValidationHirate + " moves 7g7f"}},
      {"a start position that is no SFEN",
       record_json(line(), "{}", "{}", "hello"),
       {"開始局面のSFENが不正です: hello"}},
      {"a node below the root without an action",
       record_json({{"A", nullptr, {"B"}, nullptr, 1, "Black"},
                    {"B", "A", {"C"}, nullptr, 2, "White"},
                    {"C", "B", {}, k7g7f, 3, "Black"}}),
       {"ノード B に指し手がありません（ルート以外のノードには指し手が必要です）"}},
      {"a child listed twice",
       record_json({{"A", nullptr, {"B", "B"}, nullptr, 1, "Black"}, {"B", "A", {}, k7g7f, 2, "White"}}),
       {"ノード A の子リストに B が重複しています"}},
  };
  for (const Corrupt& c : table) {
    SCOPED_TRACE(c.name);
    auto loaded = Kifu::from_json(c.json);
    // An assertion, because error() may not be read when a value is present. It leaves the whole
    // test, so later rows are not run; the trace names the row.
    ASSERT_FALSE(loaded.has_value()) << c.json;
    EXPECT_THAT(loaded.error(), AnyOfArray(c.messages));
  }
}

TEST(KifuLoadTest, ReadingErrorsComeFromTheReader) {
  // Only a fragment of the message is compared, as the rest of the reader's wording is not fixed
  // here.
  struct Row {
    const char* name;
    std::string json;
    const char* fragment;
  };
  // The cut includes the trailing comma, which leaves valid JSON that lacks just this one field.
  std::string no_comment = record_json(line());
  no_comment.replace(no_comment.find(R"("comment":{},)"), std::string(R"("comment":{},)").size(), "");
  // Only C has ply 3, so the seven characters are found once. The new value is 2^32, one more than
  // a 32-bit ply can hold.
  std::string big_ply = record_json(line());
  big_ply.replace(big_ply.find(R"("ply":3)"), 7, R"("ply":4294967296)");
  // Here the cut takes the leading comma, because time is a node's last field. The first match
  // belongs to the first node written, A.
  std::string no_time = record_json(line());
  no_time.replace(
      no_time.find(R"(,"time":{"black_remaining":null,"white_remaining":null,"consumed":null})"),
      std::string(R"(,"time":{"black_remaining":null,"white_remaining":null,"consumed":null})").size(), "");
  const std::vector<Row> rows = {
      {"no comment map", no_comment, "missing field `comment`"},
      {"a ply beyond 32 bits", big_ply, "invalid value"},
      {"a node without time", no_time, "missing field `time`"},
      {"not an object", "5", "invalid type"},
      {"not JSON", "{", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto loaded = Kifu::from_json(row.json);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_THAT(loaded.error(), HasSubstr(row.fragment));
  }
}

// Wrong derived fields do not refuse a record. Five are corrected here: A's ply and turn, B's ply,
// and C's root_id and turn. That is below the limit of ten, so each gets its own warning.
TEST(KifuLoadTest, StoredRootIdPlyAndTurnAreRecomputedWithAWarning) {
  // Has to exist before the load, since the warnings are written during it.
  log::ScopedLogCapture capture;
  // C claims to be White's move with a wrong ply and another root; B claims ply 9.
  auto loaded = Kifu::from_json(record_json({{"A", nullptr, {"B"}, nullptr, 4, "White"},
                                             {"B", "A", {"C"}, k7g7f, 9, "White"},
                                             {"C", "B", {}, k3c3d, 3, "White", "B"}}));
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  const KifuNode& root = *loaded->node(NodeId("A"));
  // Taken from the start position; the stored 4 and White are dropped. The children follow from
  // it, each with one ply more and the other side to move.
  EXPECT_EQ(root.ply, 1u);
  EXPECT_EQ(root.turn, rules::Color::Black);
  EXPECT_EQ(loaded->node(NodeId("B"))->ply, 2u);
  EXPECT_EQ(loaded->node(NodeId("C"))->turn, rules::Color::Black);
  EXPECT_EQ(loaded->node(NodeId("C"))->root_id, NodeId("A"));
  EXPECT_TRUE(capture.contains(log::Level::Warn, "ply"));
  EXPECT_TRUE(capture.contains(log::Level::Warn, "turn"));
  EXPECT_TRUE(capture.contains(log::Level::Warn, "root_id"));

  // The record grows and is walked from its true positions.
  auto added = loaded->add_action(NodeId("C"), KifuAction{*rules::Move::from_usi("2g2f")}, KifuTime{});
  // C is at ply 3 with Black to move, so Black's 2g2f is legal and gives a node at ply 4 with
  // White to move. With the stored turn, White, the new node would have come out wrong.
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(loaded->node(*added)->turn, rules::Color::White);
  EXPECT_EQ(loaded->node(*added)->ply, 4u);
}

// Every node below the root has a wrong ply, which gives 40 corrections. The moves are 2h3h, 8b7b,
// 3h2h and 7b8b, so the board returns to the start every four plies and the line can go on as long
// as needed. The replay has to accept these repetitions.
TEST(KifuLoadTest, CorrectionsOfAWhollyWrongFileAreSummed) {
  // Both rooks step aside and back; every stored ply is 1.
  const std::vector<std::string> moves = {
      R"({"Move":{"Normal":{"from":{"inner":16},"to":{"inner":25},"promote":false}}})",
      R"({"Move":{"Normal":{"from":{"inner":64},"to":{"inner":55},"promote":false}}})",
      R"({"Move":{"Normal":{"from":{"inner":25},"to":{"inner":16},"promote":false}}})",
      R"({"Move":{"Normal":{"from":{"inner":55},"to":{"inner":64},"promote":false}}})"};
  std::vector<std::string> ids;
  for (int i = 0; i <= 40; ++i)
    ids.push_back(fmt::format("n{}", i));
  // Built only after ids is complete: each N points into those strings, and a growing vector could
  // move them and leave the pointers dangling.
  std::vector<N> nodes;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Node i plays move (i - 1) % 4, so n1 takes the first and n5 takes it again. Even nodes have
    // Black to move, which is correct, so only the ply is wrong.
    N n{ids[i].c_str(),
        i == 0 ? nullptr : ids[i - 1].c_str(),
        {},
        i == 0 ? nullptr : moves[(i - 1) % 4].c_str(),
        1,
        i % 2 == 0 ? "Black" : "White",
        "n0"};
    if (i + 1 < ids.size()) n.children = {ids[i + 1].c_str()};
    nodes.push_back(n);
  }
  log::ScopedLogCapture capture;
  auto loaded = Kifu::from_json(record_json(nodes, "{}", "{}", kValidationHirate, "n0"));
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  // The root n0 has ply 1, so n40, forty moves later, has ply 41.
  EXPECT_EQ(loaded->node(NodeId("n40"))->ply, 41u);
  // Ten single warnings and one summary. The summary comes from the fixer's destructor, which runs
  // before the load returns, so the capture sees it. It counts the rest: 40 - 10 = 30.
  EXPECT_EQ(capture.records().size(), 11u);
  EXPECT_TRUE(capture.contains(log::Level::Warn, "30 more stored node fields corrected"));
}

// A start position need not be one that a game could reach: Black has no king, and one file holds
// nine pawns of one side. The load must still accept it and replay a move from it.
TEST(KifuLoadTest, AProblemDiagramStartLoads) {
  // Nine of White's pawns on one file, the last on its last rank; Black drops a lance.
  constexpr const char* kNinePawns = "7pk/7p1/7p1/7p1/7p1/7p1/7p1/7p1/7p1 b 2R4L4s4n 1";
  // Inner 2 is file 1, rank c, two squares in front of White's king on 1a.
  constexpr const char* kLanceDrop = R"({"Move":{"Drop":{"to":{"inner":2},"piece_type":"Lance"}}})";
  auto loaded = Kifu::from_json(record_json(
      {{"A", nullptr, {"B"}, nullptr, 1, "Black"}, {"B", "A", {}, kLanceDrop, 2, "White"}}, "{}", "{}", kNinePawns));
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  // The start text is kept as it was given.
  EXPECT_EQ(loaded->start_position().sfen.text(), kNinePawns);
  auto position = loaded->position_at(NodeId("B"));
  ASSERT_TRUE(position.has_value());
  // The dropped L stands on 1c, Black's lances in hand go from 4 to 3, White is to move and the
  // move number is 2.
  EXPECT_EQ(position->to_board_sfen().text(), "7pk/7p1/7pL/7p1/7p1/7p1/7p1/7p1/7p1 w 2R3L4s4n 2");
}

TEST(KifuLoadTest, ANewRecordIsWrittenWithItsKeysInOrder) {
  Kifu kifu{BoardSfen{}};
  const std::string text = kifu.serialize();
  // The text opens with a brace, so even the first key is found beyond 0.
  std::size_t last = 0;
  for (const char* key : {"\"start_position\"", "\"nodes\"", "\"king_display\"", "\"game_rules\"",
                          "\"game_info\"", "\"comment\"", "\"node_analyses\""}) {
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GT(at, last) << key;
    last = at;
  }
  // The search for spaces starts at the nodes key because the SFEN before it contains spaces of
  // its own.
  EXPECT_EQ(text.find(' ', text.find("\"nodes\"")), std::string::npos) << "compact: " << text;
  auto loaded = Kifu::from_json(text);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_TRUE(*loaded == kifu);
}

// Fills every field of the search info, so that one lost in the round trip makes the comparison
// fail.
usi_protocol::SearchInfo full_info() {
  usi_protocol::SearchInfo info;
  info.depth = 20;
  info.seldepth = 31;
  info.currmove = rules::Move::drop(rules::Square{40}, rules::PieceType::Pawn);
  // Does not fit in 32 bits, and neither does the timestamp below.
  info.nodes = 123456789012ull;
  info.nps = 1000000;
  // A bound and a negative value here, an exact mate score in the line below: both the kind and
  // the sign have to survive.
  info.score = usi_protocol::EvalScore{-315, usi_protocol::ScoreKind::CpLowerbound};
  info.time = DurationMS{1500};
  info.hashfull = 500;
  usi_protocol::Pv pv;
  pv.moves = {*rules::Move::from_usi("7g7f"), *rules::Move::from_usi("3c3d")};
  pv.score = usi_protocol::EvalScore{7, usi_protocol::ScoreKind::MateExact};
  pv.text = "7g7f 3c3d";
  pv.terminal = usi_protocol::PvTerminal::Win;
  // The second line is left at its defaults, to cover absent values next to present ones.
  info.pv = {pv, usi_protocol::Pv{}};
  info.timestamp = usi_protocol::UnixTime{1765000000000ull};
  info.terminal =
      usi_protocol::TerminalResult{usi_protocol::TerminalKind::DeclarationWin, rules::Color::White, 0};
  return info;
}

// Covers in one record a branch, a game end, comments, both kinds of analysis, and game data that
// is partly left unset.
TEST(KifuLoadTest, ARichRecordComesBackEqual) {
  auto kifu =
      Kifu::from_moves(BoardSfen{}, {*rules::Move::from_usi("7g7f"), *rules::Move::from_usi("3c3d")});
  ASSERT_TRUE(kifu.has_value());
  // Index 0 is the root, 1 the node after 7g7f and 2 the node after 3c3d.
  const std::vector<NodeId> main = kifu->mainline_ids();
  // White's other answer to 7g7f, so main[1] now has two children and their order has to be kept
  // as well.
  auto variation = kifu->add_action(main[1], KifuAction{*rules::Move::from_usi("8c8d")},
                                    KifuTime{DurationMS{600000}, DurationMS{599000}, DurationMS{1000}});
  ASSERT_TRUE(variation.has_value());
  // The result and reason are stored as given; the two moves before it repeat no position.
  auto end = kifu->add_action(main[2], KifuAction{GameEnd{GameResult::draw(), GameEndReason::Sennichite}},
                              KifuTime{});
  ASSERT_TRUE(end.has_value());
  // Quote, backslash, newline, tab and the control character 1 all need escaping in a JSON string.
  ASSERT_TRUE(kifu->set_comment(main[0], "開始 \"quoted\" \\ and\nnew line\t\x01").has_value());
  ASSERT_TRUE(kifu->set_comment(*variation, "変化").has_value());
  ASSERT_TRUE(kifu->set_review_analysis(main[1], "検討エンジン", full_info()).has_value());
  ASSERT_TRUE(kifu->set_game_analysis(main[2], rules::Color::White, "w", full_info(), true).has_value());
  GameInfo info;
  info.black_player = "先手さん";
  info.handicap = Handicap::DroppedKYR;
  info.others = {{"開始日時", "1856/11/17(安政３年)"}, {"棋戦", "test"}};
  kifu->set_game_info(info);
  kifu->set_game_rules(GameRules{
      TimeControl{DurationMS{600000}, DurationMS{300000}, std::nullopt, DurationMS{30000}, false, true},
      ImpasseRule::Points27});
  kifu->set_king_display(KingDisplaySetting{false, true});

  const std::string text = kifu->serialize();
  auto loaded = Kifu::from_json(text);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  // The loaded record has been through the checks and the recomputing of derived fields, so
  // equality also shows that the record's own methods set ply, turn and root as the loader does.
  EXPECT_TRUE(*loaded == *kifu) << text;
  // Only the length is compared. The nodes live in an unordered map, so two equal records may
  // write their entries in a different order, but with the same number of characters.
  EXPECT_EQ(loaded->serialize().size(), text.size());
}

}  // namespace validation_test
}  // namespace
}  // namespace tavum::shogi::kifu
