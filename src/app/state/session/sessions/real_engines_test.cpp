// Review and analysis with real USI engines as black boxes: the built-in TavumEngine and Debian's
// gpsshogi. Scores reach the record in Black's view and the displayed lines replay on the rules.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "src/app/state/session/sessions/analysis/session.hpp"
#include "src/app/state/session/state.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/record/kifu/position.hpp"
#include "src/engine_client/testing.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::session {
namespace {
namespace real_engines_test {

namespace usi = tavum::shogi::usi;
using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::NodeId;

// Runs whole review and analysis sessions with real engine programs, whose moves and scores cannot
// be predicted. The checks therefore ask for properties of the result: a scored line appears, its
// moves can be played, and the nodes end up with an analysis. Each engine entry supplies the path
// and options for both tests, and an entry whose program does not exist is skipped. The review
// test looks at a position for each side to move, the analysis test at a record of 20 moves.
struct RealEngine {
  std::string_view name;
  std::filesystem::path path;
  usi::OptionValues options;
};

// TavumEngine's defaults take every core and gigabytes of hash, cleared at each "isready"; gpsusi
// keeps its options machine-wide and answers book positions at once, even "go infinite".
std::vector<RealEngine> real_engines() {
  return {
      {"TavumEngine",
       TAVUM_ENGINE_PROGRAM,
       {{usi::OptionKey{"Threads"}, usi::OptionValue::integer(1)},
        {usi::OptionKey{"USI_Hash"}, usi::OptionValue::integer(16)}}},
      {"gpsshogi",
       "/usr/games/gpsusi",
       {{usi::OptionKey{"BookDepth"}, usi::OptionValue::integer(0)},
        {usi::OptionKey{"Thread"}, usi::OptionValue::integer(1)}}},
  };
}

// Twenty moves played in turn, Black first. Each depends on the ones before it, so a change in the
// middle can make later ones illegal.
const char* const kOpening[] = {"7g7f", "3c3d", "2g2f", "4c4d", "2f2e", "2b3c", "3i4h",
                                "8b4b", "5i6h", "5a6b", "6h7h", "6b7b", "7i6h", "7b8b",
                                "9g9f", "9c9d", "5g5f", "7a7b", "4i5h", "3a3b"};

// plies may be at most 20, the length of kOpening, as the index is not checked. An odd count
// leaves White to move, an even one Black.
std::vector<::shogi::Move> opening(std::size_t plies) {
  std::vector<::shogi::Move> moves;
  for (std::size_t i = 0; i < plies; ++i)
    moves.push_back(*::shogi::Move::from_usi(kOpening[i]));
  return moves;
}

// The first variation shown must replay move by move from the node's position.
void expect_replays(const Kifu& kifu, const NodeId& node, const usi_protocol::DisplayPv& shown) {
  // The loop plays on this one position, so each move is tested after the moves before it.
  auto position = kifu.position_at(node);
  ASSERT_TRUE(position);
  ASSERT_FALSE(shown.moves.empty());
  EXPECT_EQ(shown.move_texts.size(), shown.moves.size());
  for (const ::shogi::Move& played : shown.moves) {
    ASSERT_TRUE(position->make_action(tavum::shogi::kifu::KifuAction(played)))
        << "a shown move does not replay";
  }
}

// The caller sets the bound, as real engines need far longer than scripted ones. The condition is
// tested before the deadline, so a result that is already there returns at once.
bool wait_for(const std::function<bool()>& holds, std::chrono::seconds bound) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class RealEngineSessions : public ::testing::TestWithParam<RealEngine> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without this engine reports a
    // skip and not a failure.
    if (!std::filesystem::exists(GetParam().path)) GTEST_SKIP() << GetParam().path << " is not installed";
  }
  // Uses the same path as the settings, since a review starts only an engine whose path is
  // registered.
  engine_profiles::RegisteredEngine registered() const {
    return engine_profiles::RegisteredEngine{{}, std::string(GetParam().name), GetParam().path};
  }

  // The sessions are locals of the tests, so they are destroyed before this runtime and the
  // channel.
  async::Runtime runtime;
  std::pair<SessionNotifier, async::Receiver<SessionUpdate>> channel =
      async::unbounded_channel<SessionUpdate>();
};

TEST_P(RealEngineSessions, ReviewOfTheStartAndOfAMiddleGameSfen) {
  // The middle game as a record of its own that starts from the SFEN, White to move.
  auto middle = tavum::shogi::Position::from_board_sfen(tavum::shogi::BoardSfen());
  // Eleven moves end with Black's 6h7h, which leaves White to move.
  for (const auto& played : opening(11))
    ASSERT_TRUE(middle.make_action(tavum::shogi::kifu::KifuAction(played)));
  // Both records have the position of interest at their root, so the checks below can use root_id
  // for either.
  const Kifu records[] = {Kifu(tavum::shogi::BoardSfen()), Kifu(middle.to_board_sfen())};
  for (const Kifu& kifu : records) {
    KifuEditSession session(workspace::LegalWorkspace::create(kifu, false));
    sessions::kifu_edit::ReviewSettings settings{std::string(GetParam().name), GetParam().path,
                                                 GetParam().options, 0, 2};
    auto started = runtime.block_on(session.start_review(runtime, settings, registered(), channel.first));
    ASSERT_TRUE(started && *started);
    // Asks for a score and a move as well as the phase, because a first report may lack either
    // one.
    const auto shows_a_line = [&] {
      const auto state = session.review_state();
      const auto* thinking = std::get_if<sessions::kifu_edit::ReviewPhase::Thinking>(&state.phase.variant());
      return thinking && thinking->current_info && thinking->current_info->score &&
             !thinking->display_pvs.empty() && !thinking->display_pvs[0].moves.empty();
    };
    // The phase goes into the message, so an engine that failed to start shows its error there and
    // not just a timeout.
    ASSERT_TRUE(wait_for(shows_a_line, std::chrono::seconds(60)))
        << "no line shown; phase " << tavum::json::serialize(session.review_state().phase).value_or("?");
    // Read afresh, so this may be a later report than the one that ended the wait; the checks
    // below all use this one copy.
    const auto state = session.review_state();
    const auto& thinking = std::get<sessions::kifu_edit::ReviewPhase::Thinking>(state.phase.variant());
    expect_replays(kifu, kifu.root_id(), thinking.display_pvs[0]);
    // The report, its variation and what the record stores all carry one (Black's) view.
    if (!thinking.current_info->pv.empty() && thinking.current_info->pv[0].score) {
      EXPECT_EQ(thinking.current_info->pv[0].score->value, thinking.current_info->score->value);
    }
    runtime.block_on(session.stop_review_async());
    const auto stored = session.with_workspace(
        [&](workspace::LegalWorkspace& w) { return w.kifu().node_analyses().contains(w.kifu().root_id()); });
    EXPECT_TRUE(stored);
    EXPECT_EQ(session.review_state().phase,
              sessions::kifu_edit::ReviewPhase(sessions::kifu_edit::ReviewPhase::Stopped{}));
  }
}

TEST_P(RealEngineSessions, TwentyMovesAnalysedAt200MsEachStoreAnAnalysisOnEveryNode) {
  auto kifu = Kifu::from_moves(tavum::shogi::BoardSfen(), opening(20));
  ASSERT_TRUE(kifu);
  sessions::analysis::AnalysisSettings settings;
  settings.engine_profile = std::string(GetParam().name);
  settings.engine_path = GetParam().path;
  settings.engine_options = GetParam().options;
  settings.think_time_ms = 200;
  sessions::analysis::AnalysisSession session(workspace::LegalWorkspace::create(*kifu, false), settings);
  session.spawn_task(runtime, channel.first, registered());
  // Error ends the wait too, so a failed run is reported by the next check at once and not after
  // the full bound. Searching 21 nodes at 200 ms takes about 4.2 seconds; the rest of the 120
  // allows for starting up and slow machines.
  ASSERT_TRUE(wait_for(
      [&] {
        const sessions::analysis::AnalysisProgress progress = session.progress();
        const auto& phase = progress.phase.variant();
        return std::holds_alternative<sessions::analysis::AnalysisPhase::Completed>(phase) ||
               std::holds_alternative<sessions::analysis::AnalysisPhase::Error>(phase);
      },
      std::chrono::seconds(120)));
  EXPECT_EQ(session.progress().phase,
            sessions::analysis::AnalysisPhase(sessions::analysis::AnalysisPhase::Completed{}));
  // The session is moved from here and must not be used afterwards; the record is read from the
  // workspace it gives back.
  auto workspace = runtime.block_on(
      sessions::analysis::AnalysisSession::into_workspace_async(std::move(session), channel.first));
  ASSERT_TRUE(workspace);
  const auto rows = workspace->kifu().mainline_ids();
  // Twenty moves make 21 nodes, because the starting position counts as one and needs an analysis
  // too.
  ASSERT_EQ(rows.size(), 21u);
  for (const NodeId& node : rows) {
    const auto& analyses = workspace->kifu().node_analyses();
    ASSERT_TRUE(analyses.contains(node)) << "node " << node.text() << " has no analysis";
  }
}

// The engine name becomes part of the test name, where googletest accepts only letters, digits and
// underscores, so a new entry must keep to those and be unique.
INSTANTIATE_TEST_SUITE_P(Engines, RealEngineSessions, ::testing::ValuesIn(real_engines()),
                         [](const auto& engine) { return std::string(engine.param.name); });

}  // namespace real_engines_test
}  // namespace
}  // namespace tavum::app::state::session
