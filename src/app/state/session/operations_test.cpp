/*
 * Checks how SessionState's operations answer for each kind of active session. A table pairs every
 * listed operation with the answers expected per kind, and one loop runs each pair on a fresh
 * StateRig, comparing the result and, for refusals, the snapshot before and after. Three further
 * tests look at effects the table can't show: the changed mark and pending handicap of the
 * start-position edit, its board and selection, and the log lines of game actions. A new operation
 * needs a new row, and a kind left out of a row isn't tested for it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "src/app/state/session/state.hpp"
#include "src/app/state/session/state_test_support.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::session {
namespace {
namespace operations_test {

using sessions::SessionType;
using test_support::StateRig;

// What an operation answers for one kind: success (forwarded or applied), the game's own refusal
// (forwarded), a workspace error (forwarded), or one of the refusal texts.
struct DispatchAnswer {
  // This inner enum names the sort of answer; the enum of the same name declared further down,
  // outside the struct, names the kind of session. Inside the struct the inner one is meant,
  // elsewhere it must be qualified.
  enum class DispatchKind { Ok, GameError, Workspace, Refused } kind = DispatchKind::Ok;
  // Compared for Refused only; the other sorts leave it empty.
  std::string text;
};
const DispatchAnswer kOk{DispatchAnswer::DispatchKind::Ok, {}};
// The game's message is left open on purpose: the table checks that the refusal came from the
// game, not how it is worded.
const DispatchAnswer kGameRefusal{DispatchAnswer::DispatchKind::GameError, {}};
const DispatchAnswer kWorkspaceError{DispatchAnswer::DispatchKind::Workspace, {}};
DispatchAnswer dispatch_refusal(const char* text) {
  return DispatchAnswer{DispatchAnswer::DispatchKind::Refused, text};
}
// Written out a second time because the constants in operations.cpp sit in an unnamed namespace
// and can't be reached from here. A changed wording therefore makes the table fail.
const DispatchAnswer kNotSupported = dispatch_refusal("この操作はサポートされていません");
const DispatchAnswer kNotGame = dispatch_refusal("対局セッションではありません");
const DispatchAnswer kNotKifuEdit = dispatch_refusal("棋譜編集セッションではありません");
const DispatchAnswer kNotStartPositionEdit = dispatch_refusal("開始局面編集セッションではありません");
const DispatchAnswer kRootOnly = dispatch_refusal("編集中のルート局面のみ操作できます");

// None stands for a state without an active session, which the operations must answer as well.
enum class DispatchKind { KifuEdit, StartPositionEdit, Analysis, Game, None };

// Brings a fresh rig to the wanted kind. It returns void because ASSERT_TRUE requires that, and a
// failed assertion leaves only this helper: the caller carries on with the rig as it is.
void dispatch_prepare(StateRig& rig, DispatchKind kind) {
  switch (kind) {
    case DispatchKind::KifuEdit:
      // Nothing to start: a new rig already has a record edit active.
      return;
    case DispatchKind::StartPositionEdit:
      ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
      return;
    case DispatchKind::Analysis:
      ASSERT_TRUE(rig.start(SessionType::Analysis));
      return;
    case DispatchKind::Game:
      ASSERT_TRUE(rig.start(SessionType::Game));
      return;
    case DispatchKind::None:
      rig.state->active().reset();
      return;
  }
}

// Compares at different depths: for GameError and Workspace the error's alternative is enough,
// while a refusal must equal the expected error including its text. So kNotGame doesn't pass where
// kNotSupported is expected.
bool dispatch_matches(const std::expected<void, SessionError>& done, const DispatchAnswer& answer) {
  switch (answer.kind) {
    case DispatchAnswer::DispatchKind::Ok:
      return done.has_value();
    case DispatchAnswer::DispatchKind::GameError:
      return !done && std::holds_alternative<SessionError::GameError>(done.error().variant());
    case DispatchAnswer::DispatchKind::Workspace:
      return !done && std::holds_alternative<workspace::WorkspaceError>(done.error().variant());
    case DispatchAnswer::DispatchKind::Refused:
      return !done && done.error() == SessionError(SessionError::OperationNotAllowed{answer.text});
  }
  // Each enumerator returns above; this line gives the function a result for any other value.
  return false;
}

using DispatchOp = std::function<std::expected<void, SessionError>(StateRig&)>;

TEST(SessionDispatch, EachOperationForEachKind) {
  // An id that no node of the rig's record has, used for the rows that aim elsewhere than at the
  // root.
  const tavum::shogi::kifu::NodeId other("not-the-root");
  usi_protocol::SearchInfo info;
  info.score = usi_protocol::EvalScore{30, usi_protocol::ScoreKind::CpExact};
  struct Row {
    std::string name;
    DispatchOp op;
    // A kind missing from the map is skipped by the loop, without a failure or a message.
    std::map<DispatchKind, DispatchAnswer> answers;
  };
  // The two squares are chosen for the start position: 5e is empty, so rotating there is a
  // workspace error, and 7g holds a pawn, so rotating there succeeds.
  const auto e5 = *::shogi::Square::from_sfen("5e");
  const auto g7 = *::shogi::Square::from_sfen("7g");
  const std::vector<Row> rows = {
      {"remove_node of the root", [](StateRig& r) { return r.state->remove_node(r.root()); },
       {{DispatchKind::KifuEdit, kWorkspaceError}, {DispatchKind::StartPositionEdit, kNotSupported},
        {DispatchKind::Analysis, kNotSupported}, {DispatchKind::Game, kNotSupported}, {DispatchKind::None, kNotSupported}}},
      {"resign_game", [](StateRig& r) { return r.state->resign_game(::shogi::Color::Black); },
       {{DispatchKind::KifuEdit, kNotGame}, {DispatchKind::StartPositionEdit, kNotGame}, {DispatchKind::Analysis, kNotGame},
        {DispatchKind::Game, kOk}, {DispatchKind::None, kNotGame}}},
      {"declare_win_game", [](StateRig& r) { return r.state->declare_win_game(::shogi::Color::Black); },
       {{DispatchKind::KifuEdit, kNotGame}, {DispatchKind::StartPositionEdit, kNotGame}, {DispatchKind::Analysis, kNotGame},
        {DispatchKind::Game, kGameRefusal}, {DispatchKind::None, kNotGame}}},
      {"instant_move", [](StateRig& r) { return r.state->instant_move(); },
       {{DispatchKind::KifuEdit, kNotGame}, {DispatchKind::StartPositionEdit, kNotGame}, {DispatchKind::Analysis, kNotGame},
        {DispatchKind::Game, kOk}, {DispatchKind::None, kNotGame}}},
      {"take_back_game", [](StateRig& r) { return r.state->take_back_game(1); },
       {{DispatchKind::KifuEdit, kNotGame}, {DispatchKind::StartPositionEdit, kNotGame}, {DispatchKind::Analysis, kNotGame},
        {DispatchKind::None, kNotGame}}},
      {"stop_review", [](StateRig& r) { return r.state->stop_review(); },
       {{DispatchKind::StartPositionEdit, kNotKifuEdit}, {DispatchKind::Analysis, kNotKifuEdit}, {DispatchKind::Game, kNotKifuEdit},
        {DispatchKind::None, kNotKifuEdit}}},
      {"update_review_settings",
       [](StateRig& r) { return r.state->update_review_settings(sessions::kifu_edit::ReviewSettings{}); },
       {{DispatchKind::StartPositionEdit, kNotKifuEdit}, {DispatchKind::Analysis, kNotKifuEdit}, {DispatchKind::Game, kNotKifuEdit},
        {DispatchKind::None, kNotKifuEdit}}},
      {"set_comment on the root", [](StateRig& r) { return r.state->set_comment(r.editing_root(), "注"); },
       {{DispatchKind::KifuEdit, kOk}, {DispatchKind::StartPositionEdit, kOk}, {DispatchKind::Analysis, kNotSupported},
        {DispatchKind::Game, kNotSupported}}},
      {"set_comment elsewhere", [&](StateRig& r) { return r.state->set_comment(other, "注"); },
       {{DispatchKind::KifuEdit, kWorkspaceError}, {DispatchKind::StartPositionEdit, kRootOnly}, {DispatchKind::Analysis, kNotSupported},
        {DispatchKind::Game, kNotSupported}}},
      {"set_review_analysis on the root",
       [&](StateRig& r) {
         // Uses editing_root so that one row serves both kinds that accept the edit: the id
         // matches the root of whichever record is being edited.
         return r.state->set_review_analysis(r.editing_root(), tavum::shogi::kifu::EngineProfileName("E"), info);
       },
       {{DispatchKind::KifuEdit, kOk}, {DispatchKind::StartPositionEdit, kOk}, {DispatchKind::Analysis, kNotSupported},
        {DispatchKind::Game, kNotSupported}}},
      {"set_review_analysis elsewhere",
       [&](StateRig& r) {
         // The same analysis aimed at the unknown id. On the free board the root check answers
         // before the record is asked, hence kRootOnly and not a workspace error.
         return r.state->set_review_analysis(other, tavum::shogi::kifu::EngineProfileName("E"), info);
       },
       {{DispatchKind::StartPositionEdit, kRootOnly}, {DispatchKind::Analysis, kNotSupported}, {DispatchKind::Game, kNotSupported}}},
      {"set_child_index", [&](StateRig& r) { return r.state->set_child_index(other, r.root(), 0); },
       {{DispatchKind::StartPositionEdit, kNotSupported}, {DispatchKind::Analysis, kNotSupported}, {DispatchKind::Game, kNotSupported}}},
      {"set_game_info", [](StateRig& r) { return r.state->set_game_info({}); },
       {{DispatchKind::KifuEdit, kOk}, {DispatchKind::StartPositionEdit, kOk}, {DispatchKind::Analysis, kNotSupported},
        {DispatchKind::Game, kNotSupported}}},
      {"set_game_rules", [](StateRig& r) { return r.state->set_game_rules({}); },
       {{DispatchKind::KifuEdit, kOk}, {DispatchKind::StartPositionEdit, kOk}, {DispatchKind::Analysis, kNotSupported},
        {DispatchKind::Game, kNotSupported}}},
      {"set_king_display",
       [](StateRig& r) { return r.state->set_king_display(tavum::shogi::kifu::KingDisplaySetting{false, false}); },
       {{DispatchKind::KifuEdit, kOk}, {DispatchKind::StartPositionEdit, kOk}, {DispatchKind::Analysis, kNotSupported},
        {DispatchKind::Game, kNotSupported}}},
      {"clear_node_analyses", [](StateRig& r) { return r.state->clear_node_analyses(); },
       {{DispatchKind::KifuEdit, kOk}, {DispatchKind::StartPositionEdit, kOk}, {DispatchKind::Analysis, kNotSupported},
        {DispatchKind::Game, kNotSupported}}},
      {"set_flipped", [](StateRig& r) { return r.state->set_flipped(true); },
       {{DispatchKind::KifuEdit, kOk}, {DispatchKind::StartPositionEdit, kOk}, {DispatchKind::Analysis, kOk}, {DispatchKind::Game, kOk}}},
      {"rotate_piece on a piece", [&](StateRig& r) { return r.state->rotate_piece(g7); },
       {{DispatchKind::KifuEdit, kNotStartPositionEdit}, {DispatchKind::StartPositionEdit, kOk},
        {DispatchKind::Analysis, kNotStartPositionEdit}, {DispatchKind::Game, kNotStartPositionEdit},
        {DispatchKind::None, kNotStartPositionEdit}}},
      {"rotate_piece on an empty square", [&](StateRig& r) { return r.state->rotate_piece(e5); },
       {{DispatchKind::StartPositionEdit, kWorkspaceError}}},
      {"apply_handicap", [](StateRig& r) { return r.state->apply_handicap(tavum::shogi::kifu::Handicap::Dropped2); },
       {{DispatchKind::KifuEdit, kNotSupported}, {DispatchKind::StartPositionEdit, kOk},
        {DispatchKind::Analysis, kNotSupported}, {DispatchKind::Game, kNotSupported},
        {DispatchKind::None, kNotSupported}}},
      {"apply_board_preset",
       [](StateRig& r) { return r.state->apply_board_preset(tavum::shogi::kifu::BoardPreset::Empty); },
       {{DispatchKind::KifuEdit, kNotSupported}, {DispatchKind::StartPositionEdit, kOk},
        {DispatchKind::Analysis, kNotSupported}, {DispatchKind::Game, kNotSupported},
        {DispatchKind::None, kNotSupported}}},
      {"set_turn", [](StateRig& r) { return r.state->set_turn(::shogi::Color::White); },
       {{DispatchKind::KifuEdit, kNotSupported}, {DispatchKind::StartPositionEdit, kOk},
        {DispatchKind::Analysis, kNotSupported}, {DispatchKind::Game, kNotSupported},
        {DispatchKind::None, kNotSupported}}},
  };
  // The names serve the failure trace only; the loop takes its kinds from this list, so a new kind
  // must be added here to be run at all.
  const std::vector<std::pair<DispatchKind, std::string>> kinds = {{DispatchKind::KifuEdit, "KifuEdit"},
                                                           {DispatchKind::StartPositionEdit, "StartPositionEdit"},
                                                           {DispatchKind::Analysis, "Analysis"},
                                                           {DispatchKind::Game, "Game"},
                                                           {DispatchKind::None, "none"}};
  for (const auto& row : rows) {
    for (const auto& [kind, kind_name] : kinds) {
      const auto answer = row.answers.find(kind);
      if (answer == row.answers.end()) continue;
      SCOPED_TRACE(row.name + " in " + kind_name);
      // A new rig for each pair, so that a resigned game or an edited record can't influence the
      // next row.
      StateRig rig;
      dispatch_prepare(rig, kind);
      // Taken after the kind is prepared and before the operation runs. Without an active session
      // there is nothing to photograph, and the comparison below is left out.
      const auto before = rig.state->active() ? std::optional(rig.state->snapshot()) : std::nullopt;
      const auto done = row.op(rig);
      // On a mismatch the output shows what really came back, either the word success or the
      // error's message.
      EXPECT_TRUE(dispatch_matches(done, answer->second)) << (done ? std::string("success") : done.error().message());
      // A refusal changes nothing.
      if (answer->second.kind == DispatchAnswer::DispatchKind::Refused && before) {
        // Only refusals are held to this. An Ok row may change the state, and for errors from the
        // game or the workspace the table makes no claim about it.
        EXPECT_EQ(rig.state->snapshot(), *before);
      }
    }
  }
}

TEST(SessionDispatch, TheStartPositionEditAppliesRecordEditsToItsRecord) {
  StateRig rig;
  ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
  // A reference into the active session, good for the whole test because no other session is
  // started on this rig.
  auto& free = rig.active_as<StartPositionEditSession>().workspace();
  // The starting point must be unchanged, or the check after the first comment would prove
  // nothing.
  ASSERT_FALSE(free.changed());

  ASSERT_TRUE(rig.state->set_comment(free.editing_root_id(), "初形"));
  EXPECT_TRUE(free.changed());
  // Reset by hand so that the repeated comment is judged alone: if it were counted as a change,
  // the mark would be set again.
  free.clear_changed();
  // The same comment again succeeds without a change.
  ASSERT_TRUE(rig.state->set_comment(free.editing_root_id(), "初形"));
  EXPECT_FALSE(free.changed());

  // A preset's king notation gives way to an explicit one.
  ASSERT_TRUE(rig.state->apply_handicap(tavum::shogi::kifu::Handicap::Dropped2));
  // A precondition for the check further down: set_game_info can only be seen to forget a handicap
  // that is pending.
  ASSERT_TRUE(free.pending_handicap());
  ASSERT_TRUE(rig.state->set_king_display(tavum::shogi::kifu::KingDisplaySetting{false, false}));
  // Read from what the rig shows and not from the workspace, so the explicit setting has to reach
  // the displayed record as well.
  EXPECT_EQ(rig.shown().kifu.king_display, (tavum::shogi::kifu::KingDisplaySetting{false, false}));
  EXPECT_TRUE(free.changed());
  ASSERT_TRUE(rig.state->set_game_info({}));
  // Even empty game info counts as explicit and drops the pending handicap.
  EXPECT_FALSE(free.pending_handicap());

  // An analysis without any search values is still stored as an entry, so the count goes from 0 to
  // 1 and clearing has something to remove.
  ASSERT_TRUE(rig.state->set_review_analysis(free.editing_root_id(), tavum::shogi::kifu::EngineProfileName("E"), {}));
  EXPECT_EQ(free.kifu().node_analyses().size(), 1u);
  ASSERT_TRUE(rig.state->clear_node_analyses());
  EXPECT_TRUE(free.kifu().node_analyses().empty());
}

TEST(SessionDispatch, TheStartPositionEditsBoardOperations) {
  StateRig rig;
  ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
  auto& free = rig.active_as<StartPositionEditSession>().workspace();
  const auto g7 = *::shogi::Square::from_sfen("7g");

  // Turning the board with the value it has keeps the animation cache.
  ASSERT_TRUE(rig.state->click_square(g7));
  // The first click selects the pawn on 7g, the second moves it to 7f. The move fills the
  // animation cache that the next checks depend on, and from here on the piece stands on 7f.
  ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7f")));
  ASSERT_TRUE(free.board().animation_cache);
  ASSERT_TRUE(rig.state->set_flipped(false));
  EXPECT_TRUE(free.board().animation_cache);
  // A real turn, from false to true, drops the cache, in contrast to the call before it.
  ASSERT_TRUE(rig.state->set_flipped(true));
  EXPECT_FALSE(free.board().animation_cache);
  EXPECT_TRUE(free.is_flipped());

  // Both answers must end the same way, since this session ignores which one was given.
  for (const bool answer : {true, false}) {
    // Selects the moved piece again in each round, because the previous answer cleared the
    // selection and the check below would otherwise pass without a cause.
    ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7f")));
    // The dialog is put on the board directly, as the start-position edit doesn't promote through
    // one.
    free.board_for_edit().promotion_dialog =
        workspace::PromotionDialog{g7, ::shogi::Color::Black, true, true, workspace::PieceType::Pawn};
    // Created inside the loop, so the second round can't be satisfied by the line logged in the
    // first.
    log::ScopedLogCapture logs;
    rig.state->click_promotion_dialog(answer);
    EXPECT_FALSE(free.board().promotion_dialog);
    EXPECT_FALSE(free.board().selected_square);
    EXPECT_TRUE(logs.contains(log::Level::Debug, "StartPositionEditSession::click_promotion_dialog"));
  }
  ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7f")));
  // Starts after the selecting click and before click_outside, the call whose line is looked for.
  log::ScopedLogCapture logs;
  rig.state->click_outside();
  EXPECT_FALSE(free.board().selected_square);
  EXPECT_TRUE(logs.contains(log::Level::Debug, "StartPositionEditSession::click_outside"));

  // A copy, as auto drops the reference; comparing against a reference to the live board would
  // hold no matter what changed.
  const auto board_before = free.board();
  EXPECT_FALSE(rig.state->rotate_piece(*::shogi::Square::from_sfen("5e")));
  EXPECT_EQ(free.board(), board_before);
}

TEST(SessionDispatch, GameActionsLogTheirArguments) {
  StateRig rig;
  ASSERT_TRUE(rig.start(SessionType::Game));
  log::ScopedLogCapture logs;
  ASSERT_TRUE(rig.state->resign_game(::shogi::Color::White));
  // The colour appears by its name, and the line is written before the game is asked.
  EXPECT_TRUE(logs.contains(log::Level::Info, "SessionState::resign_game: color=White"));
  (void)rig.state->take_back_game(2);
  // The result is ignored since only the log counts here: the count is logged whether or not the
  // game, already resigned, takes moves back.
  EXPECT_TRUE(logs.contains(log::Level::Info, "SessionState::take_back_game: move_count=2"));
  (void)rig.state->rotate_piece(*::shogi::Square::from_sfen("5e"));
  // The request is refused in a game but logged all the same. 5e is the middle of the 81 squares,
  // so its index from zero is 4 * 9 + 4 = 40.
  EXPECT_TRUE(logs.contains(log::Level::Info, "SessionState::rotate_piece: square=Square { inner: 40 }"));
}

}  // namespace operations_test
}  // namespace
}  // namespace tavum::app::state::session
