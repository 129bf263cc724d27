// The bug report, feedback and settings reset commands of the command list. The bodies are in
// src/app/commands/bug_report/, src/app/commands/feedback/submit.cpp and settings_reset.cpp.
#include "src/app/commands/bug_report/bodies.hpp"
#include "src/app/commands/feedback/submit.hpp"
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/commands/settings_reset/settings_reset.hpp"
#include "src/app/commands/feedback/types.hpp"

namespace tavum::app::commands::internal {

// Joins three families that have their bodies in different folders, which is why the module text
// changes from entry to entry and must match the body it stands beside.
void add_feedback_commands(std::vector<CommandSpec>& table) {
  // The argument is optional: the crash screen passes its error text, other callers pass nothing.
  // The returned text is what would be attached on sending, with user names masked, so the preview
  // and the attachment must stay the same.
  table.push_back(async_command<std::string, AppError, std::optional<std::string>>(
      Command::get_bug_report, "tavum_lib::app::commands::bug_report",
      " バグ報告用ダンプ（Markdown）を文字列で返す\n"
      "\n"
      " 「ご意見」ダイアログの「実際に送られるデータを見る」と、\n"
      " クラッシュ画面のプレビューで使う。\n"
      " 送信時に添付されるものと同じ内容（ユーザー名マスク済み）を返す。\n"
      "\n"
      " `extra` はクラッシュ画面から渡されるエラー内容で、それ以外の経路では無し。",
      {param("extra")}, &commands::bug_report::get_bug_report));
  // Takes the same optional extra text but returns nothing, since the report goes to the
  // clipboard.
  table.push_back(async_command<void, AppError, std::optional<std::string>>(
      Command::copy_bug_report_to_clipboard, "tavum_lib::app::commands::bug_report",
      " バグ報告用ダンプ（Markdown）をクリップボードにコピー\n"
      "\n"
      " `extra` はクラッシュ画面から渡されるエラー内容で、それ以外の経路では無し。",
      {param("extra")}, &commands::bug_report::copy_bug_report_to_clipboard));
  // The whole form arrives as one input structure. For a bug report the dump is attached, cut if
  // it is over 4 MB, and a failed send is left for the user to repeat.
  table.push_back(async_command<void, AppError, commands::feedback::FeedbackInput>(
      Command::submit_feedback, "tavum_lib::app::commands::feedback",
      " ご意見・バグ報告をフィードバックAPIへ送信する\n"
      "\n"
      " バグ報告のときはバグ報告ダンプを生成して添付する（4MB超は切り詰め）。\n"
      " リトライはしない（失敗時はユーザーが再試行する）。",
      {param("input")}, &commands::feedback::submit_feedback));
  // The types are deduced from the body here, unlike in the three entries above.
  table.push_back(async_command(
      Command::reset_all_settings, "tavum_lib::app::commands::settings_reset",
      " すべての設定を初期化",
      {param("include_engine_profiles")}, &settings_reset::reset_all_settings));
}

}  // namespace tavum::app::commands::internal
