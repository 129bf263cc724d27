// The bodies of the ten engine-profile commands. Each takes the engine-profiles part's write lock
// for its change; the five that change the list and the three that change one profile's engine or
// values save engine_profiles.json (reorder only when the order changed) and announce
// EngineProfiles; the two info commands save nothing and announce only a fetch they started.
//
//   family.add<void, AppError, EngineProfileId>(
//       EngineProfilesCommand::remove_engine_profile, {OrderLine::EngineProfiles}, " エンジンプロファイルを削除",
//       {param("id")}, &engine_profiles::remove_engine_profile);
//
// A refusal inside the list (the built-in profile, an unknown id, a name already held) is only
// logged and the command succeeds. The copy to save is taken with its store revision under the
// lock, so that of two overlapping saves the later change is the one the file ends with. A save that
// fails keeps the change in memory and still announces it, and the command answers
// {"Io":"「engine_profiles.json」を保存できませんでした"}; an announcement that fails answers EventEmit.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/commands/internal/command_names.hpp"
#include "src/app/commands/internal/app_error.hpp"
#include "src/app/state/engine_profiles/types.hpp"
#include "tavum_async/task.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_ENGINE_PROFILES_COMMANDS(X) \
  X(add_engine_profile) \
  X(remove_engine_profile) \
  X(rename_engine_profile) \
  X(copy_engine_profile) \
  X(reorder_engine_profiles) \
  X(check_engine_profile_info) \
  X(retry_engine_profile_info) \
  X(update_engine_profile_path) \
  X(update_engine_profile_option_values) \
  X(reset_engine_profile_option_values)

namespace tavum::app::commands {
TAVUM_COMMAND_FAMILY(EngineProfilesCommand, TAVUM_ENGINE_PROFILES_COMMANDS)
}  // namespace tavum::app::commands

namespace tavum::app::commands::internal {
struct CallContext;
}

namespace tavum::app::commands::engine_profiles {

inline constexpr std::string_view kEngineProfileCommandsModule = "tavum_lib::app::commands::engine_profiles";

using state::engine_profiles::EngineProfileId;
using internal::CallContext;
template <class T>
using Outcome = std::expected<T, AppError>;

async::Task<Outcome<EngineProfileId>> add_engine_profile(CallContext call);
async::Task<Outcome<void>> remove_engine_profile(CallContext call, EngineProfileId id);
async::Task<Outcome<void>> rename_engine_profile(CallContext call, EngineProfileId id,
                                                 tavum::shogi::kifu::EngineProfileName new_name);
async::Task<Outcome<std::optional<EngineProfileId>>> copy_engine_profile(CallContext call, EngineProfileId id);
async::Task<Outcome<void>> reorder_engine_profiles(CallContext call, std::vector<EngineProfileId> ids);
async::Task<Outcome<void>> check_engine_profile_info(CallContext call, EngineProfileId id);
async::Task<Outcome<void>> retry_engine_profile_info(CallContext call, EngineProfileId id);
async::Task<Outcome<void>> update_engine_profile_path(CallContext call, EngineProfileId id, std::string path);
async::Task<Outcome<void>> update_engine_profile_option_values(CallContext call, EngineProfileId id,
                                                               tavum::shogi::usi::OptionValues option_values);
async::Task<Outcome<void>> reset_engine_profile_option_values(CallContext call, EngineProfileId id);

}  // namespace tavum::app::commands::engine_profiles
