// The option values the built-in profile gives its engine: the machine's defaults (builtin.hpp) and
// what a local game needs of the engine's time and book options.
//
//   OptionValues values = builtin_profile_options(util::host_system_info(), builtin_path);
//   // the defaults and {"NetworkDelay": Int(0), "NetworkDelay2": Int(120), "BookFile": Str("no_book")}
//   // where no book lies beside the engine
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "src/app/state/engine_profiles/types.hpp"
#include "src/util/system_info.hpp"

namespace tavum::app::state::engine_profiles {

// Where the engine looks for its book unless told otherwise, below its program's folder.
inline constexpr std::string_view kBuiltinBookRelativePath = "book/standard_book.db";

// What the built-in engine takes off every move for the way its "bestmove" travels to the clock. The
// engine's own default (1120 ms) allows for a network between it and a tournament server; here it
// answers through a local pipe: with no margin its "bestmove" came 0-13 ms late at a load of 40 on 8
// cores and at most 83 ms late at 27 under a heavier mix. 120 ms keeps well over that worst (and the
// game clock's grace second lies beyond it) while a 1 s byoyomi still gets about 0.9 s of thought.
inline constexpr std::int32_t kBuiltinNetworkDelay2Milliseconds = 120;

// builtin_default_options(machine), then "NetworkDelay" 0 and "NetworkDelay2" above, and "BookFile"
// "no_book" unless a book lies where the engine at `engine_path` reads it, so that the engine does not
// look for a book that was never installed. Of these only Threads and USI_Hash are the user's to
// change; the rest is worked out anew at every start.
OptionValues builtin_profile_options(const util::SystemInfo& machine,
                                     const std::optional<std::filesystem::path>& engine_path);

}  // namespace tavum::app::state::engine_profiles
