/*
 * Checks the size rule from both sides: a long record is measured and passes, and a tiny one is
 * refused once its bound is set low enough. The text size is an argument of its own, so the tests
 * state it freely and need no huge record to reach a refusal.
 */
#include "src/app/commands/file/record_size.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "src/app/commands/file/record_text.hpp"
#include "src/record/converter/testing/shuffle_kif.hpp"

namespace tavum::app::commands::file {
namespace {
namespace record_size_test {

// A record of 100,000 plies, a long one in its text (3 MiB, so it is measured), still opens.
TEST(RecordSize, ALongRecordIsShownAndOneOverTheBoundIsRefusedInWords) {
  const std::string text = shogi::converter::testing::shuffle_kif(100'000);
  ASSERT_GE(text.size(), kMeasuredRecordTextBytes);
  auto kifu = import_record_text(text, KifuFormat::Kif);
  ASSERT_TRUE(kifu.has_value());
  const auto shown = workspace_to_show(*kifu, text.size(), record_file_subject("/r/long.kif"));
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->kifu(), *kifu);
  // A freshly opened record stands at its start, not at its last move.
  EXPECT_EQ(shown->current_node_id(), kifu->start_position().node_id);

  const shogi::kifu::Kifu small{shogi::BoardSfen()};
  // A 16-byte bound is too small for the snapshot, as the refusals below show, so passing here
  // proves that the text size alone skipped the measuring.
  EXPECT_TRUE(workspace_to_show(small, kMeasuredRecordTextBytes - 1, record_file_subject("/r/a.kif"), 16).has_value())
      << "a short text is not measured";
  const std::pair<std::string, std::string> subjects[] = {
      {record_file_subject("/r/a.kif"), "「a.kif」"},
      {record_file_subject("/"), "「/」"},
      {std::string(kClipboardRecordSubject), "クリップボードの棋譜"},
  };
  for (const auto& [subject, words] : subjects) {
    // Exactly the threshold is already measured. The 16-byte bound divides down to the "0 MiB" in
    // the message.
    const auto refused = workspace_to_show(small, kMeasuredRecordTextBytes, subject, 16);
    ASSERT_FALSE(refused.has_value()) << words;
    EXPECT_EQ(refused.error(), AppError(AppError::Io{words + "は大きすぎるため表示できません（表示データが0 MiBを超えます）"}));
  }
}

}  // namespace record_size_test
}  // namespace
}  // namespace tavum::app::commands::file
