// The frame every session command shares, over all 36: refused arguments (exact text, nothing logged,
// no lock taken, nothing changed), the entry line and the success and error lines each command
// writes, and an emit that fails after the change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/commands/testing/session_frame_rows.hpp"

namespace tavum::app::commands::session_frame_test {
namespace {
namespace frame_test {

using testing::json_text;

using testing::FrameRow;
using testing::json_of;

class SessionFrame : public testing::SessionCommandsFixture {
 protected:
  std::string session_json() { return json_of(snapshot()); }
};

TEST_F(SessionFrame, EveryOneOfTheThirtySixIsOnTheFrame) {
  std::vector<std::string> names;
  for (const FrameRow& row : testing::session_frame_rows())
    names.push_back(row.name);
  EXPECT_EQ(names.size(), 36u);
  for (const std::string& name : names)
    EXPECT_TRUE(command_index(name).has_value()) << name;
}

TEST_F(SessionFrame, ARefusedArgumentIsAnsweredBeforeAnyLineLockOrChange) {
  for (const FrameRow& row : testing::session_frame_rows()) {
    if (row.key.empty()) continue;
    const std::string before = session_json();
    const std::string prefix = "invalid args `" + row.key + "` for command `" + row.name + "`: ";
    // Held by the test: a body that took the lock would not answer.
    auto held = state_->session->try_write();
    ASSERT_TRUE(held.has_value());
    log::ScopedLogCapture capture;
    EXPECT_EQ(call(row.name, "{}"), Answer::rejected(json_text(prefix + "command " + row.name +
                                                               " missing required key " + row.key)))
        << row.name;
    const Answer wrong = call(row.name, "{\"" + row.key + "\":" + row.wrong_value + "}");
    EXPECT_FALSE(wrong.ok) << row.name;
    EXPECT_TRUE(wrong.json.starts_with(json_text(prefix).substr(0, prefix.size())))
        << row.name << ": " << wrong.json;
    EXPECT_TRUE(capture.records().empty()) << row.name;
    held.reset();
    EXPECT_EQ(session_json(), before) << row.name;
    EXPECT_TRUE(take_updates().empty()) << row.name;
  }
}

// In a record-editing session over the sample record; each command on a fresh load, so the node
// names hold. The error lines follow the failures of this kind.
TEST_F(SessionFrame, EachCommandWritesItsEntryLineAndItsOwnClosingLines) {
  for (const FrameRow& row : testing::session_frame_rows()) {
    load_sample();
    log::ScopedLogCapture capture;
    const Answer answer = call(row.name, with_ids(row.arguments));
    std::vector<std::string> expected = {"TRACE " + testing::entry_of(row, names_)};
    if (row.name == "get_display_pvs_for_node")
      expected.push_back("TRACE Command: get_display_pvs_for_node - result: false");
    if (answer.ok && row.success_line) expected.push_back("TRACE Command: " + row.name + " - success");
    if (!answer.ok && row.error_line) {
      // The error's display text is the session layer's; the frame writes it at Error.
      const std::vector<std::string> lines = frame_lines(capture);
      ASSERT_EQ(lines.size(), 2u) << row.name;
      EXPECT_TRUE(lines[1].starts_with("ERROR Command: " + row.name + " - error: ")) << lines[1];
      expected.push_back(lines[1]);
    }
    EXPECT_EQ(frame_lines(capture), expected) << row.name << ": " << answer.json;
    for (const log::Record& record : capture.records()) {
      EXPECT_EQ(record.message.find("秘密の読み筋"), std::string::npos) << record.message;
    }
  }
}

TEST_F(SessionFrame, AFailedEmitKeepsTheChangeAndIsAnsweredAsEventEmit) {
  const Answer gone = Answer::rejected(R"({"EventEmit":"the web view is gone"})");
  sink_->fail_with("the web view is gone");
  {
    log::ScopedLogCapture capture;
    EXPECT_EQ(call("set_flipped", R"({"flipped":true})"), gone);
    // The success line is written before the emit; the failed emit itself is not logged.
    EXPECT_EQ(frame_lines(capture), (std::vector<std::string>{"TRACE Command: set_flipped - flipped: true",
                                                              "TRACE Command: set_flipped - success"}));
  }
  EXPECT_TRUE(session_json().find(R"("is_flipped":true)") != std::string::npos);
  EXPECT_EQ(call("set_comment", with_ids(R"({"nodeId":"{m2}","comment":"残る"})")), gone);
  EXPECT_EQ(record().comment_of(id("m2")), std::optional<std::string_view>("残る"));
  EXPECT_EQ(call("navigate", with_ids(R"({"nodeId":"{m3}","animationMode":"Natural"})")), gone);
  EXPECT_EQ(current_node(), id("m3"));
  state::session::SessionSettings settings;
  settings.analysis.think_time_ms = 1234;
  EXPECT_EQ(call("update_session_settings", R"({"settings":)" + json_of(settings) + "}"), gone);
  EXPECT_EQ(with_session([](SessionState& s) { return s.settings(); }), settings);
  EXPECT_EQ(call("click_outside"), gone);
  EXPECT_EQ(call("start_session", R"({"sessionType":"StartPositionEdit"})"), gone);
  EXPECT_EQ(session_type(), SessionType::StartPositionEdit);
  EXPECT_EQ(call("cancel_start_position_edit"), gone);
  EXPECT_EQ(session_type(), SessionType::KifuEdit);
  // A game starts without a file of its own, and its abort leaves record editing, announced or not.
  auto set_file = [](std::shared_ptr<state::AppState> app) -> async::Task<void> {
    auto file = co_await app->file->write();
    file->set_current_file(std::filesystem::path("/records/a.kif"));
  };
  (void)runtime_.block_on(set_file(state_));
  EXPECT_EQ(call("start_session", R"({"sessionType":"Game"})"), gone);
  EXPECT_EQ(session_type(), SessionType::Game);
  EXPECT_EQ(read_part(state_->file).current, std::nullopt);
  EXPECT_EQ(call("abort_game"), gone);
  EXPECT_EQ(session_type(), SessionType::KifuEdit);
  sink_->fail_with("");
  EXPECT_TRUE(take_updates().empty());
}

}  // namespace frame_test
}  // namespace
}  // namespace tavum::app::commands::session_frame_test
