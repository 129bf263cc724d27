// The session commands' behaviour beyond the frame: navigation errors, removing and reordering
// nodes, the start-position edit's board (rotation, stand and box clicks, presets, handicaps,
// finishing), the stored analyses shown, getters behind a session switch, and games to their end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/commands/testing/session_frame_rows.hpp"
#include "src/app/state/workspace/board.hpp"
#include "src/record/core/usi_protocol.hpp"

namespace tavum::app::commands::session_behaviour_test {
namespace {
namespace behaviour_test {

using testing::json_of;
using Updates = std::vector<std::vector<std::string>>;
using shogi::kifu::NodeId;
using state::session::StartPositionEditSession;
using state::session::sessions::game::GameConfig;
using state::session::sessions::game::StartingPosition;
using state::workspace::Color;
using state::workspace::PieceType;
using state::workspace::Square;

// Runs session commands one after another and reads back the record, the board, the log and the
// announcements they leave. The helpers below take copies of the session's state, so a value
// fetched before a command can be compared with one fetched after it. take_updates() hands over
// what was announced since it was last called, so tests call it and drop the result after
// preparatory steps. Names such as m1 and v2 stand for nodes of the sample record and are turned
// into ids by id() and with_ids(). Several helpers expect a certain kind of session to be active
// and throw otherwise.
const Updates kSession = {{"Session"}};

class SessionBehaviour : public testing::SessionCommandsFixture {
 protected:
  std::vector<NodeId> children_of(const std::string& name) { return record().node(id(name))->children; }
  // Reads the children from the tree shown to the interface, not from the record, so a test can
  // see whether both agree after a change. It works only during record editing: std::get throws
  // for another kind of session, and at() for a node the tree lacks.
  std::vector<NodeId> tree_children_of(const std::string& name) {
    auto shown = snapshot();
    const auto& kifu_edit = std::get<state::session::ActiveSessionSnapshot::KifuEdit>(shown.active.variant());
    return kifu_edit.workspace.move_tree.nodes->at(id(name)).children;
  }
  std::uint64_t revision_now() { return revision()->revision; }
  bool changed() {
    return with_session([](SessionState& s) {
      return std::visit([](const auto& kind) { return kind.workspace.changed; },
                        s.snapshot().active.variant());
    });
  }
  // The start-position edit's free board.
  state::workspace::Board free_board() {
    // The lambda returns the board by value. A board kept in a variable therefore does not follow
    // later clicks and has to be fetched again.
    return with_session(
        [](SessionState& s) { return std::get<StartPositionEditSession>(*s.active()).workspace().board(); });
  }
  Color free_turn() {
    return with_session(
        [](SessionState& s) { return std::get<StartPositionEditSession>(*s.active()).workspace().turn(); });
  }
  std::optional<std::pair<PieceType, Color>> piece_at(std::string_view square) {
    const state::workspace::Board board = free_board();  // the cell refers into it
    const auto& cell = board.cell(*Square::from_sfen(square));
    // An empty square gives nullopt, so the result can be tested as a condition or compared with a
    // piece and its colour.
    if (!cell) return std::nullopt;
    return std::pair(cell->piece.piece_type, cell->piece.color);
  }
  // Builds the argument of click_square, which wraps the square in "Square" because a click may
  // also name "Hand" or "Box". rotate_piece takes the bare {"inner": ...} object and cannot use
  // this.
  static std::string square_json(std::string_view square) {
    return R"({"square":{"Square":{"inner":)" + std::to_string(Square::from_sfen(square)->inner) + "}}}";
  }
  Answer click(std::string_view square) { return call("click_square", square_json(square)); }

  // Puts the position in through the session itself under its write lock, not through a command,
  // and drops what this announced so that the test starts with none pending.
  void load_position(std::string_view sfen) {
    auto load = [](std::shared_ptr<state::AppState> app, shogi::kifu::Kifu record) -> async::Task<void> {
      auto session = co_await app->session->write();
      co_await session->load_kifu(std::move(record));
    };
    (void)runtime_.block_on(load(state_, shogi::kifu::Kifu(*shogi::BoardSfen::create(std::string(sfen)))));
    (void)take_updates();
  }
  void start_game(StartingPosition start) {
    GameConfig config;
    config.starting_position = std::move(start);
    // The configuration has to be stored first, since start_session is given only the kind of
    // session. A failed ASSERT here leaves this helper but not the test that called it.
    ASSERT_EQ(call("set_game_config", R"({"config":)" + json_of(config) + "}"), Answer::resolved("null"));
    ASSERT_EQ(call("start_session", R"({"sessionType":"Game"})"), Answer::resolved("null"));
    (void)take_updates();
  }
  std::string game_end_json() {
    return with_session([](SessionState& s) {
      const auto& game = std::get<state::session::GameSession>(*s.active());
      const auto end = game.snapshot().game_end;
      // The word "none" is not JSON, so a game still running cannot be mistaken for one that
      // ended.
      return end ? json_of(*end) : std::string("none");
    });
  }
};

TEST_F(SessionBehaviour, NavigatingToANodeTheRecordDoesNotHoldChangesNothing) {
  // Leaves the root first, so that the final check can tell a position that was kept from one that
  // was reset.
  ASSERT_EQ(call("navigate", with_ids(R"({"nodeId":"{m2}","animationMode":"Standard"})")),
            Answer::resolved("null"));
  (void)take_updates();
  // The text is a well-formed id, so the call gets past its arguments and is refused by the
  // record, whose message names the id.
  const std::string unknown = "0b7e3a52-6f1c-4d8e-9a4b-2c5d6e7f8a9b";
  log::ScopedLogCapture capture;
  const Answer answer = call("navigate", R"({"nodeId":")" + unknown + R"(","animationMode":"None"})");
  EXPECT_FALSE(answer.ok);
  EXPECT_NE(answer.json.find(unknown), std::string::npos) << answer.json;
  EXPECT_EQ(frame_lines(capture).back(),
            "ERROR Command: navigate - error: ワークスペースエラー: 棋譜エラー: ノードが見つかりません: " +
                unknown);
  EXPECT_TRUE(take_updates().empty());
  EXPECT_EQ(current_node(), id("m2"));
}

TEST_F(SessionBehaviour, RemovingTheCurrentNodeTheRootOrAnotherBranch) {
  ASSERT_EQ(call("navigate", with_ids(R"({"nodeId":"{m3}","animationMode":"None"})")),
            Answer::resolved("null"));
  // Another branch: the board stays where it is.
  std::uint64_t before = revision_now();
  // The sample's line is root, m1, m2, m3, with v2 as a second child of m1. Removing v2 while m3
  // is shown leaves m1 with m2 alone.
  EXPECT_EQ(call("remove_node", with_ids(R"({"nodeId":"{v2}"})")), Answer::resolved("null"));
  EXPECT_EQ(current_node(), id("m3"));
  EXPECT_EQ(children_of("m1"), std::vector<NodeId>{id("m2")});
  EXPECT_EQ(revision_now(), before + 1);
  // The current node: the board goes to its parent first.
  EXPECT_EQ(call("remove_node", with_ids(R"({"nodeId":"{m3}"})")), Answer::resolved("null"));
  EXPECT_EQ(current_node(), id("m2"));
  EXPECT_EQ(record().node(id("m3")), nullptr);
  // Moving to the parent and removing the node together count as one revision, so two removals
  // give exactly two more than at the start.
  EXPECT_EQ(revision_now(), before + 2);
  (void)take_updates();
  // The root stays.
  log::ScopedLogCapture capture;
  EXPECT_EQ(call("remove_node", with_ids(R"({"nodeId":"{root}"})")),
            Answer::rejected(R"({"Session":{"Workspace":"CannotDeleteRoot"}})"));
  EXPECT_EQ(frame_lines(capture).back(),
            "ERROR Command: remove_node - error: ワークスペースエラー: ルートノードは削除できません");
  EXPECT_TRUE(take_updates().empty());
  EXPECT_EQ(revision_now(), before + 2);
}

TEST_F(SessionBehaviour, SetChildIndexMovesTheChildAmongItsOwnParentsChildren) {
  struct Row {
    std::string arguments;
    bool ok;
    std::vector<std::string> children;  // of m1 afterwards
    // Left empty in rows that succeed; only a refused row compares it with the last line logged.
    std::string error_line = {};
  };
  // The sample lists m2 and then v2 under m1. Index 1 for v2 is where it already stands and is
  // refused; index 5 for m2 lies beyond the two children and puts it last, giving v2, m2.
  const std::vector<Row> rows = {
      {R"({"parentId":"{m1}","childId":"{v2}","newIndex":1})",
       false,
       {"m2", "v2"},
       "ERROR Command: set_child_index - error: ワークスペースエラー: 棋譜エラー: ノード {v2} "
       "は既にインデックス 1 にあります"},
      {R"({"parentId":"{m1}","childId":"{m2}","newIndex":5})", true, {"v2", "m2"}},
      // The parent named is not consulted.
      {R"({"parentId":"{root}","childId":"{v2}","newIndex":0})", true, {"v2", "m2"}},
  };
  for (const Row& row : rows) {
    // Loads the record anew so that each row starts from m2, v2 with no unsaved change, whatever
    // the row before did.
    load_sample();
    const std::uint64_t before = revision_now();
    (void)tree_children_of("m1");  // the cached tree, built before the change
    log::ScopedLogCapture capture;
    EXPECT_EQ(call("set_child_index", with_ids(row.arguments)).ok, row.ok) << row.arguments;
    std::vector<NodeId> expected;
    for (const std::string& name : row.children)
      expected.push_back(id(name));
    EXPECT_EQ(children_of("m1"), expected) << row.arguments;
    // The tree was read before the command ran, so a cached copy that the change failed to renew
    // would still show the old order here.
    EXPECT_EQ(tree_children_of("m1"), expected) << row.arguments;
    EXPECT_EQ(revision_now(), before + (row.ok ? 1 : 0)) << row.arguments;
    EXPECT_EQ(changed(), row.ok) << row.arguments;
    EXPECT_EQ(take_updates(), row.ok ? kSession : Updates{}) << row.arguments;
    if (!row.ok) {
      EXPECT_EQ(frame_lines(capture).back(), with_ids(row.error_line));
    }
  }
}

TEST_F(SessionBehaviour, RotatingAPieceCyclesThroughOwnerAndPromotion) {
  enter(SessionType::StartPositionEdit);
  using Form = std::pair<PieceType, Color>;
  // Each entry is the form after one more call, starting from Black's unpromoted silver. Promotion
  // changes first, then the owner, and the fourth call brings back the piece as it was.
  const std::vector<Form> silver = {{PieceType::ProSilver, Color::Black},
                                    {PieceType::Silver, Color::White},
                                    {PieceType::ProSilver, Color::White},
                                    {PieceType::Silver, Color::Black}};
  for (const Form& form : silver) {
    EXPECT_EQ(call("rotate_piece",
                   R"({"square":{"inner":)" + std::to_string(Square::from_sfen("7i")->inner) + "}}"),
              Answer::resolved("null"));
    EXPECT_EQ(piece_at("7i"), std::optional<Form>(form));
  }
  // A king has no promoted form, so its cycle has two steps: White's king, then Black's again.
  const std::string king = R"({"square":{"inner":)" + std::to_string(Square::from_sfen("5i")->inner) + "}}";
  ASSERT_EQ(call("rotate_piece", king), Answer::resolved("null"));
  EXPECT_EQ(piece_at("5i"), std::optional<Form>(Form{PieceType::King, Color::White}));
  ASSERT_EQ(call("rotate_piece", king), Answer::resolved("null"));
  EXPECT_EQ(piece_at("5i"), std::optional<Form>(Form{PieceType::King, Color::Black}));
}

TEST_F(SessionBehaviour, StandAndBoxClicksReachTheStartPositionEdit) {
  enter(SessionType::StartPositionEdit);
  ASSERT_EQ(call("apply_board_preset", R"({"preset":"Tsume"})"), Answer::resolved("null"));
  // A copy of the board as the preset left it: the two rooks and eighteen pawns are on White's
  // stand, and the box holds two pieces.
  const auto board = free_board();
  EXPECT_EQ(board.hand_count(Color::White, state::workspace::HandPieceType::Rook), 2);
  EXPECT_EQ(board.hand_count(Color::White, state::workspace::HandPieceType::Pawn), 18);
  EXPECT_EQ(board.hand_count(Color::Black, state::workspace::HandPieceType::Pawn), 0);
  EXPECT_EQ(board.piece_box.size(), 2u);
  EXPECT_EQ(free_turn(), Color::Black);
  (void)take_updates();

  EXPECT_EQ(call("click_square", R"({"square":{"Hand":["White","Rook"]}})"), Answer::resolved("null"));
  EXPECT_EQ(click("5e"), Answer::resolved("null"));
  EXPECT_EQ(piece_at("5e"), (std::optional<std::pair<PieceType, Color>>{{PieceType::Rook, Color::White}}));
  EXPECT_EQ(call("click_square", R"({"square":{"Box":"King"}})"), Answer::resolved("null"));
  EXPECT_EQ(click("5i"), Answer::resolved("null"));
  EXPECT_EQ(piece_at("5i")->first, PieceType::King);
  // The box held two pieces after the preset; placing one king leaves one.
  EXPECT_EQ(free_board().piece_box.size(), 1u);
  // A placement the board refuses is the edit's to log; the click still answers and announces.
  EXPECT_EQ(call("click_square", R"({"square":{"Hand":["Black","Gold"]}})"), Answer::resolved("null"));
  // One announcement for each of the five clicks: two to pick up and place the rook, two for the
  // king, and one for the refused gold.
  EXPECT_EQ(take_updates(), (Updates{{"Session"}, {"Session"}, {"Session"}, {"Session"}, {"Session"}}));
  EXPECT_FALSE(free_board().selected_square);
  // Clicking beside the board or answering a dialog leaves nothing selected.
  ASSERT_EQ(click("5e"), Answer::resolved("null"));
  // Proves that a piece really is selected; otherwise the check after the outside click would pass
  // without showing anything.
  ASSERT_TRUE(free_board().selected_square);
  EXPECT_EQ(call("click_outside"), Answer::resolved("null"));
  EXPECT_FALSE(free_board().selected_square);
  ASSERT_EQ(click("5e"), Answer::resolved("null"));
  // No dialog is open at this point. The answer is accepted all the same and clears the selection
  // made by the click before it.
  EXPECT_EQ(call("click_promotion_dialog", R"({"promote":true})"), Answer::resolved("null"));
  EXPECT_FALSE(free_board().selected_square);
  EXPECT_FALSE(free_board().promotion_dialog);
}

TEST_F(SessionBehaviour, HandicapsPresetsAndTheTwoWaysOutOfTheEdit) {
  enter(SessionType::StartPositionEdit);
  ASSERT_EQ(call("apply_handicap", R"({"handicap":"DroppedKA"})"), Answer::resolved("null"));
  // In a handicap game the side that gives the odds moves first, and that side is White.
  EXPECT_EQ(free_turn(), Color::White);
  EXPECT_FALSE(piece_at("2b"));  // the handicapped side's bishop
  const auto board = free_board();
  {
    log::ScopedLogCapture capture;
    // There is no starting position for "Other". The command answers normally and logs a warning,
    // and the board is compared below with the copy taken before.
    EXPECT_EQ(call("apply_handicap", R"({"handicap":"Other"})"), Answer::resolved("null"));
    EXPECT_TRUE(capture.contains(log::Level::Warn, "apply_handicap: no initial position for"));
  }
  EXPECT_EQ(free_board(), board);
  // Two entries, because the call that changed nothing announces as well.
  EXPECT_EQ(take_updates(), (Updates{{"Session"}, {"Session"}}));

  // Two unpromoted black pawns on one file: refused, announced, the edit kept as it was.
  ASSERT_EQ(call("apply_board_preset", R"({"preset":"Empty"})"), Answer::resolved("null"));
  // Each piece takes two clicks, one on the box and one on its square. The first king placed
  // becomes Black's and the second White's, as the position text further down shows.
  for (const char* square : {"5a", "5i"}) {
    ASSERT_EQ(call("click_square", R"({"square":{"Box":"King"}})"), Answer::resolved("null"));
    ASSERT_EQ(click(square), Answer::resolved("null"));
  }
  for (const char* square : {"1g", "1f"}) {
    ASSERT_EQ(call("click_square", R"({"square":{"Box":"Pawn"}})"), Answer::resolved("null"));
    ASSERT_EQ(click(square), Answer::resolved("null"));
  }
  const auto illegal = free_board();
  (void)take_updates();
  log::ScopedLogCapture capture;
  EXPECT_EQ(call("finish_start_position_edit"),
            Answer::rejected(R"({"Session":{"Workspace":"InvalidPosition"}})"));
  EXPECT_EQ(frame_lines(capture).back(),
            "ERROR Command: finish_start_position_edit - error: ワークスペースエラー: 不正な局面: "
            "将棋のルール上無効な局面です");
  // This refusal is announced although the edit goes on with the same board. The refused
  // start_session in a later test announces nothing.
  EXPECT_EQ(take_updates(), kSession);
  EXPECT_EQ(session_type(), SessionType::StartPositionEdit);
  EXPECT_EQ(free_board(), illegal);
  // Corrected: one pawn back into the box.
  ASSERT_EQ(click("1f"), Answer::resolved("null"));
  ASSERT_EQ(call("click_square", R"({"square":{"Box":"Pawn"}})"), Answer::resolved("null"));
  EXPECT_EQ(call("finish_start_position_edit"), Answer::resolved("null"));
  EXPECT_EQ(session_type(), SessionType::KifuEdit);
  EXPECT_EQ(record().nodes().size(), 1u);
  // Ranks run from a to i: Black's king is on 5a, the remaining pawn on 1g and White's king on 5i.
  // The new record has only its root.
  EXPECT_EQ(record().start_position().sfen.text(), "4K4/9/9/9/9/9/8P/9/4k4 b - 1");

  // Cancelling puts the record back as it was before the edit.
  load_sample();
  enter(SessionType::StartPositionEdit);
  ASSERT_EQ(call("apply_board_preset", R"({"preset":"Empty"})"), Answer::resolved("null"));
  EXPECT_EQ(call("cancel_start_position_edit"), Answer::resolved("null"));
  EXPECT_EQ(session_type(), SessionType::KifuEdit);
  // The five nodes are those of the sample loaded before the edit, so emptying the board did not
  // reach the record.
  EXPECT_EQ(record().nodes().size(), 5u);
}

TEST_F(SessionBehaviour, StoredAnalysesAreShownForTheirNode) {
  usi_protocol::SearchInfo info;
  info.depth = 12;
  usi_protocol::Pv line;
  line.moves = {*::shogi::Move::from_usi("3c3d")};
  info.pv.push_back(line);
  {
    log::ScopedLogCapture capture;
    // A node without a stored analysis is not an error: the answer is null, and the log line ends
    // in "result: false".
    EXPECT_EQ(call("get_display_pvs_for_node", with_ids(R"({"nodeId":"{m1}"})")), Answer::resolved("null"));
    EXPECT_EQ(frame_lines(capture).back(), "TRACE Command: get_display_pvs_for_node - result: false");
  }
  ASSERT_EQ(call("set_review_analysis",
                 with_ids(R"({"nodeId":"{m1}","profileName":"Fake","analysis":)" + json_of(info) + "}")),
            Answer::resolved("null"));
  log::ScopedLogCapture capture;
  const Answer shown = call("get_display_pvs_for_node", with_ids(R"({"nodeId":"{m1}"})"));
  // Compares only the beginning, which tells that the lines come from a review and under which
  // profile name; the rest of the answer is left open.
  EXPECT_TRUE(shown.json.starts_with(R"({"Review":{"profile_name":"Fake")")) << shown.json;
  EXPECT_EQ(frame_lines(capture).back(), "TRACE Command: get_display_pvs_for_node - result: true");
}

TEST_F(SessionBehaviour, GettersQueuedBehindASessionSwitchSeeTheNewSession) {
  testing::AnswerLog switched;
  testing::AnswerLog kind;
  testing::AnswerLog game;
  // Holding the session's write lock here keeps the switch from finishing until the test lets go.
  auto held = state_->session->try_write();
  ASSERT_TRUE(held.has_value());
  start(switched, "start_session", R"({"sessionType":"Game"})");
  // Lets the switch reach the lock and wait there before the getters are started. Starting the
  // three together would leave their order in the queue open.
  runtime_.run_until_idle();
  start(kind, "get_session_type", "{}");
  start(game, "get_game_state", "{}");
  runtime_.run_until_idle();
  EXPECT_TRUE(switched.answers().empty());
  EXPECT_TRUE(kind.answers().empty());
  // Gives up the lock. The next run lets the switch through first, so the getter answers "Game"
  // and not the kind that was active when it was called.
  held.reset();
  runtime_.run_until_idle();
  EXPECT_EQ(switched.answers(), std::vector<Answer>{Answer::resolved("null")});
  EXPECT_EQ(kind.answers(), std::vector<Answer>{Answer::resolved(R"("Game")")});
  ASSERT_EQ(game.answers().size(), 1u);
  EXPECT_TRUE(game.answers()[0].json.starts_with("{")) << game.answers()[0].json;
}

// The start of a game takes the current file away under both locks, and a start that fails after
// the old session ended still tells the interface.
TEST_F(SessionBehaviour, StartingAGameClearsTheFileAndAFailedStartAnnouncesTheNewSession) {
  // Sets the path directly in the state; the test checks only what is remembered and does not need
  // a file there.
  auto set_file = [](std::shared_ptr<state::AppState> app) -> async::Task<void> {
    auto file = co_await app->file->write();
    file->set_current_file(std::filesystem::path("/records/a.kif"));
  };
  (void)runtime_.block_on(set_file(state_));
  EXPECT_EQ(call("start_session", R"({"sessionType":"Analysis"})"), Answer::resolved("null"));
  EXPECT_EQ(take_updates(), kSession);
  // Starting an analysis keeps the current file, in contrast to the start of a game below.
  EXPECT_EQ(read_part(state_->file).current, std::optional<std::filesystem::path>("/records/a.kif"));
  EXPECT_EQ(call("start_session", R"({"sessionType":"Game"})"), Answer::resolved("null"));
  // One announcement naming both parts, not two in a row: the interface learns of the cleared file
  // and the new session together.
  EXPECT_EQ(take_updates(), (Updates{{"File", "Session"}}));
  EXPECT_EQ(read_part(state_->file).current, std::nullopt);

  // From the current position of a record without a white king: the game cannot start, and record
  // editing over the interrupted record takes the game's place.
  (void)runtime_.block_on(set_file(state_));
  load_position("9/9/9/9/9/9/9/9/4K4 b - 1");
  GameConfig from_current;
  from_current.starting_position = StartingPosition(StartingPosition::Current{});
  ASSERT_EQ(call("set_game_config", R"({"config":)" + json_of(from_current) + "}"), Answer::resolved("null"));
  // Gives the failing start a session to interrupt. Afterwards record editing is active, not the
  // analysis, which is why the failure has to be announced.
  enter(SessionType::Analysis);
  log::ScopedLogCapture capture;
  EXPECT_EQ(call("start_session", R"({"sessionType":"Game"})"),
            Answer::rejected(R"({"Session":{"StartFailed":"後手の玉がありません"}})"));
  EXPECT_EQ(
      frame_lines(capture).back(),
      "ERROR Command: start_session - error: " +
          state::session::SessionError(state::session::SessionError::StartFailed{"後手の玉がありません"})
              .message());
  EXPECT_EQ(take_updates(), kSession);
  EXPECT_EQ(session_type(), SessionType::KifuEdit);
  // The path is taken away only when the game really starts; after the failure it is still there.
  EXPECT_EQ(read_part(state_->file).current, std::optional<std::filesystem::path>("/records/a.kif"));

  // An illegal start-position edit cannot be left: nothing changed, nothing is announced. The pawn
  // of 2g goes to 1f, beside the pawn of 1g.
  load_sample();
  enter(SessionType::StartPositionEdit);
  ASSERT_EQ(click("2g"), Answer::resolved("null"));
  ASSERT_EQ(click("1f"), Answer::resolved("null"));
  (void)take_updates();
  const Answer refused = call("start_session", R"({"sessionType":"KifuEdit"})");
  EXPECT_TRUE(refused.json.starts_with(R"({"Session":{"InterruptionFailed")")) << refused.json;
  // The refusal comes while the old session is being left, so that session remains active and the
  // interface has no change to learn of.
  EXPECT_TRUE(take_updates().empty());
  EXPECT_EQ(session_type(), SessionType::StartPositionEdit);
}

TEST_F(SessionBehaviour, TheResigningColourLosesTheGame) {
  struct Row {
    std::string color;
    std::string end;
  };
  for (const Row& row : {Row{"Black", R"({"result":{"Win":"White"},"reason":"Resign"})"},
                         Row{"White", R"({"result":{"Win":"Black"},"reason":"Resign"})"}}) {
    load_sample();
    start_game(StartingPosition(StartingPosition::Hirate{}));
    EXPECT_EQ(call("resign", R"({"color":")" + row.color + R"("})"), Answer::resolved("null")) << row.color;
    // Lets the work that the request set off finish before the end is read.
    runtime_.run_until_idle();
    // Compares the whole JSON, so the winner and the reason must both be right: Black resigning
    // gives a win for White with "Resign".
    EXPECT_EQ(game_end_json(), row.end) << row.color;
    // The end stands: the game takes no further request.
    EXPECT_EQ(call("resign", R"({"color":"Black"})"),
              Answer::rejected(R"({"Session":{"GameError":"対局が進行中ではありません"}})"));
  }
}

TEST_F(SessionBehaviour, AfterACheckmateTheGameTakesNoRequestAndAbortKeepsTheEnd) {
  // Black drops a gold on 5b, guarded by the pawn on 5c: mate.
  load_position("4k4/9/4P4/9/9/9/9/9/4K4 b G 1");
  start_game(StartingPosition(StartingPosition::Current{}));
  ASSERT_EQ(call("click_square", R"({"square":{"Hand":["Black","Gold"]}})"), Answer::resolved("null"));
  // The gold covers 4a, 6a, 4b and 6b, the squares left to the king on 5a, and the pawn keeps the
  // king from taking it.
  ASSERT_EQ(click("5b"), Answer::resolved("null"));
  runtime_.run_until_idle();
  // Kept word for word, because abort_game must answer with this same end later on.
  const std::string checkmate = game_end_json();
  EXPECT_NE(checkmate.find("Checkmate"), std::string::npos) << checkmate;
  const Answer not_in_progress =
      Answer::rejected(R"({"Session":{"GameError":"対局が進行中ではありません"}})");
  EXPECT_EQ(call("take_back", R"({"moveCount":1})"), not_in_progress);
  EXPECT_EQ(call("declare_win", R"({"color":"Black"})"), not_in_progress);
  EXPECT_EQ(call("instant_move"), not_in_progress);
  (void)take_updates();
  // The game is already decided, so the answer is the checkmate and not a new end by abort. The
  // call still closes the game session and returns to record editing.
  EXPECT_EQ(call("abort_game"), Answer::resolved(checkmate));
  EXPECT_EQ(take_updates(), kSession);
  EXPECT_EQ(session_type(), SessionType::KifuEdit);
  // The first call left the game session, so a second one finds no game and is refused without an
  // announcement.
  EXPECT_EQ(call("abort_game"),
            Answer::rejected(R"({"Session":{"OperationNotAllowed":"対局セッションではありません"}})"));
  EXPECT_TRUE(take_updates().empty());
}

}  // namespace behaviour_test
}  // namespace
}  // namespace tavum::app::commands::session_behaviour_test
