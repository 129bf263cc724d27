// The bug report commands of the command list, added beside their bodies (bug_report_commands.hpp).
#include "src/app/commands/bug_report/bug_report_commands.hpp"
#include "src/app/commands/internal/command_entry.hpp"

namespace tavum::app::commands::internal {

void add_bug_report_commands(std::vector<CommandEntry>& table) {
  CommandFamily<BugReportCommand> family(table, bug_report::kBugReportCommands);
  // The template arguments are the result, the error and the parameter type, and must agree with
  // the body's signature. The name given to param is the key in the call's JSON arguments. Each
  // documentation line starts with one blank, which the bindings strip.
  family.add<std::string, AppError, std::optional<std::string>>(
      BugReportCommand::get_bug_report, {},
      " バグ報告用ダンプ（Markdown）を文字列で返す\n"
      "\n"
      " 「ご意見」ダイアログの「実際に送られるデータを見る」と、\n"
      " クラッシュ画面のプレビューで使う。\n"
      " 送信時に添付されるものと同じ内容（ユーザー名マスク済み）を返す。\n"
      "\n"
      " `extra` はクラッシュ画面から渡されるエラー内容で、それ以外の経路では無し。",
      {param("extra")}, &commands::bug_report::get_bug_report);
  // The void result becomes `null` in the answer and in the TypeScript signature.
  family.add<void, AppError, std::optional<std::string>>(
      BugReportCommand::copy_bug_report_to_clipboard, {},
      " バグ報告用ダンプ（Markdown）をクリップボードにコピー\n"
      "\n"
      " `extra` はクラッシュ画面から渡されるエラー内容で、それ以外の経路では無し。",
      {param("extra")}, &commands::bug_report::copy_bug_report_to_clipboard);
}

}  // namespace tavum::app::commands::internal
