// The bodies of the record-file commands, which the command table names.
//
//   family.add<void, AppError, std::string>(FileCommand::save_kifu_file, ..., &file::save_kifu_file);
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "src/app/commands/internal/app_error.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/internal/command_names.hpp"
#include "src/app/state/file/file_state.hpp"
#include "src/record/converter/kifu_format.hpp"
#include "tavum_async/task.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_FILE_COMMANDS(X) \
  X(get_file_context) \
  X(set_current_file) \
  X(open_kifu_file) \
  X(save_kifu_file) \
  X(drop_partly_read_mark) \
  X(kifu_file_exists) \
  X(create_new_kifu) \
  X(set_auto_save_enabled) \
  X(set_confirm_analysis_overwrite) \
  X(load_kifu_from_clipboard) \
  X(copy_kifu_to_clipboard) \
  X(copy_current_sfen_to_clipboard)

namespace tavum::app::commands {
TAVUM_COMMAND_FAMILY(FileCommand, TAVUM_FILE_COMMANDS)
}  // namespace tavum::app::commands

namespace tavum::app::commands::file {

inline constexpr std::string_view kFileCommands = "tavum_lib::app::commands::file";

using internal::CallContext;
template <class R>
using Outcome = std::expected<R, AppError>;

// The file state and its two settings.
// Shown as it is: a current or recent path that is not valid UTF-8 never keeps the state from the
// interface.
async::Task<Outcome<internal::Shown<state::file::FileState>>> get_file_context(CallContext call);
async::Task<Outcome<void>> set_current_file(CallContext call, std::optional<std::string> path);
async::Task<Outcome<bool>> kifu_file_exists(CallContext call, std::string path);
async::Task<Outcome<void>> set_auto_save_enabled(CallContext call, bool enabled);
async::Task<Outcome<void>> set_confirm_analysis_overwrite(CallContext call, bool enabled);

// Another record into the editor: the session switches, and the current file with it.
async::Task<Outcome<void>> open_kifu_file(CallContext call, std::string path);
async::Task<Outcome<void>> create_new_kifu(CallContext call);
async::Task<Outcome<shogi::converter::KifuFormat>> load_kifu_from_clipboard(CallContext call);

// The active record out: to its file, or to the clipboard as KIF or as the current SFEN.
// A record read only in part (`FileState::partly_read`) is never written over the file it came from:
// that save is refused until `drop_partly_read_mark` records the user's word that it may be.
async::Task<Outcome<void>> save_kifu_file(CallContext call, std::string path);
async::Task<Outcome<void>> drop_partly_read_mark(CallContext call);
async::Task<Outcome<void>> copy_kifu_to_clipboard(CallContext call);
async::Task<Outcome<void>> copy_current_sfen_to_clipboard(CallContext call);

}  // namespace tavum::app::commands::file
