/*
 * Checks what a session state shows of itself: the JSON of the whole snapshot, the progress of a
 * review, and a node's stored analyses turned into display lines. Each test builds a StateRig,
 * drives its state and inspects what the state then reports. The review tests put a small
 * coroutine in place of the real review; it waits until it is cancelled, and the rig's runtime
 * must run before its effect can be seen. The table of display cases stores analyses in a copy of
 * one record and gives each copy to a new rig.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/state/session/sessions/kifu_edit/context.hpp"
#include "src/app/state/session/state.hpp"
#include "src/app/state/session/state_test_support.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_async/panic.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::session {
namespace {
namespace snapshot_test {

using sessions::SessionType;
using test_support::kifu_of;
using test_support::StateRig;
using tavum::shogi::kifu::EngineProfileName;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::NodeId;

// The snapshot's JSON with the workspace (pinned by the workspace's own tests) left out.
std::string snapshot_outline(const SessionSnapshot& snapshot) {
  // Works on the value tree instead of the text, so that a single member can be replaced before
  // writing.
  auto value = *json::to_value(snapshot);
  auto& active = value.as_object().at("active").as_object();
  // `active` is an object with one member, keyed by the session kind, as in {"KifuEdit":{...}};
  // the first entry therefore reaches the session's body whatever its kind.
  auto& kind = active.begin()->second.as_object();
  kind.insert_or_assign("workspace", json::JsonValue(std::string("…")));
  return json::write(value);
}

// The settings of a new state. The keys are in alphabetical order because the outline is written
// from a value tree. The text closes the settings object but not the snapshot around it, so the
// tests append one more brace.
constexpr const char* kDefaultSettingsJson =
    R"("settings":{"analysis":{"end_ply":null,"engine_options":{},"engine_path":"","engine_profile":"",)"
    R"("multi_pv":1,"start_ply":0,"think_time_ms":3000},"game":{"black_engine":null,"impasse_rule":"Points24",)"
    R"("players":{"black":"Human","white":"Human"},"ponder":false,"starting_position":"Hirate",)"
    R"("time_control":null,"white_engine":null},"kifu_edit":{},"start_position_edit":{}})";

// A new rig is already editing a record, without a review, so the first outline needs no start
// call. The second shows that starting another kind of session leaves the settings at their
// defaults.
TEST(SessionSnapshotGolden, KifuEditAndStartPositionEdit) {
  StateRig rig;
  EXPECT_EQ(snapshot_outline(rig.state->snapshot()),
            std::string(R"({"active":{"KifuEdit":{"review":null,"workspace":"…"}},)") + kDefaultSettingsJson + "}");
  ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
  // The two clicks carry the pawn of 8g to 7f, in front of the pawn still on 7g. File 7 then holds
  // two Black pawns, which gives the single DoublePawn error expected below.
  ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("8g")));
  ASSERT_TRUE(rig.state->click_square(*::shogi::Square::from_sfen("7f")));
  EXPECT_EQ(snapshot_outline(rig.state->snapshot()),
            std::string(R"({"active":{"StartPositionEdit":{"validation_errors":[{"DoublePawn":{"color":"先手","file":7}}],)") +
                R"("workspace":"…"}},)" + kDefaultSettingsJson + "}");
}

// The typed part is compared with what the live session returns, so a change to the analysis or
// game snapshot needs no new golden text here. Of the JSON, only the tag of the kind and the start
// of its body are pinned, and for analysis also the leading member.
TEST(SessionSnapshotGolden, AnalysisAndGameCarryTheirOwnSnapshots) {
  StateRig rig;
  ASSERT_TRUE(rig.start(SessionType::Analysis));
  const auto analysis = rig.state->snapshot();
  const auto* shown = std::get_if<sessions::analysis::AnalysisSessionSnapshot>(&analysis.active.variant());
  ASSERT_TRUE(shown);
  EXPECT_EQ(*shown, rig.active_as<AnalysisSession>().snapshot());
  // rfind from position 0 tests for a prefix. Direct serialization puts `settings` before
  // `active`, unlike the alphabetical order of the outline.
  EXPECT_EQ(json::serialize(analysis)->rfind(R"({"settings":)", 0), 0u);
  EXPECT_NE(json::serialize(analysis)->find(R"("active":{"Analysis":{"workspace":)"), std::string::npos);

  ASSERT_TRUE(rig.start(SessionType::Game));
  const auto game = rig.state->snapshot();
  const auto* playing = std::get_if<sessions::game::GameSessionSnapshot>(&game.active.variant());
  ASSERT_TRUE(playing);
  EXPECT_EQ(*playing, rig.active_as<GameSession>().snapshot());
  EXPECT_NE(json::serialize(game)->find(R"("active":{"Game":{"workspace":)"), std::string::npos);
}

// snapshot() depends on there being an active session. With the session removed it has to throw a
// Panic with this message; returning normally is recorded as a failure.
TEST(SessionSnapshotGolden, NoActiveSessionIsABrokenInvariant) {
  StateRig rig;
  rig.state->active().reset();
  try {
    (void)rig.state->snapshot();
    ADD_FAILURE() << "a snapshot without a session";
  } catch (const async::Panic& panic) {
    EXPECT_EQ(panic.message(), "Active session must exist");
  }
}

// ---- Review and stored analyses ----

async::Task<void> snapshot_stub_review(bool fail, sessions::kifu_edit::ReviewTaskInputs inputs) {
  // The error is set before the first wait, so it is in place as soon as the runtime has run the
  // task. `inputs` is a value parameter and so lives in the coroutine's frame for as long as the
  // wait lasts.
  if (fail) {
    sessions::kifu_edit::ReviewContext context(inputs.shared, inputs.notifier, "E");
    context.set_error("エンジンが終了しました");
  }
  // Both forms stay pending until cancelled, so the review is still there when a test looks at it,
  // even after an error.
  co_await inputs.cancel.receive();
}

// Starts a review whose work is the stub. Two results are nested: the outer one tells whether the
// call completed, the inner one whether the state accepted the review.
std::expected<void, SessionError> start_stub_review(StateRig& rig, bool fail) {
  auto started = rig.runtime.block_on(rig.state->start_review(
      rig.runtime, {}, std::nullopt,
      [fail](sessions::kifu_edit::ReviewTaskInputs inputs) { return snapshot_stub_review(fail, std::move(inputs)); }));
  // Lets the stub reach its wait, and set its error if it has one, before the caller takes a
  // snapshot.
  rig.runtime.run_until_idle();
  EXPECT_TRUE(started);
  // A missing outer result has already failed the expectation above, so success is returned merely
  // to give the caller a value.
  return started ? *started : std::expected<void, SessionError>{};
}

// Counts the analyses in the shown record, which can be fewer than the stored record holds.
std::size_t shown_analyses(const StateRig& rig) {
  return rig.shown().kifu.node_analyses.size();
}

// Follows one stored analysis through a review: the shown count goes from 1 to 0 while the review
// runs and back to 1 once it is stopped. The progress snapshot does the opposite and exists only
// in the middle stage.
TEST(SessionSnapshotReview, AnalysesAreLeftOutWhileAReviewRuns) {
  StateRig rig;
  ASSERT_TRUE(rig.state->set_review_analysis(rig.root(), EngineProfileName("E"), {}));
  ASSERT_EQ(shown_analyses(rig), 1u);
  EXPECT_FALSE(rig.state->review_progress_snapshot());

  ASSERT_TRUE(start_stub_review(rig, /*fail=*/false));
  EXPECT_EQ(shown_analyses(rig), 0u);
  EXPECT_TRUE(std::get<ActiveSessionSnapshot::KifuEdit>(rig.state->snapshot().active.variant()).review);
  EXPECT_TRUE(rig.state->review_progress_snapshot());
  // The record itself keeps them.
  EXPECT_EQ(rig.state->current_kifu()->kifu.node_analyses().size(), 1u);

  ASSERT_TRUE(rig.state->stop_review());
  EXPECT_EQ(shown_analyses(rig), 1u);
  EXPECT_FALSE(std::get<ActiveSessionSnapshot::KifuEdit>(rig.state->snapshot().active.variant()).review);
  EXPECT_FALSE(rig.state->review_progress_snapshot());
}

// An error lifts the hiding although the stub is still waiting: the count is 1 again, while the
// review and its progress remain present so that the error can be shown.
TEST(SessionSnapshotReview, AnErrorPhaseShowsEverythingAndItsProgress) {
  StateRig rig;
  ASSERT_TRUE(rig.state->set_review_analysis(rig.root(), EngineProfileName("E"), {}));
  ASSERT_TRUE(start_stub_review(rig, /*fail=*/true));
  EXPECT_EQ(shown_analyses(rig), 1u);
  const auto review = std::get<ActiveSessionSnapshot::KifuEdit>(rig.state->snapshot().active.variant()).review;
  ASSERT_TRUE(review);
  EXPECT_EQ(review->phase, sessions::kifu_edit::ReviewPhase(sessions::kifu_edit::ReviewPhase::Error{"エンジンが終了しました"}));
  EXPECT_TRUE(rig.state->review_progress_snapshot());
  // The stub still waits for its cancel signal after the error, so the test stops it and waits for
  // that before the rig is destroyed.
  rig.runtime.block_on(rig.active_as<KifuEditSession>().stop_review_async());
}

TEST(SessionSnapshotReview, ProgressIsAbsentOutsideRecordEditing) {
  for (const SessionType kind : {SessionType::StartPositionEdit, SessionType::Analysis, SessionType::Game}) {
    StateRig rig;
    ASSERT_TRUE(rig.start(kind));
    EXPECT_FALSE(rig.state->review_progress_snapshot());
    auto started = rig.runtime.block_on(rig.state->start_review(rig.runtime, {}, std::nullopt));
    // The refusal is the inner result of a call that itself completed, hence the dereference
    // before comparing.
    EXPECT_EQ(*started, (std::expected<void, SessionError>(std::unexpected(
                            SessionError(SessionError::OperationNotAllowed{"棋譜編集セッションではありません"})))));
  }
}

// ---- Display of a node's stored analysis ----

::shogi::Move snap_move(const char* usi) {
  // The text must be a valid USI move, since the parse result is dereferenced directly.
  return *::shogi::Move::from_usi(usi);
}

// The moves are not checked against a position here, which lets a case below store a variation
// with an illegal move.
usi_protocol::Pv snap_pv(std::vector<const char*> moves, std::int32_t score) {
  usi_protocol::Pv pv;
  for (const char* text : moves) pv.moves.push_back(snap_move(text));
  pv.score = usi_protocol::EvalScore{score, usi_protocol::ScoreKind::CpExact};
  return pv;
}

usi_protocol::SearchInfo snap_report(std::vector<usi_protocol::Pv> pvs) {
  usi_protocol::SearchInfo report;
  report.pv = std::move(pvs);
  // The report takes the score of its first variation; without variations its score keeps the
  // default.
  if (!report.pv.empty()) report.score = report.pv.front().score;
  return report;
}

// The cases share one record, root then 7g7f then 7a7b, and differ in what they store and which
// node they ask for.
TEST(SessionDisplayPvs, StoredResultsAsDisplayLines) {
  // White's rook on 7a can take on 7f: a reply to 7g7f is written with 同.
  Kifu kifu = kifu_of("2r1k4/9/9/9/9/9/2P6/9/4K4 b - 1");
  const NodeId root = kifu.root_id();
  const NodeId to_7f = *kifu.add_action(root, snap_move("7g7f"), {});
  const NodeId bare = *kifu.add_action(to_7f, snap_move("7a7b"), {});
  // `mate` has an end but no variations; `nothing` has a score of 0 and neither. Together they
  // show that a score alone is not enough for a display line, while a terminal result is.
  usi_protocol::SearchInfo mate;
  mate.score = usi_protocol::EvalScore{3, usi_protocol::ScoreKind::MateExact};
  mate.terminal = usi_protocol::TerminalResult{usi_protocol::TerminalKind::Mate, ::shogi::Color::Black, 3};
  usi_protocol::SearchInfo nothing;
  nothing.score = usi_protocol::EvalScore{0, usi_protocol::ScoreKind::CpExact};

  struct Case {
    std::string name;
    std::function<void(Kifu&)> store;  // what the record holds before the call
    NodeId node;
    std::function<void(const std::optional<NodeDisplayPvs>&)> check;
  };
  const auto absent = [](const std::optional<NodeDisplayPvs>& shown) { EXPECT_FALSE(shown); };
  // Returns a value, so the ASSERT macros, which leave with a bare return, cannot be used inside.
  // A failed expectation yields an empty list instead, and the size assertion of the calling check
  // then ends that case.
  const auto review_lines = [](const std::optional<NodeDisplayPvs>& shown) {
    EXPECT_TRUE(shown);
    if (!shown) return std::vector<usi_protocol::DisplayPv>{};
    const auto* review = std::get_if<NodeDisplayPvs::Review>(&shown->variant());
    EXPECT_TRUE(review);
    if (review != nullptr) {
      EXPECT_EQ(review->profile_name, EngineProfileName("E"));
    }
    return review ? review->display_pvs : std::vector<usi_protocol::DisplayPv>{};
  };
  const std::vector<Case> cases = {
      {"no analysis", [](Kifu&) {}, to_7f, absent},
      {"an unknown node", [&](Kifu& k) { (void)k.set_review_analysis(to_7f, EngineProfileName("E"), mate); },
       NodeId("unknown"), absent},
      {"neither variations nor an end", [&](Kifu& k) { (void)k.set_review_analysis(to_7f, EngineProfileName("E"), nothing); },
       to_7f, absent},
      {"a mate without variations", [&](Kifu& k) { (void)k.set_review_analysis(to_7f, EngineProfileName("E"), mate); },
       to_7f,
       [&](const std::optional<NodeDisplayPvs>& shown) {
         // A mate without variations becomes one line without moves, there to carry the terminal
         // result and the score.
         const auto lines = review_lines(shown);
         ASSERT_EQ(lines.size(), 1u);
         EXPECT_TRUE(lines[0].move_texts.empty());
         EXPECT_TRUE(lines[0].moves.empty());
         EXPECT_EQ(lines[0].terminal, mate.terminal);
         EXPECT_EQ(lines[0].score, mate.score);
       }},
      {"a reply onto the square just moved to",
       [&](Kifu& k) {
         (void)k.set_review_analysis(to_7f, EngineProfileName("E"), snap_report({snap_pv({"7a7f", "5i4h"}, -50)}));
       },
       to_7f,
       [&](const std::optional<NodeDisplayPvs>& shown) {
         const auto lines = review_lines(shown);
         ASSERT_EQ(lines.size(), 1u);
         ASSERT_EQ(lines[0].move_texts.size(), 2u);
         // The node's own move, 7g7f, counts as the previous move for the first text although it
         // is not part of the line.
         EXPECT_NE(lines[0].move_texts[0].find("同"), std::string::npos) << lines[0].move_texts[0];
       }},
      {"the root has no previous move",
       [&](Kifu& k) { (void)k.set_review_analysis(root, EngineProfileName("E"), snap_report({snap_pv({"7g7f"}, 40)})); },
       root,
       [&](const std::optional<NodeDisplayPvs>& shown) {
         const auto lines = review_lines(shown);
         ASSERT_EQ(lines.size(), 1u);
         ASSERT_EQ(lines[0].move_texts.size(), 1u);
         // Without a previous move the destination is written out: 7f is ７六.
         EXPECT_EQ(lines[0].move_texts[0].find("同"), std::string::npos);
         EXPECT_NE(lines[0].move_texts[0].find("７六"), std::string::npos) << lines[0].move_texts[0];
       }},
      {"a variation whose third move is illegal",
       [&](Kifu& k) {
         (void)k.set_review_analysis(
             bare, EngineProfileName("E"),
             snap_report({snap_pv({"5i4h", "5a4b", "4h4f", "4b4c"}, 10), snap_pv({"5i6h", "5a6b"}, 5)}));
       },
       bare,
       [&](const std::optional<NodeDisplayPvs>& shown) {
         const auto lines = review_lines(shown);
         ASSERT_EQ(lines.size(), 2u);
         // 4h4f would take the king two ranks at once, so the first line is cut after 5i4h and
         // 5a4b, and 4b4c behind it goes too. The second variation is unaffected.
         EXPECT_EQ(lines[0].move_texts.size(), 2u);
         EXPECT_EQ(lines[0].moves.size(), 2u);
         EXPECT_EQ(lines[1].move_texts.size(), 2u);
       }},
      {"a game result of Black only",
       [&](Kifu& k) {
         (void)k.set_game_analysis(to_7f, ::shogi::Color::Black, EngineProfileName("先手E"),
                                   snap_report({snap_pv({"7a7f"}, 0)}), true);
         // A side whose report shows nothing is left out.
         (void)k.set_game_analysis(to_7f, ::shogi::Color::White, EngineProfileName("後手E"), nothing, false);
       },
       to_7f,
       [&](const std::optional<NodeDisplayPvs>& shown) {
         ASSERT_TRUE(shown);
         const auto* game = std::get_if<NodeDisplayPvs::Game>(&shown->variant());
         ASSERT_TRUE(game);
         ASSERT_TRUE(game->black);
         EXPECT_FALSE(game->white);
         EXPECT_EQ(game->black->profile_name, EngineProfileName("先手E"));
         // The last argument of set_game_analysis comes back as this flag.
         EXPECT_TRUE(game->black->is_ponder);
         ASSERT_EQ(game->black->display_pvs.size(), 1u);
         EXPECT_NE(game->black->display_pvs[0].move_texts[0].find("同"), std::string::npos);
         // A side without a result is written as null, not left out of the JSON.
         EXPECT_EQ(json::serialize(*shown)->find(R"("white":null)") != std::string::npos, true);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The copy keeps one case's analyses from reaching the next, and its node ids still match
    // those taken from `kifu` above.
    Kifu record = kifu;
    c.store(record);
    StateRig rig(std::move(record));
    c.check(rig.state->display_pvs_for_node(c.node));
  }
}

// The lookup reads the record of whichever session is active, so the same analysis is found in
// record editing, start-position editing and analysis.
TEST(SessionDisplayPvs, EveryKindShowsItsRecordsAnalyses) {
  StateRig rig;
  ASSERT_TRUE(rig.state->set_review_analysis(rig.root(), EngineProfileName("E"), snap_report({snap_pv({"7g7f"}, 40)})));
  EXPECT_TRUE(rig.state->display_pvs_for_node(rig.root()));
  ASSERT_TRUE(rig.start(SessionType::StartPositionEdit));
  EXPECT_TRUE(rig.state->display_pvs_for_node(rig.editing_root()));
  rig.state->cancel_start_position_edit();
  ASSERT_TRUE(rig.start(SessionType::Analysis));
  EXPECT_TRUE(rig.state->display_pvs_for_node(rig.root()));
  // Without a session the lookup gives an empty result, where snapshot() would panic.
  rig.state->active().reset();
  EXPECT_FALSE(rig.state->display_pvs_for_node(NodeId("any")));
}

}  // namespace snapshot_test
}  // namespace
}  // namespace tavum::app::state::session
