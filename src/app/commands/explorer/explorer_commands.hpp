// The bodies of the explorer's commands, which the command table names.
//
//   family.add<void, AppError>(ExplorerCommand::reload_explorer, ..., &explorer::reload_explorer);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/app/commands/explorer/command_support.hpp"
#include "src/app/commands/explorer/restore_result.hpp"
#include "src/app/commands/internal/command_names.hpp"
#include "src/app/state/explorer/types.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_EXPLORER_COMMANDS(X) \
  X(open_working_folder) \
  X(close_working_folder) \
  X(restore_explorer_working_folder) \
  X(set_explorer_display_mode) \
  X(set_explorer_sort_type) \
  X(count_explorer_hidden_files) \
  X(reload_explorer) \
  X(set_explorer_filter) \
  X(copy_explorer_items) \
  X(move_explorer_items) \
  X(delete_explorer_items) \
  X(rename_explorer_item) \
  X(toggle_explorer_expand) \
  X(create_explorer_folder) \
  X(create_explorer_kifu_file)

namespace tavum::app::commands {
TAVUM_COMMAND_FAMILY(ExplorerCommand, TAVUM_EXPLORER_COMMANDS)
}  // namespace tavum::app::commands

namespace tavum::app::commands::explorer {

// The view: the working folder chosen and rescanned, how the interface is asked to show it.
async::Task<Outcome<void>> open_working_folder(CallContext call, std::string path);
async::Task<Outcome<void>> reload_explorer(CallContext call);
async::Task<Outcome<void>> set_explorer_display_mode(CallContext call, state::explorer::ExplorerDisplayMode mode);
async::Task<Outcome<void>> set_explorer_sort_type(CallContext call, state::explorer::ExplorerSortType sort);
async::Task<Outcome<void>> set_explorer_filter(CallContext call, state::explorer::ExplorerFilter filter);
async::Task<Outcome<void>> toggle_explorer_expand(CallContext call, std::string path);

// The working folder as a whole.
async::Task<Outcome<RestoreWorkingFolderResult>> restore_explorer_working_folder(CallContext call);
async::Task<Outcome<void>> close_working_folder(CallContext call);
async::Task<Outcome<std::uint64_t>> count_explorer_hidden_files(CallContext call, std::vector<std::string> paths);

// The working folder's files.
async::Task<Outcome<void>> copy_explorer_items(CallContext call, std::vector<std::string> sources, std::string dest);
async::Task<Outcome<void>> move_explorer_items(CallContext call, std::vector<std::string> sources, std::string dest);
async::Task<Outcome<void>> delete_explorer_items(CallContext call, std::vector<std::string> paths);
async::Task<Outcome<void>> rename_explorer_item(CallContext call, std::string path, std::string new_name);
async::Task<Outcome<void>> create_explorer_folder(CallContext call, std::string parent_path, std::string name);
async::Task<Outcome<void>> create_explorer_kifu_file(CallContext call, std::string parent_path, std::string name);

}  // namespace tavum::app::commands::explorer
