/*
 * Maps a ScoreKind to its name by position, so the table must follow the order of the enum's
 * values.
 */
#include "usi/score_kind.hpp"

#include <array>

namespace usi {

std::string_view score_kind_name(ScoreKind kind) {
  static constexpr std::array<std::string_view, kScoreKindCount> kNames = {
      "CpExact",      "CpLowerbound",   "CpUpperbound",  "MateExact",
      "MateSignOnly", "MateLowerbound", "MateUpperbound"};
  return kNames[static_cast<std::size_t>(kind)];
}

}  // namespace usi
