// The bug-report dump: one Markdown text describing the running application for a bug report, made
// afresh on every request. In order: a title and a note, the crash text (when one is given and not
// blank), the application's versions, its settings, the active session, its record in KIF and the
// tail of the newest log file; every path below the user's home folder is masked.
//
//   auto dump = co_await generate_bug_report(environment, state, std::nullopt);
//   // "# 盤翠 バグ報告ダンプ\n\n…## アプリ情報\n\n- 生成日時: 2026-12-17 12:03:12 +09:00\n…"
//
// No section fails the dump: each writes a failure text of its own in place of its content. The
// state's read locks are taken and released section by section; none is held on return.
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "src/app/bug_report/environment.hpp"
#include "src/app/bug_report/masking.hpp"
#include "src/app/commands/internal/app_error.hpp"
#include "src/record/kifu/kifu.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state {
class AppState;
struct AppSnapshot;
namespace session {
class SessionState;
}
}  // namespace tavum::app::state

namespace tavum::app::bug_report {

inline constexpr std::string_view kBugReportModule = "tavum_lib::app::bug_report";

// Never fails; the error is there for the callers' one outcome type. Without a state the sections
// that read it say so.
async::Task<std::expected<std::string, AppError>> generate_bug_report(DumpEnvironment environment,
                                                                      std::shared_ptr<state::AppState> state,
                                                                      std::optional<std::string> extra);

// Blank: empty, or only Unicode white space (the ideographic space included).
bool is_blank(std::string_view text);

// The sections, each appended to `dump`.
void write_crash_section(std::string& dump, const std::optional<std::string>& extra,
                         const Replacements& pairs);
void write_app_info_section(std::string& dump, const DumpEnvironment& environment,
                            std::chrono::system_clock::time_point now);
// The snapshot without its session and the explorer's folder tree, masked, as pretty JSON.
void write_settings_section(std::string& dump, const state::AppSnapshot& snapshot, const Replacements& pairs);
// Under the session part's read lock.
void write_session_section(std::string& dump, const state::session::SessionState& session,
                           const Replacements& pairs);
// The record cloned from the session; absent without an active session.
void write_record_section(std::string& dump, const std::optional<shogi::kifu::Kifu>& record,
                          const Replacements& pairs);

// "2025-06-01 14:03:12 +09:00": the local time with its offset from UTC.
std::string local_time_text(std::chrono::system_clock::time_point time);

}  // namespace tavum::app::bug_report
