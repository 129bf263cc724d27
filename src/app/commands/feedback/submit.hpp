// The body of `submit_feedback`: one signed POST per call, no retry. A bug report carries the dump,
// an opinion none; without a signing key nothing is built or sent.
//
//   family.add<void, AppError, FeedbackInput>(FeedbackCommand::submit_feedback, ..., &submit_feedback);
#pragma once

#include <expected>

#include "src/app/commands/feedback/feedback_input.hpp"
#include "src/app/commands/internal/app_error.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/internal/command_names.hpp"
#include "tavum_async/task.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_FEEDBACK_COMMANDS(X) \
  X(submit_feedback)

namespace tavum::app::commands {
TAVUM_COMMAND_FAMILY(FeedbackCommand, TAVUM_FEEDBACK_COMMANDS)
}  // namespace tavum::app::commands

namespace tavum::app::commands::feedback {

inline constexpr std::string_view kFeedbackDisabledText = "このビルドではフィードバックを送信できません";

async::Task<std::expected<void, AppError>> submit_feedback(internal::CallContext call, FeedbackInput input);

}  // namespace tavum::app::commands::feedback
