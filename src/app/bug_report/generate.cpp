/*
 * Builds the bug-report text by appending one Markdown section after another to a single string.
 * The entry point works out the home-folder replacements once and hands them to the sections that
 * mask paths. Settings come from a snapshot, while the session and the record are read from the
 * live state under its read lock. Engine text options are blanked on copies before they are
 * printed, so the running application keeps its values. A section that can't be produced writes a
 * message and the dump goes on.
 */
#include "src/app/bug_report/generate.hpp"

#include <fmt/format.h>

#include <ctime>
#include <utility>

#include "src/app/bug_report/log_tail.hpp"
#include "src/app/bug_report/markdown.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/session/sessions/session_type.hpp"
#include "src/record/converter/kif.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_text/white_space.hpp"

namespace tavum::app::bug_report {

namespace {

using state::session::sessions::session_type_name;

constexpr std::string_view kTitle = "# 盤翠 バグ報告ダンプ\n\n";
constexpr std::string_view kNote =
    "アプリの設定・現在の状態・編集中の棋譜・動作ログが含まれます。\n"
    "パスに含まれるユーザー名は `<user>` に置き換えられています。\n\n";
constexpr std::string_view kRecordNote =
    "`tavum-data` ヘッダには棋譜全体（指し手・分岐・コメント・対局者名・思考結果）が\n"
    "圧縮エンコードされて入っています。ファイルパスは含まれません。\n\n";
constexpr std::string_view kNoSession = "アクティブなセッションがありません\n\n";

// Takes the record out of the session so that the KIF conversion can run without the lock. The
// state is passed by value, which keeps it alive while the coroutine is suspended.
async::Task<std::optional<shogi::kifu::Kifu>> clone_record(std::shared_ptr<state::AppState> state) {
  // Declared outside the inner block because the session guard ends with that block and the record
  // must outlive it.
  std::optional<state::session::CurrentKifu> current;
  {
    auto session = co_await state->session->read();
    current = session->current_kifu();
  }
  if (!current) co_return std::nullopt;
  co_return std::move(current->kifu);
}

// Holds the read lock while the section is written. The dump and the replacements are references,
// so the caller must keep them alive until this task is done; it does so by awaiting it at once.
async::Task<void> write_session_from_state(std::string& dump, std::shared_ptr<state::AppState> state,
                                           const Replacements& pairs) {
  auto session = co_await state->session->read();
  write_session_section(dump, *session, pairs);
}

}  // namespace

// Bytes that aren't valid UTF-8 count as content, not as white space.
bool is_blank(std::string_view text) { return tavum::text::trim_white_space(text).empty(); }

std::string local_time_text(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return "不明";
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return "不明";
  // Seconds east of UTC. The sign is split off first, because dividing a negative offset would put
  // a minus in both fields: -12600 becomes '-', 12600 / 3600 = 3 and 1800 / 60 = 30, written
  // "-03:30".
  const long offset = local.tm_gmtoff;
  const long magnitude = offset < 0 ? -offset : offset;
  return fmt::format("{} {}{:02}:{:02}", text, offset < 0 ? '-' : '+', magnitude / 3600,
                     magnitude % 3600 / 60);
}

constexpr std::string_view kLeftOut = "(省略)";

// An engine's text option may be an API key or a password; the dump keeps its name alone.
void leave_out_text_values(shogi::usi::OptionValues& values) {
  // The replacement is again a text option, so the entry keeps its type in the JSON and a reader
  // can still see which options were set.
  for (auto& [key, value] : values) {
    if (value.get_if<shogi::usi::OptionValue::Str>() != nullptr) value = shogi::usi::OptionValue::text(std::string(kLeftOut));
  }
}

// The same for the option values of every engine profile in the settings' JSON form.
void leave_out_text_values(json::JsonValue& value) {
  // Walks the whole tree, since option values sit at some depth inside the profiles rather than at
  // a fixed path.
  if (value.kind() == json::JsonValue::Kind::Array) {
    for (json::JsonValue& item : value.as_array()) leave_out_text_values(item);
    return;
  }
  if (value.kind() != json::JsonValue::Kind::Object) return;
  for (auto& [key, member] : value.as_object()) {
    // Both spellings of the key are accepted. A member with this name that isn't an object is
    // searched like any other.
    if ((key == "option_values" || key == "optionValues") && member.kind() == json::JsonValue::Kind::Object) {
      for (auto& [name, option] : member.as_object()) {
        // An option is an object keyed by its type: {"Str": "abc"} has its value replaced, while
        // {"Int": 64} has no "Str" and stays as it is.
        if (option.kind() == json::JsonValue::Kind::Object && option.find("Str") != nullptr) {
          option.set("Str", json::JsonValue(std::string(kLeftOut)));
        }
      }
      // The options are dealt with, so the walk doesn't go down into them.
      continue;
    }
    leave_out_text_values(member);
  }
}

void write_crash_section(std::string& dump, const std::optional<std::string>& extra,
                         const Replacements& pairs) {
  // Blankness is judged on trimmed text, but the text is written untrimmed, so the indentation of
  // a stack trace survives.
  if (!extra || is_blank(*extra)) return;
  dump += "## クラッシュ情報\n\n";
  write_fenced_block(dump, "text", anonymize_text(*extra, pairs));
}

// The time is a parameter, so the caller decides which moment the report carries. The framework's
// name serves as the label of its own line.
void write_app_info_section(std::string& dump, const DumpEnvironment& environment,
                            std::chrono::system_clock::time_point now) {
  dump += "## アプリ情報\n\n";
  dump += fmt::format("- 生成日時: {}\n- アプリバージョン: {}\n- {}: {}\n- OS: {}\n- WebView: {}\n\n",
                      local_time_text(now), environment.app_version, environment.framework_name,
                      environment.framework_version, os_text(),
                      current_webview_version(environment).value_or("不明"));
}

void write_settings_section(std::string& dump, const state::AppSnapshot& snapshot,
                            const Replacements& pairs) {
  dump += "## 設定\n\n";
  auto value = json::to_value(snapshot);
  // The heading is already written at this point, so a failure still leaves a section that
  // explains itself.
  if (!value || value->kind() != json::JsonValue::Kind::Object) {
    dump += "設定のシリアライズに失敗しました\n\n";
    return;
  }
  // The record and the folder tree can be large; the record has its own section.
  value->as_object().erase("session");
  // The tree is replaced only where it exists; setting it regardless would show a key the settings
  // don't have. The end() test must come first, before the entry is read.
  if (auto found = value->as_object().find("explorer");
      found != value->as_object().end() && found->second.kind() == json::JsonValue::Kind::Object &&
      found->second.find("tree") != nullptr) {
    found->second.set("tree", json::JsonValue(std::string("(省略)")));
  }
  // Must run before the JSON is printed. Masking replaces only paths, so it wouldn't hide a
  // password.
  leave_out_text_values(*value);
  write_fenced_block(dump, "json", json::write_pretty(anonymize_json_value(*value, pairs)));
}

void write_session_section(std::string& dump, const state::session::SessionState& session,
                           const Replacements& pairs) {
  dump += "## セッション\n\n";
  // Absent when the position on the board can't be given as SFEN, for instance an illegal position
  // during a start-position edit.
  const std::optional<std::string> sfen = session.current_sfen();
  dump += fmt::format("- 種別: {}\n- 検討中: {}\n- 現在局面SFEN: {}\n", session_type_name(session.session_type()),
                      session.is_reviewing() ? "true" : "false", sfen ? *sfen : std::string("なし"));
  // Without a record the count lines are left out, and the blank line after this block still
  // closes the list.
  if (const std::optional<state::session::CurrentKifu> current = session.current_kifu()) {
    const shogi::kifu::Kifu& kifu = current->kifu;
    dump += fmt::format(
        "- 本譜の手数: {}\n- ノード数（分岐含む）: {}\n- コメント数: {}\n- 思考結果を持つノード数: {}\n",
        kifu.mainline_length(), kifu.nodes().size(), kifu.comment().size(), kifu.node_analyses().size());
  }
  dump += "\n";
  // A copy: the option values are blanked in it, and the session itself isn't touched.
  state::session::SessionSettings shown = session.settings();
  // Either side of a game may have no engine, while the analysis settings are a plain member and
  // need no test.
  if (shown.game.black_engine) leave_out_text_values(shown.game.black_engine->engine_options);
  if (shown.game.white_engine) leave_out_text_values(shown.game.white_engine->engine_options);
  leave_out_text_values(shown.analysis.engine_options);
  auto settings = json::serialize_pretty(shown);
  if (!settings) {
    dump += fmt::format("セッション設定の整形に失敗しました: {}\n\n", settings.error().message);
    return;
  }
  dump += "### セッション設定\n\n";
  // Here the settings are already text, so they are masked as text rather than value by value as
  // in the settings section.
  write_fenced_block(dump, "json", anonymize_text(*settings, pairs));
}

void write_record_section(std::string& dump, const std::optional<shogi::kifu::Kifu>& record,
                          const Replacements& pairs) {
  dump += "## 棋譜（KIF形式）\n\n";
  dump += kRecordNote;
  if (!record) {
    dump += kNoSession;
    return;
  }
  // A failed conversion costs only this section's content; its heading and note are already in the
  // dump.
  auto kif = shogi::converter::export_kif(*record);
  if (!kif) {
    dump += fmt::format("KIF形式への変換に失敗しました: {}\n\n", kif.error().display());
    return;
  }
  write_fenced_block(dump, "text", anonymize_text(*kif, pairs));
}

// The parameters are taken by value because a coroutine may outlive the caller's temporaries while
// it is suspended.
async::Task<std::expected<std::string, AppError>> generate_bug_report(DumpEnvironment environment,
                                                                      std::shared_ptr<state::AppState> state,
                                                                      std::optional<std::string> extra) {
  log::info(kBugReportModule, "bug_report: generating");
  // Without a home folder nothing is replaced, and paths appear in full.
  const Replacements pairs = home_path_replacements(environment.home_folder);
  std::string dump;
  dump += kTitle;
  dump += kNote;
  write_crash_section(dump, extra, pairs);
  write_app_info_section(dump, environment, std::chrono::system_clock::now());
  if (state) {
    const state::AppSnapshot snapshot = co_await state->snapshot();
    write_settings_section(dump, snapshot, pairs);
    // The session section and the record take the lock one after the other, so an edit made
    // between them may show in the second alone.
    co_await write_session_from_state(dump, state, pairs);
    const std::optional<shogi::kifu::Kifu> record = co_await clone_record(state);
    write_record_section(dump, record, pairs);
  } else {
    // The same headings and messages as the section writers use, so a reader of the dump finds the
    // familiar layout.
    dump += "## 設定\n\n設定のシリアライズに失敗しました\n\n";
    dump += "## 棋譜（KIF形式）\n\n";
    dump += kRecordNote;
    dump += kNoSession;
  }
  write_log_section(dump, environment.log_folder, pairs);
  // The size is in bytes of UTF-8, not in characters.
  log::info(kBugReportModule, "bug_report: generated ({} bytes)", dump.size());
  co_return dump;
}

}  // namespace tavum::app::bug_report
