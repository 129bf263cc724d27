/*
 * Matches an entry to a path and rebuilds its option warnings; both work on the entry passed in
 * and take no lock themselves.
 */
#include "src/app/state/engine_profiles/entry.hpp"

#include <variant>

#include "src/app/state/file/file_state.hpp"

namespace tavum::app::state::engine_profiles {

bool path_equals(const EngineProfileEntry& entry, const std::filesystem::path& path) {
  return entry.path && file::same_path(*entry.path, path);
}

void recompute_warnings(EngineProfileEntry& entry) {
  const auto* fetched = std::get_if<EngineInfo::Fetched>(&entry.info.variant());
  if (fetched == nullptr) return;
  // Cleared first, so that a warning whose value was since corrected or removed does not linger.
  entry.option_warnings.clear();
  for (const auto& [key, value] : entry.option_values) {
    if (const auto warning = fetched->options.validate(key, value)) entry.option_warnings.emplace(key, *warning);
  }
}

}  // namespace tavum::app::state::engine_profiles
