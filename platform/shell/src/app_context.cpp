/*
 * Reads a version text as exactly three unsigned decimal numbers joined by single dots, and gives
 * no value for text of another shape.
 */
#include "tavum_shell/app_context.hpp"

#include <charconv>

namespace tavum::shell {

std::optional<SemanticVersion> parse_version(std::string_view text) {
  unsigned parts[3]{};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') return std::nullopt;
      ++at;
    }
    if (at == end || *at < '0' || *at > '9') return std::nullopt;
    auto [next, error] = std::from_chars(at, end, parts[i]);
    // A part too large for unsigned ends here, not wrapped round.
    if (error != std::errc{}) return std::nullopt;
    at = next;
  }
  if (at != end) return std::nullopt;
  return SemanticVersion{parts[0], parts[1], parts[2]};
}

}  // namespace tavum::shell
