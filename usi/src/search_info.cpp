/*
 * Looks up a TerminalKind's name by its numeric value, so the entries must follow the order of
 * those values.
 */
#include "usi/search_info.hpp"

#include <array>

namespace usi {

std::string_view terminal_kind_name(TerminalKind kind) {
  static constexpr std::array<std::string_view, kTerminalKindCount> kNames = {"Mate", "Resign",
                                                                              "DeclarationWin"};
  return kNames[static_cast<std::size_t>(kind)];
}

}  // namespace usi
