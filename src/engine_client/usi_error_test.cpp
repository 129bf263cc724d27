/*
 * Checks the display text and the debug text of the client's error together, from one table.
 */
#include "src/engine_client/usi_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavum_json/json.hpp"

namespace tavum::shogi::usi {
namespace {
namespace usi_error_test {

TEST(UsiErrorTest, DisplayAndDebugTexts) {
  struct Case {
    UsiError error;
    std::string display;
    std::string debug;
  };
  // One row for each of the eight alternatives, so a display text standing at the wrong index in
  // usi_error.cpp fails here.
  const std::vector<Case> cases = {
      {UsiError(UsiError::PathNotFound{}), "パスが見つかりません", "PathNotFound"},
      {UsiError(UsiError::LaunchProcessFailed{}), "プロセスの起動に失敗しました", "LaunchProcessFailed"},
      {UsiError(UsiError::ProcessExited{}), "プロセスが終了しました", "ProcessExited"},
      {UsiError(UsiError::ParseError{"rep_draw"}), "文字列の解析に失敗しました: rep_draw",
       "ParseError { raw_str: \"rep_draw\" }"},
      {UsiError(UsiError::UnexpectedCommand{}), "エンジンからの予期せぬコマンドを受信しました", "UnexpectedCommand"},
      {UsiError(UsiError::Timeout{}), "タイムアウトが発生しました", "Timeout"},
      {UsiError(UsiError::ReportFailed{}), "レポートの送信に失敗しました", "ReportFailed"},
      {UsiError(UsiError::IdNameNotReturned{}), "エンジンがid nameを返しませんでした", "IdNameNotReturned"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.display_text(), c.display);
    // The debug form is built from the names given in describe(), not from display_text(): the
    // ParseError row shows its text quoted after the field's name here, but bare after the
    // Japanese sentence above.
    EXPECT_EQ(json::debug_text(c.error), c.debug);
  }
}

}  // namespace usi_error_test
}  // namespace
}  // namespace tavum::shogi::usi
