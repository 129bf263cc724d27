// The kind of a score an engine reports in an "info" line: centipawns or mate distance, exact or a
// bound. A sign-only mate knows the winner but not the distance.
//
//   usi::ScoreKind kind = usi::ScoreKind::MateSignOnly;
//   usi::score_kind_name(kind);   // "MateSignOnly"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tavum_json/describe.hpp"

namespace usi {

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

// The module of the protocol layer's types in the interface type catalogue.
inline constexpr std::string_view kProtocolModule = "usi::protocol::command";

// JSON form: the name of the value, "CpExact".
inline auto describe(tavum::json::type_tag<ScoreKind>) {
  return tavum::json::unit_enum<ScoreKind>(
      {"ScoreKind", kProtocolModule, " Represents a kind of \"score\" parameter value in \"info\" command."},
      "CpExact", "CpLowerbound", "CpUpperbound", "MateExact", "MateSignOnly", "MateLowerbound", "MateUpperbound");
}

}  // namespace usi
