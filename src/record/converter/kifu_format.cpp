/*
 * Looks up the short name by the format's numeric value, so `kTexts` must follow the enum's
 * declaration order.
 */
#include "src/record/converter/kifu_format.hpp"

#include <array>
#include <cstddef>

namespace tavum::shogi::converter {

std::string_view kifu_format_display_text(KifuFormat format) {
  static constexpr std::array<std::string_view, 6> kTexts = {"KIF", "KI2", "CSA", "JKF", "SFEN", "Unknown"};
  return kTexts[static_cast<std::size_t>(format)];
}

}  // namespace tavum::shogi::converter
