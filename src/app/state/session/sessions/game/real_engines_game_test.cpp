// Games against real USI engines as black boxes: the built-in TavumEngine against Debian's
// fairy-stockfish with pondering, and a user against TavumEngine. The game clock is the machine's.
// (Debian's gpsusi ends itself on "go ponder" with times, "unknown option in go ponder", so it cannot
// be the pondering peer: such a game ends as an engine failure.)
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shogi/position.hpp"
#include "src/app/state/session/sessions/game/task.hpp"
#include "src/engine_client/testing.hpp"

namespace tavum::app::state::session::sessions::game {
namespace {
namespace real_engines_game_test {

using namespace std::chrono_literals;
namespace usi = tavum::shogi::usi;
using tavum::shogi::kifu::TimeControl;

// An absolute path, so the peer is found without a PATH lookup; the same value serves the presence
// check and the engine's configuration.
const std::filesystem::path kPeer = "/usr/games/fairy-stockfish";
// Ends the wait of the engine-against-engine test even if neither side wins, and scales its time
// limit: 150 moves at 3 s each allow 450 s.
constexpr std::uint32_t kMoveCap = 150;

// The engines' options: one thread and a small hash each.
GameEngineConfig tavum_engine() {
  return {"TavumEngine", TAVUM_ENGINE_PROGRAM,
          {{usi::OptionKey{"Threads"}, usi::OptionValue::integer(1)},
           {usi::OptionKey{"USI_Hash"}, usi::OptionValue::integer(16)}}};
}
GameEngineConfig peer_engine() {
  return {"fairy-stockfish", kPeer,
          {{usi::OptionKey{"Threads"}, usi::OptionValue::integer(1)},
           {usi::OptionKey{"USI_Hash"}, usi::OptionValue::integer(16)}}};
}
// Name and path are copied from the configuration itself, so the registered engine and the one the
// game is configured with cannot drift apart.
engine_profiles::RegisteredEngine registered_as(const GameEngineConfig& engine) {
  return {{}, engine.profile_name, engine.engine_path};
}

bool engines_missing() {
  for (const auto& path : {std::filesystem::path(TAVUM_ENGINE_PROGRAM), kPeer}) {
    if (!std::filesystem::exists(path)) return true;
  }
  return false;
}

// Children of this process whose program is one of the engines.
std::size_t engine_children() {
  // Walks /proc and reads the first four fields of each stat file: pid, name, state and parent
  // pid. Only direct children count. A child that has exited but was not yet reaped still has its
  // entry, so a result of 0 means the engines were also waited for.
  std::size_t found = 0;
  const std::string parent = std::to_string(::getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, ppid;
    // Entries of /proc that are not processes have no such stat file; the read fails and they are
    // passed over, as is a process that vanishes during the walk.
    if (!(stat >> pid >> name >> state >> ppid)) continue;
    // The kernel puts the name in parentheses, hence a search instead of a comparison. It also
    // cuts names to 15 characters, which "fairy-stockfish" just fits.
    if (ppid == parent && (name.find("fairy-stockfish") != std::string::npos || name.find("TavumEngine") != std::string::npos))
      ++found;
  }
  return found;
}

// Polls every 10 ms on the calling thread. The condition is tested before the deadline, so it is
// evaluated at least once even with a bound of zero.
bool within(std::chrono::steady_clock::duration bound, const std::function<bool()>& happened) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  while (!happened()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class RealEngineGame : public ::testing::Test {
 protected:
  // On CI a missing engine fails the test, so these games cannot silently drop out there; on other
  // machines the test is skipped.
  void SetUp() override {
    if (!engines_missing()) return;
    if (std::getenv("CI") != nullptr) FAIL() << "TavumEngine or " << kPeer << " is missing";
    GTEST_SKIP() << "TavumEngine or " << kPeer << " is not installed";
  }

  // Both engines' registrations go to the task launcher, while the configuration goes to the
  // session. The receiver of the updates is kept in the fixture so that the channel stays open;
  // the tests poll snapshots instead of reading it.
  void start(GameConfig config, RegisteredGameEngines engines) {
    auto notes = async::unbounded_channel<SessionUpdate>();
    notes_.emplace(std::move(notes.second));
    session.emplace(GameSession::create(
        workspace::legal::LegalWorkspace::create(tavum::shogi::kifu::Kifu(tavum::shogi::BoardSfen()), false),
        std::move(config), notes.first, runtime.clock(), game_task_launcher(runtime, std::move(engines))));
    session->begin();
  }
  // Consumes the session: it is moved into the handover, and the then empty shell is dropped.
  // Anything needed from a snapshot has to be read before this call.
  workspace::legal::LegalWorkspace finish() {
    auto handed = runtime.block_on(GameSession::into_workspace_async(std::move(*session)));
    session.reset();
    return std::move(*handed);
  }

  // Declared first and therefore destroyed last: the session is built on this runtime's clock and
  // launcher.
  async::Runtime runtime;
  std::optional<GameSession> session;
  std::optional<async::Receiver<SessionUpdate>> notes_;
};

TEST_F(RealEngineGame, TavumEngineAgainstFairyStockfishWithPonderPlaysAReplayableGame) {
  GameConfig config;
  config.players = {PlayerType::Engine, PlayerType::Engine};
  // No main time and no increment, only 200 ms of byoyomi per move, which keeps the game short.
  config.time_control = TimeControl{DurationMS(0), DurationMS(0), std::nullopt, DurationMS(200)};
  config.black_engine = tavum_engine();
  config.white_engine = peer_engine();
  config.ponder = true;
  start(config, RegisteredGameEngines{registered_as(*config.black_engine), registered_as(*config.white_engine)});

  ASSERT_TRUE(within(kMoveCap * 3s, [&] {
    const auto shown = session->snapshot();
    return shown.game_end.has_value() || shown.moves_played >= kMoveCap;
  }));
  // Stays empty when the wait ended at the move cap; then there is no reason to check and the game
  // is handed over unfinished.
  const auto end = session->snapshot().game_end;
  if (end) {
    EXPECT_NE(end->reason, tavum::shogi::kifu::GameEndReason::EngineFailed);
    EXPECT_NE(end->reason, tavum::shogi::kifu::GameEndReason::IllegalMove);
  }
  const auto record = finish();

  // The main line replays on the rules library from the start.
  auto position = ::shogi::Position::from_sfen(std::string(tavum::shogi::hirate_sfen()));
  // The replay uses a position of its own, so legality is not judged by the session that recorded
  // the moves.
  ASSERT_TRUE(position.has_value());
  std::size_t moves = 0;
  const auto* node = record.kifu().node(record.kifu().root_id());
  while (node != nullptr && !node->children.empty()) {
    // The first child continues the main line; other children would be variations.
    node = record.kifu().node(node->children.front());
    if (node == nullptr || !node->last_action) break;
    // Actions other than moves, such as the one that ends the game, are neither replayed nor
    // counted.
    if (const auto* move = std::get_if<::shogi::Move>(&*node->last_action)) {
      ASSERT_TRUE(position->make_move(*move).has_value()) << "move " << moves + 1 << " is not legal";
      ++moves;
    }
  }
  // Without this a record with no moves would pass, since the loop above would check nothing.
  EXPECT_GT(moves, 10u);
  // Engines may take a moment to exit after the handover, so their number is polled for up to 20
  // s.
  EXPECT_TRUE(within(20s, [] { return engine_children() == 0; })) << "an engine process was left";
  EXPECT_FALSE(usi::testing::has_zombie_child());
}

TEST_F(RealEngineGame, AUserPlaysAFewMovesAgainstTavumEngine) {
  GameConfig config;
  config.players = {PlayerType::Human, PlayerType::Engine};
  config.time_control = TimeControl{DurationMS(0), DurationMS(0), std::nullopt, DurationMS(300)};
  config.white_engine = tavum_engine();
  start(config, RegisteredGameEngines{std::nullopt, registered_as(*config.white_engine)});

  // Waits until Black is to move, exactly `played` moves are made and White's engine is no longer
  // active. The exact count keeps a snapshot from before the engine's reply from passing.
  const auto on_turn = [&](std::uint32_t played) {
    return within(30s, [&] {
      const auto shown = session->snapshot();
      const auto* playing = std::get_if<GameState::Playing>(&shown.state.variant());
      return playing && playing->current_turn == Color::Black && shown.moves_played == played &&
             !(shown.white_engine_thinking && shown.white_engine_thinking->is_active);
    });
  };
  // Source and destination square of each of the user's moves, clicked one after the other.
  const char* const moves[][2] = {{"7g", "7f"}, {"2g", "2f"}, {"6g", "6f"}};
  std::uint32_t played = 0;
  for (const auto& move : moves) {
    ASSERT_TRUE(on_turn(played)) << "the engine did not answer move " << played;
    ASSERT_EQ(session->click_square(*shogi::rules::Square::from_sfen(move[0])), true);
    ASSERT_EQ(session->click_square(*shogi::rules::Square::from_sfen(move[1])), true);
    // One move by the user and one reply, so the expected counts run 0, 2, 4, 6.
    played += 2;
  }
  ASSERT_TRUE(on_turn(played));
  ASSERT_TRUE(session->resign(Color::Black).has_value());
  ASSERT_TRUE(within(10s, [&] { return session->snapshot().game_end.has_value(); }));
  const auto record = finish();
  // The root counts too: 1 root + 6 moves + 1 end = 8 nodes.
  EXPECT_EQ(record.kifu().nodes().size(), 8u) << "six moves and the end";
  EXPECT_TRUE(within(20s, [] { return engine_children() == 0; }));
}

}  // namespace real_engines_game_test
}  // namespace
}  // namespace tavum::app::state::session::sessions::game
