// The application position's whole-position searches: a legal-move search that succeeds at once or
// must try everything, the checkmate and repetition test after a move, the candidate sources the KI2
// notation asks for, and the validation of a start SFEN.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "src/record/core/board_sfen.hpp"
#include "src/record/kifu/position.hpp"

namespace {

using tavum::shogi::BoardSfen;
using tavum::shogi::Position;

Position position_of(std::string_view sfen) {
  auto board_sfen = BoardSfen::create(sfen);
  if (!board_sfen) std::abort();
  return Position::from_board_sfen(*board_sfen);
}

// A middle-game position with many pieces in hand, so a failed search has many drops to try.
constexpr std::string_view kMiddleGame =
    "ln1g3nl/1r1s1kg2/p2ppsbpp/2p2pp2/1p7/2P1P1P2/PPBP1P1PP/2G1S2R1/LN2KGSNL b - 31";
// Black is mated: every board move and every drop of the four pieces in hand is tried and refused.
constexpr std::string_view kMatedWithHand = "4k4/9/9/9/9/9/4p4/4g4/4K4 b RBGS 1";

void BM_HasLegalMoveEvenGame(benchmark::State& state) {
  const Position position = position_of("startpos");
  for (auto _ : state)
    benchmark::DoNotOptimize(position.has_legal_move());
}
BENCHMARK(BM_HasLegalMoveEvenGame);

void BM_HasLegalMoveNone(benchmark::State& state) {
  const Position position = position_of(kMatedWithHand);
  for (auto _ : state)
    benchmark::DoNotOptimize(position.has_legal_move());
}
BENCHMARK(BM_HasLegalMoveNone);

void BM_DetectGameEndWithLongHistory(benchmark::State& state) {
  const Position position = position_of(kMiddleGame);
  std::vector<tavum::shogi::RepetitionEntry> history(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < history.size(); ++i)
    history[i].text = position.rules_position().fmt() + "x";
  for (auto _ : state)
    benchmark::DoNotOptimize(tavum::shogi::detect_game_end(history, position));
}
BENCHMARK(BM_DetectGameEndWithLongHistory)->Arg(100)->Arg(1000);

void BM_CandidateSources(benchmark::State& state) {
  Position position = position_of("4k4/9/9/9/9/9/9/9/3GKG3 b - 1");
  const auto to = *shogi::Square::from_sfen("5h");
  for (auto _ : state)
    benchmark::DoNotOptimize(position.candidate_sources(shogi::PieceType::Gold, shogi::Color::Black, to));
}
BENCHMARK(BM_CandidateSources);

void BM_BoardSfenCreate(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(BoardSfen::create(kMiddleGame));
}
BENCHMARK(BM_BoardSfenCreate);

}  // namespace
