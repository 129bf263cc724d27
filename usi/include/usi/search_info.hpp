// What an engine reports while it searches: the search report (`SearchInfo`) with its scores
// (`EvalScore`), principal variations (`Pv`) and the conclusion a search may reach
// (`TerminalResult`). Records store reports whole; nothing here interprets them.
//
//   usi::SearchInfo info;
//   info.depth = 12;
//   info.score = usi::EvalScore{315, usi::ScoreKind::CpExact};
//   info.timestamp = usi::UnixTime::now();
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shogi/moves.hpp"
#include "shogi/types.hpp"
#include "usi/time.hpp"

namespace usi {

// Centipawns or mate distance, exact or a bound; a sign-only mate knows the winner but not the distance.
enum class ScoreKind : std::uint8_t {
  CpExact,
  CpLowerbound,
  CpUpperbound,
  MateExact,
  MateSignOnly,
  MateLowerbound,
  MateUpperbound,
};
inline constexpr std::size_t kScoreKindCount = 7;
std::string_view score_kind_name(ScoreKind kind);

// An evaluation: a value and what kind of value it is.
struct EvalScore {
  std::int32_t value = 0;
  ScoreKind kind = ScoreKind::CpExact;

  friend bool operator==(const EvalScore&, const EvalScore&) = default;
};

enum class TerminalKind : std::uint8_t { Mate, Resign, DeclarationWin };
inline constexpr std::size_t kTerminalKindCount = 3;
std::string_view terminal_kind_name(TerminalKind kind);

// The end a search saw coming: who wins, how, and after how many plies.
struct TerminalResult {
  TerminalKind kind = TerminalKind::Mate;
  ::shogi::Color winner = ::shogi::Color::Black;
  std::uint32_t plies = 0;

  friend bool operator==(const TerminalResult&, const TerminalResult&) = default;
};

// One principal variation (one MultiPV line).
struct Pv {
  std::vector<::shogi::Move> moves;
  std::optional<EvalScore> score;
  std::optional<std::string> text;
  std::optional<TerminalResult> terminal;

  friend bool operator==(const Pv&, const Pv&) = default;
};

// One search report; every measured value may be missing from the engine's line.
struct SearchInfo {
  std::optional<std::uint32_t> depth;
  std::optional<std::uint32_t> seldepth;
  std::optional<::shogi::Move> currmove;
  std::optional<std::uint64_t> nodes;
  std::optional<std::uint64_t> nps;
  std::optional<EvalScore> score;
  std::optional<DurationMS> time;
  std::optional<std::uint32_t> hashfull;  // per mille
  std::vector<Pv> pv;
  UnixTime timestamp;
  std::optional<TerminalResult> terminal;

  friend bool operator==(const SearchInfo&, const SearchInfo&) = default;
};

}  // namespace usi
