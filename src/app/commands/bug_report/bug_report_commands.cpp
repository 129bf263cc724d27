/*
 * Runs the two bug-report commands. Both log their name, refuse a call that has no state, and let
 * dump_for build the text; one then returns it and the other hands it to the clipboard. The
 * success record comes last, so a start record with no success after it marks a call that failed
 * or was refused. An error from building the dump reaches the caller as it is, while a clipboard
 * error is replaced by a fixed text.
 */
#include <utility>

#include "src/app/bug_report/generate.hpp"
#include "src/app/clipboard/clipboard_text.hpp"
#include "src/app/commands/bug_report/bug_report_commands.hpp"
#include "src/app/commands/internal/settings_change.hpp"
#include "tavum_log/log.hpp"
#include "tavum_text/utf8.hpp"

namespace tavum::app::commands::bug_report {

namespace {

constexpr std::string_view kClipboardWriteFailed = "クリップボードへの書き込みに失敗しました";

// Unicode scalar values; a malformed sequence counts as the replacement characters it would show.
std::size_t characters_in(std::string_view text) {
  std::size_t count = 0;
  // Each step skips one whole sequence: "aあ" is 4 bytes, `at` goes 0, 1, 4, and the count is 2.
  for (std::size_t at = 0; at < text.size(); at += text::read_utf8(text, at).length)
    ++count;
  return count;
}

}  // namespace

// `call` is held by reference across the suspension, so the caller's context must outlive the
// task; both commands await it at once while their own copy sits in their frame.
async::Task<std::expected<std::string, AppError>> dump_for(const internal::CallContext& call,
                                                           std::optional<std::string> extra) {
  app::bug_report::DumpEnvironment environment;
  // Copied because the generator takes its environment by move, and the one in the context must
  // stay intact for other calls.
  if (call.dump_environment) environment = *call.dump_environment;
  co_return co_await app::bug_report::generate_bug_report(std::move(environment), call.state,
                                                          std::move(extra));
}

async::Task<std::expected<std::string, AppError>> get_bug_report(internal::CallContext call,
                                                                 std::optional<std::string> extra) {
  log::info(kBugReportCommands, "Command: get_bug_report");
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  auto dump = co_await dump_for(call, std::move(extra));
  if (!dump) co_return dump;
  // Counted only when the record is written.
  if (log::enabled(log::Level::Info, kBugReportCommands)) {
    log::info(kBugReportCommands, "Command: get_bug_report - success ({} chars)", characters_in(*dump));
  }
  co_return dump;
}

async::Task<std::expected<void, AppError>> copy_bug_report_to_clipboard(internal::CallContext call,
                                                                        std::optional<std::string> extra) {
  log::info(kBugReportCommands, "Command: copy_bug_report_to_clipboard");
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  auto dump = co_await dump_for(call, std::move(extra));
  // Rewrapped because the dump's result type holds a string and this command's holds nothing.
  if (!dump) co_return std::unexpected(std::move(dump.error()));
  // The clipboard's own reason is not passed on: it may quote the text.
  auto written = co_await clipboard::write_clipboard_text(call.clipboard, std::move(*dump));
  if (!written) co_return std::unexpected(AppError(AppError::Io{std::string(kClipboardWriteFailed)}));
  log::info(kBugReportCommands, "Command: copy_bug_report_to_clipboard - success");
  co_return std::expected<void, AppError>{};
}

}  // namespace tavum::app::commands::bug_report
