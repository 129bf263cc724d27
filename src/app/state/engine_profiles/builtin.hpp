// The built-in engine as a profile sees it: where its program lies and the option values it is given
// unless the user chose others.
//
//   std::optional<std::filesystem::path> path = resolve_builtin_engine_path(handle.resource_folder);
//   OptionValues values = builtin_default_options(util::host_system_info());
//   // {"Threads": Int(7), "USI_Hash": Int(1024), "USI_OwnBook": Bool(false)} on 8 cores and 16 GiB
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "src/app/state/engine_profiles/types.hpp"
#include "src/util/system_info.hpp"

namespace tavum::app::state::engine_profiles {

// Where the built-in engine's program lies below the resource folder.
inline constexpr std::string_view kBuiltinEngineRelativePath = "engines/TavumEngine-v1/TavumEngine";

// Of the built-in profile's option values, the user may change these, and only these survive a
// restart; the others are always the defaults.
inline constexpr std::string_view kBuiltinUserOptionKeys[] = {"Threads", "USI_Hash"};

// The built-in engine's program below `resource_folder`; none (logged at Error) when the folder is
// unknown. A missing file is logged at Warn and still given: the profile then shows its error.
std::optional<std::filesystem::path> resolve_builtin_engine_path(
    const std::optional<std::filesystem::path>& resource_folder);

// One search thread per processor but one, which is left to the program and the user's desktop (at
// least one); a sixteenth of the memory as hash, from 256 to 4096 MB; no book of the engine's own.
// Logged at Info.
OptionValues builtin_default_options(const util::SystemInfo& machine);

}  // namespace tavum::app::state::engine_profiles
