// Argument decoding through the dispatcher: what reaches a body, and the exact refusal texts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/commands/testing/call_recorder.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands {
namespace {
namespace arguments_test {

using testing::AnswerLog;
using testing::args;
using testing::json_text;

// One call and what should become of it. The cases that are accepted leave refusal and key empty.
struct ArgumentCase {
  std::string name;
  Arguments arguments;
  std::string refusal;  // the reason inside the "invalid args" frame; empty: the body runs
  std::string key = {};
};

// Sends calls to invoke_handler with no application state behind it, so a call that passes
// decoding ends in a known error from the body, and one that does not ends in a refusal.
class ArgumentsTest : public ::testing::Test {
 protected:
  Answer only_answer(const ArgumentCase& c) {
    AnswerLog log;
    // The handler must take the call even when its arguments are bad; the refusal comes through
    // the responder and not through this result.
    EXPECT_TRUE(invoke_handler(context, Invocation{c.name, c.arguments, log.responder()})) << c.name;
    // Lets the tasks started by the call finish before the answers are counted.
    runtime.run_until_idle();
    const std::vector<Answer> answers = log.answers();
    EXPECT_EQ(answers.size(), 1u) << c.name;
    // The count above does not stop the test when it fails, so an empty list gives a default
    // Answer here and front() is not called on it.
    return answers.empty() ? Answer{} : answers.front();
  }

  // The answer of a body that ran: the commands still to come say so under their own name, and the
  // commands with their bodies (settings, session) find no state here.
  static Answer body_ran(const std::string& name) {
    // These commands answer InvalidState without a state; the others answer InvalidOperation. A
    // command whose answer changes from the second to the first has to be added here.
    static const std::set<std::string> with_bodies = {"set_piece_custom_path", "set_evaluation_thresholds",
                                                      "update_sidebar_ratio", "set_win_rate_constant",
                                                      "update_engine_profile_option_values",
                                                      "reorder_engine_profiles", "apply_handicap",
                                                      "click_square", "rotate_piece", "set_comment",
                                                      "set_child_index", "click_outside", "get_bug_report"};
    if (with_bodies.contains(name)) {
      return Answer::rejected(R"({"InvalidState":)" +
                              json_text("Command " + name + " needs the application state, which is not ready yet") +
                              "}");
    }
    return Answer::rejected(R"({"InvalidOperation":)" + json_text("Command " + name + " is not available yet") + "}");
  }

  // Declared before context, which keeps its address: members are built in this order and
  // destroyed in reverse.
  async::TestRuntime runtime;
  CommandContext context{&runtime, nullptr, nullptr};
};

// A raw payload in place of JSON; what the two bytes are does not matter to the cases that use it.
Arguments bytes() { return Bytes{std::byte{1}, std::byte{2}}; }

// json_text quotes and escapes the path, so the long texts can be built in code.
std::string path_of(const std::string& path) { return R"({"path":)" + json_text(path) + "}"; }

// Each case must be refused with the key at fault, the command's name and, where it is given, the
// exact reason.
TEST_F(ArgumentsTest, RefusalsNameTheKeyTheCommandAndTheReason) {
  // In a raw string the escape stays as typed, so it is the JSON reader that turns it into a NUL.
  const std::string nul_path = R"({"path":"/tmp/a\u0000.kif"})";
  // Key names are exact: node_id does not stand in for nodeId, nor Handicap for handicap. The
  // numbers sit just past their limits: 256 for a u8, -1 for an unsigned count, 81 where 80 is the
  // last square, 4097 bytes for a path and 256 for a name. For a list, one bad element is enough
  // to refuse the whole argument. An empty reason marks a case where only the frame is compared.
  const std::vector<ArgumentCase> cases = {
      {"navigate", args(R"({"node_id":"n1","animationMode":"None"})"), "command navigate missing required key nodeId",
       "nodeId"},
      {"navigate", bytes(), "command navigate expected a value for key nodeId but the IPC call used a bytes payload",
       "nodeId"},
      {"navigate", args(R"({"nodeId":"n1","animationMode":null})"),
       "invalid type: null, expected string or map", "animationMode"},
      {"apply_handicap", args("{}"), "command apply_handicap missing required key handicap", "handicap"},
      {"apply_handicap", args(R"({"Handicap":"Hirate"})"), "command apply_handicap missing required key handicap",
       "handicap"},
      {"apply_handicap", args(R"({"handicap":{"Dropped2":1}})"), "invalid type: integer `1`, expected unit",
       "handicap"},
      {"apply_handicap", args(R"({"handicap":{}})"), "invalid value: map, expected map with a single key", "handicap"},
      {"apply_handicap", args(R"({"handicap":3})"), "invalid type: integer `3`, expected string or map", "handicap"},
      {"apply_board_preset", args(R"({"preset":"tsume"})"), "unknown variant `tsume`, expected `Empty` or `Tsume`",
       "preset"},
      {"set_log_level", args(R"({"level":"Verbose"})"),
       "unknown variant `Verbose`, expected one of `Trace`, `Debug`, `Info`, `Warn`, `Error`", "level"},
      {"click_square", args(R"({"square":"Box"})"), "invalid type: unit variant, expected newtype variant", "square"},
      {"set_child_index", args(R"({"parent_id":"a","child_id":"b","new_index":0})"),
       "command set_child_index missing required key parentId", "parentId"},
      {"set_flipped", args(R"({"flipped":"yes"})"), "invalid type: string \"yes\", expected a boolean", "flipped"},
      {"set_board_level", args(R"({"level":256})"), "invalid value: integer `256`, expected u8", "level"},
      {"take_back", args(R"({"moveCount":-1})"), "invalid value: integer `-1`, expected usize", "moveCount"},
      {"set_evaluation_thresholds", args(R"({"even":1,"advantage":2})"),
       "command set_evaluation_thresholds missing required key superior", "superior"},
      {"start_session", args(R"({"sessionType":"Chess"})"), "", "sessionType"},
      // Squares off the board are refused where they are decoded.
      {"click_square", args(R"({"square":{"Square":{"inner":81}}})"), "", "square"},
      {"rotate_piece", args(R"({"square":{"inner":200}})"), "", "square"},
      {"rotate_piece", args(R"({"square":[81]})"), "", "square"},
      // A NUL would cut the path or name the system call sees.
      {"open_kifu_file", args(nul_path), "the text contains a NUL character", "path"},
      {"set_piece_custom_path", args(nul_path), "the text contains a NUL character", "path"},
      {"delete_explorer_items", args(R"({"paths":["/a","/b\u0000c"]})"), "the text contains a NUL character",
       "paths"},
      {"create_explorer_folder", args(R"({"parentPath":"/a","name":"x\u0000y"})"),
       "the text contains a NUL character", "name"},
      {"rename_engine_profile", args(R"({"id":"p","newName":"x\u0000"})"), "the text contains a NUL character",
       "newName"},
      // Inside an object the keys are looked at too, before the value's type is.
      {"open_kifu_file", args(R"({"path":{"a\u0000":1}})"), "the text contains a NUL character", "path"},
      // Past the system's own limits a path or a name could only fail there, after being kept.
      {"open_kifu_file", args(path_of(std::string(4097, 'a'))), "the text is longer than 4096 bytes", "path"},
      {"save_kifu_file", args(path_of("/" + std::string(10'000'000, 'a'))), "the text is longer than 4096 bytes",
       "path"},
      {"delete_explorer_items", args(R"({"paths":["/a",)" + json_text(std::string(4097, 'b')) + "]}"),
       "the text is longer than 4096 bytes", "paths"},
      {"rename_explorer_item", args(R"({"path":"/w/a.kif","newName":)" + json_text(std::string(256, 'n')) + "}"),
       "the text is longer than 255 bytes", "newName"},
      {"create_explorer_folder", args(R"({"parentPath":"/w","name":)" + json_text(std::string(256, 'n')) + "}"),
       "the text is longer than 255 bytes", "name"},
  };
  for (const ArgumentCase& c : cases) {
    const Answer answer = only_answer(c);
    EXPECT_FALSE(answer.ok) << c.name;
    const std::string prefix = "invalid args `" + c.key + "` for command `" + c.name + "`: ";
    // json_text puts a quote on each side of the prefix. Cutting it to prefix.size() characters
    // keeps the opening quote and drops the closing one along with the prefix's last space, so the
    // rest of the answer is free to differ.
    if (c.refusal.empty()) {
      // The reader's own wording; the frame and the command are what matter.
      ASSERT_TRUE(answer.json.starts_with(json_text(prefix).substr(0, prefix.size()))) << c.name << ": " << answer.json;
    } else {
      // Here the whole text is compared, so any change in the wording of a reason shows up.
      EXPECT_EQ(answer, Answer::rejected(json_text(prefix + c.refusal))) << c.name;
    }
  }
}

// The counterpart of the refusals: forms that must be decoded, among them the values right at the
// limits.
TEST_F(ArgumentsTest, AcceptedFormsReachTheBody) {
  // A unit variant may be a plain name or a map to null, and a square either an object or a
  // one-element list. An optional path may be missing or null. A path of one slash and 4095
  // letters is exactly 4096 bytes and passes. NUL is allowed in a comment and in a report's extra
  // text, which are not paths or names, and an unknown key is ignored. The extreme thresholds pass
  // because decoding checks only the range of the integers; their order is the body's concern.
  const std::vector<ArgumentCase> cases = {
      {"apply_handicap", args(R"({"handicap":"Dropped2"})"), ""},
      {"apply_handicap", args(R"({"handicap":{"Dropped2":null}})"), ""},
      {"click_square", args(R"({"square":{"Square":{"inner":40}}})"), ""},
      {"click_square", args(R"({"square":{"Square":[40]}})"), ""},
      {"click_square", args(R"({"square":{"Square":{"inner":80}}})"), ""},
      {"click_square", args(R"({"square":{"Box":"King"}})"), ""},
      {"click_square", args(R"({"square":{"Hand":["Black","Pawn"]}})"), ""},
      {"rotate_piece", args(R"({"square":{"inner":0}})"), ""},
      {"set_piece_custom_path", args("{}"), ""},
      {"set_piece_custom_path", args(R"({"path":null})"), ""},
      {"set_piece_custom_path", args(R"({"path":"/images/koma.png"})"), ""},
      {"set_piece_custom_path", args(path_of("/" + std::string(4095, 'a'))), ""},
      {"get_bug_report", args("{}"), ""},
      {"get_bug_report", args(R"({"extra":"stack\u0000trace"})"), ""},
      {"set_comment", args(R"({"nodeId":"n1","comment":"a\u0000b","unknown":1})"), ""},
      {"set_evaluation_thresholds", args(R"({"even":-2147483648,"advantage":0,"superior":2147483647})"), ""},
      {"set_child_index", args(R"({"parentId":"a","childId":"b","newIndex":3})"), ""},
      {"update_engine_profile_option_values",
       args(R"({"id":"p","optionValues":{"USI_Hash":{"Int":256},"Ponder":{"Bool":true},"Book":{"Str":"a"}}})"), ""},
      {"reorder_engine_profiles", args(R"({"ids":["a","b"]})"), ""},
      {"update_sidebar_ratio", args(R"({"ratio":0.25})"), ""},
      {"set_win_rate_constant", args(R"({"value":600})"), ""},
      // A command without arguments does not look at the payload.
      {"click_outside", bytes(), ""},
  };
  // An error is the sign of success here: only a body that was reached answers with the text that
  // body_ran builds.
  for (const ArgumentCase& c : cases) EXPECT_EQ(only_answer(c), body_ran(c.name)) << c.name;
}

// The required nodeId is missing, so the call ends before the body, and no module may have logged
// a record.
TEST_F(ArgumentsTest, ARefusedCallLogsNothing) {
  log::ScopedLogCapture capture;
  only_answer({"navigate", args(R"({"node_id":"n1"})"), ""});
  EXPECT_TRUE(capture.records().empty());
}

}  // namespace arguments_test
}  // namespace
}  // namespace tavum::app::commands
