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

#include "shogi/json.hpp"
#include "shogi/moves.hpp"
#include "shogi/types.hpp"
#include "tavum_json/describe.hpp"
#include "usi/score_kind.hpp"
#include "usi/time.hpp"

namespace usi {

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

// JSON forms. A report is written with every key, an absent value as null; reading needs "pv" and
// "timestamp" and takes a missing key of the others as absent.
inline constexpr std::string_view kSearchInfoModule = "usi::search_info";

// Written as the array [value, kind].
inline auto describe(tavum::json::type_tag<EvalScore>) {
  return tavum::json::tuple_struct<EvalScore>({"EvalScore", kSearchInfoModule, ""}, &EvalScore::value,
                                              &EvalScore::kind);
}

inline auto describe(tavum::json::type_tag<TerminalKind>) {
  return tavum::json::unit_enum<TerminalKind>({"TerminalKind", kSearchInfoModule, ""}, "Mate", "Resign",
                                              "DeclarationWin");
}

inline auto describe(tavum::json::type_tag<TerminalResult>) {
  namespace json = tavum::json;
  return json::record<TerminalResult>(
      {"TerminalResult", kSearchInfoModule, ""}, json::field("kind", &TerminalResult::kind),
      json::field("winner", &TerminalResult::winner), json::field("plies", &TerminalResult::plies));
}

inline auto describe(tavum::json::type_tag<Pv>) {
  namespace json = tavum::json;
  return json::record<Pv>({"Pv", kSearchInfoModule, ""}, json::field("moves", &Pv::moves),
                          json::field("score", &Pv::score), json::field("text", &Pv::text),
                          json::field("terminal", &Pv::terminal));
}

inline auto describe(tavum::json::type_tag<SearchInfo>) {
  namespace json = tavum::json;
  return json::record<SearchInfo>(
      {"SearchInfo", kSearchInfoModule, ""}, json::field("depth", &SearchInfo::depth),
      json::field("seldepth", &SearchInfo::seldepth), json::field("currmove", &SearchInfo::currmove),
      json::field("nodes", &SearchInfo::nodes), json::field("nps", &SearchInfo::nps),
      json::field("score", &SearchInfo::score), json::field("time", &SearchInfo::time),
      json::field("hashfull", &SearchInfo::hashfull), json::field("pv", &SearchInfo::pv),
      json::field("timestamp", &SearchInfo::timestamp),
      json::field("terminal", &SearchInfo::terminal).defaulted());
}

}  // namespace usi
