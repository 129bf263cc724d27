// Searches of real USI engines, run as black boxes: Debian's gpsshogi and fairy-stockfish.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "src/record/core/board_sfen.hpp"
#include "src/record/core/rules.hpp"
#include "src/engine_client/display.hpp"
#include "src/engine_client/handshake.hpp"
#include "src/engine_client/search.hpp"
#include "src/engine_client/testing.hpp"

namespace tavum::shogi::usi {
namespace {
namespace search_real_engines_test {

using namespace std::chrono_literals;
using testing::run;

constexpr std::chrono::seconds kSearchEngineTimeout{60};
constexpr std::chrono::seconds kSearchConversation = 4 * kSearchEngineTimeout;

struct Peer {
  std::string_view name;
  std::filesystem::path path;
  OptionValues values;
};

// gpsusi keeps the options it is given in one file for all its runs, so its defaults are whatever an
// earlier run set: every option these tests rely on is set here. With its opening book on it answers
// a book position at once, even "go infinite", and reports nothing.
const Peer kPeers[] = {
    {"gpsshogi", "/usr/games/gpsusi",
     {{OptionKey{"BookDepth"}, OptionValue::integer(0)}, {OptionKey{"Thread"}, OptionValue::integer(1)}}},
    {"fairy-stockfish", "/usr/games/fairy-stockfish", {{OptionKey{"Hash"}, OptionValue::integer(16)}}},
};

// The even start, and a middle game (both kings moved, White's rook on 4b) reached from it.
const std::vector<std::string_view> kEven = {};
const std::vector<std::string_view> kMiddleGame = {"7g7f", "3c3d", "2g2f", "4c4d", "2f2e", "2b3c",
                                                   "3i4h", "8b4b", "5i6h", "5a6b", "6h7h", "6b7b"};

std::string position_text(const std::vector<std::string_view>& moves) {
  std::string text = "startpos";
  if (!moves.empty()) text += " moves";
  for (std::string_view move : moves) text += " " + std::string(move);
  return text;
}

Position position_after(const std::vector<std::string_view>& moves) {
  Position position = Position::from_board_sfen(BoardSfen());
  for (std::string_view move : moves) {
    EXPECT_TRUE(position.make_action(kifu::KifuAction{*rules::Move::from_usi(move)}).has_value()) << move;
  }
  return position;
}

// A searched position: the text the engine is told ("startpos moves ..." or an SFEN) and the same
// position on our side, on which the engine's variations must play.
struct Searched {
  std::string text;
  Position position;
};

Searched by_moves(const std::vector<std::string_view>& moves) { return {position_text(moves), position_after(moves)}; }

// The same middle game given as an SFEN, without the moves that led to it.
Searched by_sfen(const std::vector<std::string_view>& moves) {
  const BoardSfen sfen = position_after(moves).to_board_sfen();
  return {sfen.text(), Position::from_board_sfen(sfen)};
}

class RealSearchTest : public ::testing::TestWithParam<Peer> {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(GetParam().path)) GTEST_SKIP() << GetParam().path << " is not installed";
  }
  std::optional<UsiEngine> started(const std::string& text) {
    auto engine = run(runtime, start(runtime, GetParam().path, EnginePosition{text, resolve_startpos(text), {}},
                                     GetParam().values, kSearchEngineTimeout),
                      kSearchConversation);
    if (!engine) {
      ADD_FAILURE() << engine.error().display_text();
      return std::nullopt;
    }
    return std::move(*engine);
  }

  async::Runtime runtime;
};

// Every report the search publishes, until the reports close with the search's end.
async::Task<std::vector<SearchInfo>> collect(async::Subscriber<SearchInfo> reports) {
  std::vector<SearchInfo> seen;
  while (auto report = co_await reports.next()) seen.push_back(std::move(*report));
  co_return seen;
}

TEST_P(RealSearchTest, OneSecondSearchGivesALegalMoveAndReadableVariations) {
  for (const Searched& searched : {by_moves(kEven), by_moves(kMiddleGame), by_sfen(kMiddleGame)}) {
    SCOPED_TRACE(searched.text);
    auto engine = started(searched.text);
    ASSERT_TRUE(engine.has_value());
    auto [finished_tx, finished_rx] = async::signal();
    auto [reports_tx, reports_rx] = async::latest_channel<SearchInfo>();
    auto watcher = runtime.spawn(collect(std::move(reports_rx)));
    search(*engine, SearchMode::normal(TimeLimit<SearchClock>::finite(Byoyomi{0s, 0s, 1s})), std::move(finished_tx),
           std::move(reports_tx), 100ms);
    ASSERT_TRUE(run(runtime, finished_rx.receive(), kSearchConversation).has_value());
    auto stopped = run(runtime, stop_search(std::move(*engine)), kSearchConversation);
    ASSERT_TRUE(stopped.has_value()) << stopped.error().display_text();
    std::vector<SearchInfo> reports = *run(runtime, watcher.join());
    reports.push_back(stopped->result.info);

    const Position& position = searched.position;
    const BestMove* best = stopped->result.bestmove ? stopped->result.bestmove->get_if<BestMove>() : nullptr;
    ASSERT_NE(best, nullptr);
    EXPECT_TRUE(position.is_legal_move(best->best)) << best->best.to_usi();

    bool readable = false;
    for (const SearchInfo& report : reports) {
      if (!report.score || report.pv.empty() || report.pv[0].moves.empty()) continue;
      const DisplayPvs shown = display_pvs_for_info(report, position, std::nullopt);
      EXPECT_FALSE(shown.conversion_failed);
      readable = readable || shown.pvs[0].move_texts.size() == report.pv[0].moves.size();
    }
    EXPECT_TRUE(readable) << "no report with a score and a variation that plays on the position";
  }
}

TEST_P(RealSearchTest, InfiniteSearchEndsAtStop) {
  auto engine = started(position_text(kEven));
  ASSERT_TRUE(engine.has_value());
  auto [finished_tx, finished_rx] = async::signal();
  auto [reports_tx, reports_rx] = async::latest_channel<SearchInfo>();
  search(*engine, SearchMode::normal(TimeLimit<SearchClock>::infinite()), std::move(finished_tx),
         std::move(reports_tx), 100ms);
  // Let it search a while; it must not end on its own.
  EXPECT_FALSE(runtime.block_on(finished_rx.receive(), runtime.clock().after(500ms)).has_value());
  const auto asked = std::chrono::steady_clock::now();
  auto stopped = run(runtime, stop_search(std::move(*engine)), kSearchConversation);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  // How fast the engine answers is measured here, not asserted: the machine may be loaded.
  RecordProperty("stop_to_result_ms", static_cast<int>(took.count()));
  ASSERT_TRUE(stopped.has_value()) << stopped.error().display_text();
  EXPECT_TRUE(stopped->result.bestmove.has_value());
}

TEST_P(RealSearchTest, AnEngineKilledMidSearchIsProcessExited) {
  auto engine = started(position_text(kEven));
  ASSERT_TRUE(engine.has_value());
  auto [finished_tx, finished_rx] = async::signal();
  auto [reports_tx, reports_rx] = async::latest_channel<SearchInfo>();
  search(*engine, SearchMode::normal(TimeLimit<SearchClock>::infinite()), std::move(finished_tx),
         std::move(reports_tx), 100ms);
  ASSERT_EQ(::kill(engine->child->pid(), SIGKILL), 0);
  EXPECT_TRUE(run(runtime, finished_rx.receive(), kSearchConversation).has_value());
  auto stopped = run(runtime, stop_search(std::move(*engine)), kSearchConversation);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error(), UsiError(UsiError::ProcessExited{}));
}

INSTANTIATE_TEST_SUITE_P(Peers, RealSearchTest, ::testing::ValuesIn(kPeers),
                         [](const auto& peer) { return peer.param.name == "gpsshogi" ? "Gpsshogi" : "FairyStockfish"; });

}  // namespace search_real_engines_test
}  // namespace
}  // namespace tavum::shogi::usi
