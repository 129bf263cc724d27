#include "src/app/commands/internal/save_failure.hpp"

#include <gtest/gtest.h>

#include "src/app/state/settings_files.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands::internal {
namespace {

TEST(SaveFailure, AnswersTheFileThatWasNotSavedWhateverTheCause) {
  struct Row {
    store::SaveError::Kind kind;
  };
  for (Row row : {Row{store::SaveError::Kind::Open}, Row{store::SaveError::Kind::Serialize},
                  Row{store::SaveError::Kind::Write}}) {
    AppError answer = save_failure(store::kBoardDesignStore, store::SaveError{row.kind, "disk full"});
    auto text = tavum::json::serialize(answer);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, R"({"Io":"「board_design.json」を保存できませんでした"})");
  }
}

}  // namespace
}  // namespace tavum::app::commands::internal
