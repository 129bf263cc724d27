// The bodies of the two bug-report commands, which the command table names: the dump as text, and
// the dump put on the clipboard. `extra` is the crash screen's error text; every other caller passes
// none.
//
//   family.add<std::string, AppError, std::optional<std::string>>(BugReportCommand::get_bug_report, ..., &get_bug_report);
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "src/app/commands/internal/app_error.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/internal/command_names.hpp"
#include "tavum_async/task.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_BUG_REPORT_COMMANDS(X) \
  X(get_bug_report) \
  X(copy_bug_report_to_clipboard)

namespace tavum::app::commands {
TAVUM_COMMAND_FAMILY(BugReportCommand, TAVUM_BUG_REPORT_COMMANDS)
}  // namespace tavum::app::commands

namespace tavum::app::commands::bug_report {

inline constexpr std::string_view kBugReportCommands = "tavum_lib::app::commands::bug_report";

async::Task<std::expected<std::string, AppError>> get_bug_report(internal::CallContext call,
                                                                 std::optional<std::string> extra);
async::Task<std::expected<void, AppError>> copy_bug_report_to_clipboard(internal::CallContext call,
                                                                        std::optional<std::string> extra);

// The dump of the call's state and environment (an empty environment where the call has none).
async::Task<std::expected<std::string, AppError>> dump_for(const internal::CallContext& call,
                                                           std::optional<std::string> extra);

}  // namespace tavum::app::commands::bug_report
