// Two rules of one profile entry that the list and the fetch share: whether its path is a given one,
// and its warnings brought in line with its values.
//
//   if (path_equals(*entry, fetched_path)) entry->info = EngineInfo(std::move(fetched));
//   recompute_warnings(*entry);   // a Fetched entry's warnings are those of its values
#pragma once

#include <filesystem>

#include "src/app/state/engine_profiles/types.hpp"

namespace tavum::app::state::engine_profiles {

// True when the entry has a path and it names the same file as `path` component by component
// (`same_path`: a doubled or trailing separator makes no difference, letter case does).
bool path_equals(const EngineProfileEntry& entry, const std::filesystem::path& path);

// With a Fetched info: the warnings become those that the fetched options give the option values.
// Otherwise the warnings stay what they were.
void recompute_warnings(EngineProfileEntry& entry);

}  // namespace tavum::app::state::engine_profiles
