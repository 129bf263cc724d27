// The feedback command of the command list, added beside its body (submit.hpp).
#include "src/app/commands/feedback/feedback_input.hpp"
#include "src/app/commands/feedback/submit.hpp"
#include "src/app/commands/internal/command_entry.hpp"

namespace tavum::app::commands::internal {

void add_feedback_commands(std::vector<CommandEntry>& table) {
  CommandFamily<FeedbackCommand> family(table, feedback::kFeedbackModule);
  family.add<void, AppError, commands::feedback::FeedbackInput>(
      FeedbackCommand::submit_feedback, {},
      " ご意見・バグ報告をフィードバックAPIへ送信する\n"
      "\n"
      " バグ報告のときはバグ報告ダンプを生成して添付する（4MB超は切り詰め）。\n"
      " リトライはしない（失敗時はユーザーが再試行する）。",
      {param("input")}, &commands::feedback::submit_feedback);
}

}  // namespace tavum::app::commands::internal
