/*
 * Checks that the answer to a failed save depends on the file and not on the cause.
 */
#include "src/app/commands/internal/save_failure.hpp"

#include <gtest/gtest.h>

#include "src/app/state/settings_files.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands::internal {
namespace {
namespace save_failure_test {

TEST(SaveFailure, AnswersTheFileThatWasNotSavedWhateverTheCause) {
  using store::SaveError;
  // The three causes carry the same message, and the exact comparison below would fail if "disk
  // full" got into the answer.
  for (const SaveError& error : {SaveError(SaveError::Open{"disk full"}), SaveError(SaveError::Serialize{"disk full"}),
                                 SaveError(SaveError::Write{"disk full"})}) {
    AppError answer = save_failure(store::kBoardDesignStore, error);
    auto text = tavum::json::serialize(answer);
    // Ends the test here if there is no text, since the next line dereferences it.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, R"({"Io":"「board_design.json」を保存できませんでした"})");
  }
}

}  // namespace save_failure_test
}  // namespace
}  // namespace tavum::app::commands::internal
