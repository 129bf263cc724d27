/*
 * Answers calls whose name starts with the window prefix from a fixed table of JSON texts, with
 * null for a name the table lacks; any other name gets no answer at all.
 */
#include "tavum_shell/windowless_calls.hpp"

#include <array>
#include <utility>

#include "tavum_log/log.hpp"

namespace tavum::shell {
namespace {

constexpr std::string_view kWindowlessTarget = "tavum_shell::windowless";
// The bar belongs to the prefix, so plugin:windowx|close does not match.
constexpr std::string_view kPrefix = "plugin:window|";

// Questions about the window have a fixed answer; everything else does nothing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kAnswers{{
    {"is_maximized", "false"},
    {"is_minimized", "false"},
    {"is_fullscreen", "false"},
    {"is_focused", "true"},
    {"is_visible", "true"},
    {"is_decorated", "false"},
    {"is_resizable", "true"},
    {"is_closable", "true"},
    {"scale_factor", "1"},
    {"title", "\"盤翠\""},
}};

}  // namespace

std::optional<Answer> answer_windowless_call(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  const std::string_view call = name.substr(kPrefix.size());
  log::debug(kWindowlessTarget, "no window here: {} does nothing", name);
  for (const auto& [known, value] : kAnswers) {
    // The value is JSON text, so the title carries its own quotes.
    if (call == known) return Answer{true, std::string{value}};
  }
  return Answer{true, "null"};
}

}  // namespace tavum::shell
