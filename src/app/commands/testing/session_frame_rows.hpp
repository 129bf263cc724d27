// The 36 session commands as the frame tests call them: valid arguments, the first key and a wrong
// value for it, the entry line and which closing lines each writes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/commands/testing/session_fixture.hpp"
#include "src/app/state/session/types/settings.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands::testing {

// Builds the table that drives the frame tests of the session commands, along with the helpers
// that fill it. Large arguments are serialized from default-constructed values, and where the log
// shows them, the expected text is printed from the same kind of value, so both sides follow a
// change in the type. Rows name nodes as {m1} or {v2}, since the ids exist only once the sample
// record is loaded; the fixture's with_ids puts them into the arguments, and entry_of puts them
// into the entry line in debug form.
template <class T>
inline std::string json_of(const T& value) {
  auto text = json::serialize(value);
  // EXPECT rather than ASSERT, because gtest's fatal checks need a function that returns void. A
  // failed value is reported and then becomes an empty string, which leaves the row's JSON broken.
  EXPECT_TRUE(text.has_value());
  return text ? *text : std::string();
}

// The quotes and the NodeId wrapper belong to the log's debug form; JSON arguments carry the bare
// id text instead.
inline std::string node_debug(const shogi::kifu::NodeId& id) {
  return "NodeId(\"" + id.text() + "\")";
}

// One command on the frame: valid arguments (node names in braces), its first key and a wrong value
// for it, its entry line (node names in braces) and which of the two closing lines it writes.
struct FrameRow {
  std::string name;
  // A whole JSON object as text. Keys are in camel case, and a node name stands inside quotes, as
  // in "{m2}", so that putting in the id gives a valid string.
  std::string arguments;
  std::string key;  // empty: the command takes no arguments
  // Raw JSON, quotes included where the value is a string. It has to be wrong for the type: true
  // does for most keys, but a boolean argument needs "yes", a colour needs an unknown name such as
  // "Red", and moveCount uses -1.
  std::string wrong_value;
  // The full text, without the level. It need not show each argument: set_comment gives the node
  // but not the comment, and start_review gives no settings.
  std::string entry;
  // This flag and the next say which closing lines the command can write at all, not how the row's
  // call ends. No row has the error line without the success line; is_reviewing and others have
  // neither.
  bool success_line;
  bool error_line;
};

inline std::vector<FrameRow> session_frame_rows() {
  // Used both for the JSON argument and, through a second default value, for the debug text of the
  // expected entry line, so the defaults must be the same each time.
  const std::string settings = json_of(state::session::SessionSettings{});
  const std::string review = json_of(state::session::sessions::kifu_edit::ReviewSettings{});
  // A const object without an initializer compiles only while its class supplies its own defaults,
  // so a new member without one can break the build here.
  const shogi::kifu::GameRules rules;
  const shogi::kifu::GameInfo info;
  // Each row follows the field order of FrameRow. Rows without arguments pass "{}" with an empty
  // key and an empty wrong value. A new session command needs its row here, with both flags set to
  // match its logging.
  return {
      {"start_session", R"({"sessionType":"KifuEdit"})", "sessionType", "true",
       "Command: start_session - session_type: KifuEdit", true, true},
      {"get_session_type", "{}", "", "", "Command: get_session_type", true, false},
      {"is_reviewing", "{}", "", "", "Command: is_reviewing", false, false},
      {"update_session_settings", R"({"settings":)" + settings + "}", "settings", "true",
       "Command: update_session_settings - settings: " + json::debug_text(state::session::SessionSettings{}),
       true, false},
      {"set_game_config", R"({"config":)" + json_of(state::session::sessions::game::GameConfig{}) + "}",
       "config", "true", "Command: set_game_config", false, false},
      {"set_game_rules", R"({"rules":)" + json_of(rules) + "}", "rules", "true",
       "Command: set_game_rules - rules: " + json::debug_text(rules), true, true},
      {"get_game_state", "{}", "", "", "Command: get_game_state", false, false},
      {"navigate", R"({"nodeId":"{m2}","animationMode":"None"})", "nodeId", "true",
       "Command: navigate - node_id: {m2}, animation_mode: None", true, true},
      {"return_to_mainline", "{}", "", "", "Command: return_to_mainline", true, true},
      {"return_to_previous_branch", "{}", "", "", "Command: return_to_previous_branch", true, true},
      {"set_child_index", R"({"parentId":"{m1}","childId":"{v2}","newIndex":0})", "parentId", "true",
       "Command: set_child_index - parent_id: {m1}, child_id: {v2}, new_index: 0", true, true},
      {"set_flipped", R"({"flipped":true})", "flipped", R"("yes")", "Command: set_flipped - flipped: true",
       true, true},
      {"click_square", R"({"square":{"Square":{"inner":40}}})", "square", "true",
       "Command: click_square - square: Square(Square { inner: 40 })", true, false},
      {"click_promotion_dialog", R"({"promote":false})", "promote", R"("yes")",
       "Command: click_promotion_dialog - promote: false", true, false},
      {"click_outside", "{}", "", "", "Command: click_outside", true, false},
      {"rotate_piece", R"({"square":{"inner":40}})", "square", "true",
       "Command: rotate_piece - square: Square { inner: 40 }", true, true},
      {"set_comment", R"({"nodeId":"{m1}","comment":"秘密の読み筋"})", "nodeId", "true",
       "Command: set_comment - node_id: {m1}", true, true},
      {"remove_node", R"({"nodeId":"{m3}"})", "nodeId", "true", "Command: remove_node - node_id: {m3}", true,
       true},
      {"set_game_info", R"({"info":)" + json_of(info) + "}", "info", "true",
       "Command: set_game_info - info: " + json::debug_text(info), true, true},
      {"set_king_display", R"({"setting":{"black_is_gyoku":false,"white_is_gyoku":true}})", "setting", "true",
       "Command: set_king_display - setting: KingDisplaySetting { black_is_gyoku: false, white_is_gyoku: "
       "true }",
       true, true},
      {"set_review_analysis",
       R"({"nodeId":"{m1}","profileName":"Fake","analysis":)" + json_of(usi_protocol::SearchInfo{}) + "}",
       "nodeId", "true",
       "Command: set_review_analysis - node_id: {m1}, profile_name: EngineProfileName(\"Fake\")", true, true},
      {"clear_node_analyses", "{}", "", "", "Command: clear_node_analyses", true, true},
      {"get_display_pvs_for_node", R"({"nodeId":"{m1}"})", "nodeId", "true",
       "Command: get_display_pvs_for_node - node_id: {m1}", false, false},
      {"set_turn", R"({"turn":"White"})", "turn", R"("Red")", "Command: set_turn - turn: White", true, true},
      {"apply_handicap", R"({"handicap":"DroppedKA"})", "handicap", "true",
       "Command: apply_handicap - handicap: DroppedKA", true, true},
      {"apply_board_preset", R"({"preset":"Tsume"})", "preset", "true",
       "Command: apply_board_preset - preset: Tsume", true, true},
      {"finish_start_position_edit", "{}", "", "", "Command: finish_start_position_edit", true, true},
      {"cancel_start_position_edit", "{}", "", "", "Command: cancel_start_position_edit", true, false},
      {"start_review", R"({"settings":)" + review + "}", "settings", "true", "Command: start_review", false,
       false},
      {"stop_review", "{}", "", "", "Command: stop_review", false, false},
      {"update_review_settings", R"({"settings":)" + review + "}", "settings", "true",
       "Command: update_review_settings", false, false},
      {"abort_game", "{}", "", "", "Command: abort_game", false, false},
      {"instant_move", "{}", "", "", "Command: instant_move", false, false},
      {"resign", R"({"color":"Black"})", "color", R"("Red")", "Command: resign", false, false},
      {"declare_win", R"({"color":"Black"})", "color", R"("Red")", "Command: declare_win", false, false},
      {"take_back", R"({"moveCount":1})", "moveCount", "-1", "Command: take_back", false, false},
  };
}

// Entry lines name nodes by their debug form.
inline std::string entry_of(const FrameRow& row, const NodeNames& names) {
  // Works on a copy, so the row can be used again with the ids of another record.
  std::string text = row.entry;
  for (const auto& [name, node] : names) {
    // The closing brace is part of the search text, so one name cannot match the start of a longer
    // one, and the debug text's own braces, which are followed by a space, stay untouched.
    const std::string placeholder = "{" + name + "}";
    // Each search starts again from the beginning, so the loop ends only because the inserted text
    // does not contain the placeholder. With {m1}, "node_id: {m1}" becomes "node_id:
    // NodeId("...")" around the id.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
      text.replace(at, placeholder.size(), node_debug(node));
    }
  }
  return text;
}

}  // namespace tavum::app::commands::testing
