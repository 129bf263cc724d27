// The body of `submit_feedback`: one signed POST per call, no retry. A bug report carries the dump,
// an opinion none; without a signing key nothing is built or sent.
//
//   async_command<void, AppError, FeedbackInput>("submit_feedback", ..., &submit_feedback);
#pragma once

#include <expected>

#include "src/app/commands/feedback/types.hpp"
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/core/error.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::commands::feedback {

inline constexpr std::string_view kFeedbackDisabledText = "このビルドではフィードバックを送信できません";

async::Task<std::expected<void, AppError>> submit_feedback(internal::CallContext call, FeedbackInput input);

}  // namespace tavum::app::commands::feedback
