// Each session command in each session kind over the sample record: the answer, the events, whether
// the record was marked changed (with one revision more in record editing), and the frame's lines.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "src/app/commands/testing/session_frame_rows.hpp"

namespace tavum::app::commands::session_outcomes_test {
namespace {
namespace outcomes_test {

using testing::FrameRow;
using SessionType = state::session::sessions::SessionType;
using Updates = std::vector<std::vector<std::string>>;

// Drives a table of expectations: outcome_rows() gives a command four cells, and the test runs the
// command once for each cell, on a freshly loaded sample in that cell's session kind. Default
// arguments and the expected entry line come from the shared frame rows, matched by name, so a
// command listed here needs a row there too. The order of kKinds gives the cell positions their
// meaning: cells[2] is what Analysis answers. Reordering one without the other would compare
// answers with the wrong kind.
constexpr std::array<SessionType, 4> kKinds = {SessionType::KifuEdit, SessionType::StartPositionEdit,
                                               SessionType::Analysis, SessionType::Game};

// What one call answers: `ok` with the resolved JSON, or the rejected JSON; "{…" for any object.
struct Cell {
  bool ok;
  std::string json;
  // One inner list for each announcement, in order: {{"Session"}} is a single announcement naming
  // one kind, an empty list is silence.
  Updates updates;
  // When false, the mark and the revision must stay as they were, except for the commands the test
  // leaves out.
  bool marks = false;
  // The display text on the error line, for the commands that write one.
  std::string error_text = {};
};

const Updates kSession = {{"Session"}};
const Updates kNone = {};

// Success without a value, which answers JSON null. One Session announcement is the default; a
// silent command passes kNone, as set_game_config does.
Cell ok(Updates updates = kSession, bool marks = false) {
  return Cell{true, "null", std::move(updates), marks};
}
Cell marked() {
  return ok(kSession, true);
}
Cell value(std::string json) {
  return Cell{true, std::move(json), kNone};
}
// The text is expected in two places: inside the rejected JSON and, behind a fixed prefix, on the
// error line. A refusal normally announces nothing; finish_start_position_edit is the command
// whose refusals pass kSession.
Cell refused(const std::string& text, Updates updates = kNone) {
  return Cell{false, R"({"Session":{"OperationNotAllowed":")" + text + R"("}})", std::move(updates), false,
              "操作が許可されていません: " + text};
}
// These texts are compared in full, so a message reworded in the session layer has to be reworded
// here as well.
const std::string kNotSupported = "この操作はサポートされていません";
const std::string kNotGame = "対局セッションではありません";
const std::string kNotKifuEdit = "棋譜編集セッションではありません";
const std::string kNotStartPositionEdit = "開始局面編集セッションではありません";
const std::string kRootOnly = "編集中のルート局面のみ操作できます";

struct OutcomeRow {
  // Also the key for finding the frame row. Rows may share a name and differ in their arguments,
  // as the two for rotate_piece do.
  std::string name;
  std::string arguments;      // empty: the frame row's
  std::array<Cell, 4> cells;  // kifu edit, start-position edit, analysis, game
};

std::vector<OutcomeRow> outcome_rows() {
  // Spelled out because this error is nested deeper than refused() builds it: a Board error inside
  // a Workspace error. It belongs to the first rotate_piece row, whose square 40 is empty in the
  // sample; the second row names square 60, which holds a piece, and expects a change.
  const Cell empty_square{
      false, R"({"Session":{"Workspace":{"Board":{"SourceSquareEmpty":{"square":{"inner":40}}}}}})", kNone,
      false, "ワークスペースエラー: 盤面エラー: 移動元のマス Square { inner: 40 } に駒がありません"};
  // A kind that ignores a command may still answer with success: navigate resolves and announces
  // in all four. The declare_win cell for a game leaves its error text empty, because the
  // command's frame writes no error line to compare it with.
  return {
      {"get_session_type",
       "",
       {value(R"("KifuEdit")"), value(R"("StartPositionEdit")"), value(R"("Analysis")"), value(R"("Game")")}},
      {"is_reviewing", "", {value("false"), value("false"), value("false"), value("false")}},
      {"get_game_state", "", {value("null"), value("null"), value("null"), value("{")}},
      {"set_game_config", "", {ok(kNone), ok(kNone), ok(kNone), ok(kNone)}},
      {"update_session_settings", "", {ok(), ok(), ok(), ok()}},
      {"set_game_rules", "", {marked(), marked(), refused(kNotSupported), refused(kNotSupported)}},
      {"start_session", "", {ok(), ok(), ok(), ok()}},
      {"navigate", "", {ok(), ok(), ok(), ok()}},
      {"return_to_mainline", "", {ok(), ok(), ok(), ok()}},
      {"return_to_previous_branch", "", {ok(), ok(), ok(), ok()}},
      {"set_child_index",
       "",
       {marked(), refused(kNotSupported), refused(kNotSupported), refused(kNotSupported)}},
      {"set_flipped", "", {ok(), ok(), ok(), ok()}},
      {"click_square", "", {ok(), ok(), ok(), ok()}},
      {"click_promotion_dialog", "", {ok(), ok(), ok(), ok()}},
      {"click_outside", "", {ok(), ok(), ok(), ok()}},
      {"rotate_piece",
       "",
       {refused(kNotStartPositionEdit), empty_square, refused(kNotStartPositionEdit),
        refused(kNotStartPositionEdit)}},
      {"rotate_piece",
       R"({"square":{"inner":60}})",
       {refused(kNotStartPositionEdit), marked(), refused(kNotStartPositionEdit),
        refused(kNotStartPositionEdit)}},
      {"set_comment", "", {marked(), refused(kRootOnly), refused(kNotSupported), refused(kNotSupported)}},
      {"set_comment",
       R"({"nodeId":"{root}","comment":"開始局面"})",
       {marked(), marked(), refused(kNotSupported), refused(kNotSupported)}},
      {"remove_node", "", {marked(), refused(kNotSupported), refused(kNotSupported), refused(kNotSupported)}},
      {"set_game_info", "", {marked(), marked(), refused(kNotSupported), refused(kNotSupported)}},
      {"set_king_display", "", {marked(), marked(), refused(kNotSupported), refused(kNotSupported)}},
      {"set_review_analysis",
       "",
       {marked(), refused(kRootOnly), refused(kNotSupported), refused(kNotSupported)}},
      {"clear_node_analyses", "", {marked(), marked(), refused(kNotSupported), refused(kNotSupported)}},
      {"get_display_pvs_for_node", "", {value("null"), value("null"), value("null"), value("null")}},
      // In the edit a changed board marks the edit as changed.
      {"set_turn", "", {refused(kNotSupported), marked(), refused(kNotSupported), refused(kNotSupported)}},
      {"apply_handicap",
       "",
       {refused(kNotSupported), marked(), refused(kNotSupported), refused(kNotSupported)}},
      {"apply_board_preset",
       "",
       {refused(kNotSupported), marked(), refused(kNotSupported), refused(kNotSupported)}},
      // A finish that fails announces all the same.
      {"finish_start_position_edit",
       "",
       {refused(kNotStartPositionEdit, kSession), ok(), refused(kNotStartPositionEdit, kSession),
        refused(kNotStartPositionEdit, kSession)}},
      {"cancel_start_position_edit", "", {ok(), ok(), ok(), ok()}},
      {"start_review", "", {ok(), refused(kNotKifuEdit), refused(kNotKifuEdit), refused(kNotKifuEdit)}},
      {"stop_review", "", {ok(), refused(kNotKifuEdit), refused(kNotKifuEdit), refused(kNotKifuEdit)}},
      {"update_review_settings",
       "",
       {refused("検討中ではありません"), refused(kNotKifuEdit), refused(kNotKifuEdit),
        refused(kNotKifuEdit)}},
      {"abort_game",
       "",
       {refused(kNotGame), refused(kNotGame), refused(kNotGame),
        Cell{true, R"({"result":"Draw","reason":"Aborted"})", kSession}}},
      {"instant_move", "", {refused(kNotGame), refused(kNotGame), refused(kNotGame), ok()}},
      {"resign", "", {refused(kNotGame), refused(kNotGame), refused(kNotGame), ok()}},
      {"declare_win",
       "",
       {refused(kNotGame), refused(kNotGame), refused(kNotGame),
        Cell{false, R"({"Session":{"GameError":"入玉宣言の条件を満たしていません"}})", kNone}}},
      {"take_back", "", {refused(kNotGame), refused(kNotGame), refused(kNotGame), ok()}},
  };
}

class SessionOutcomes : public testing::SessionCommandsFixture {
 protected:
  // The active session is a variant over the kinds. Each alternative has a workspace, so one
  // generic visitor reads the flag whichever kind is active.
  bool changed() {
    return with_session([](SessionState& s) {
      return std::visit([](const auto& kind) { return kind.workspace.changed; },
                        s.snapshot().active.variant());
    });
  }
};

TEST_F(SessionOutcomes, EachCommandInEachKind) {
  std::vector<FrameRow> frames = testing::session_frame_rows();
  const auto frame_of = [&](const std::string& name) {
    for (const FrameRow& row : frames) {
      if (row.name == name) return row;
    }
    // ADD_FAILURE records the failure without returning, which an ASSERT could not do in a lambda
    // that returns a value.
    ADD_FAILURE() << name;
    return FrameRow{};
  };
  for (const OutcomeRow& row : outcome_rows()) {
    const FrameRow frame = frame_of(row.name);
    const std::string arguments = row.arguments.empty() ? frame.arguments : row.arguments;
    for (std::size_t kind = 0; kind < kKinds.size(); ++kind) {
      const Cell& cell = row.cells[kind];
      const std::string where = row.name + " " + arguments + " in " + json::debug_text(kKinds[kind]);
      // Loaded anew for each cell, since a command such as remove_node or abort_game changes what
      // the next one would find.
      load_sample();
      enter(kKinds[kind]);
      // Read after entering the kind, so that a change made by entering is not put down to the
      // command.
      const bool changed_before = changed();
      const auto revision_before = revision();
      // Opened after the setup, so the lines written by loading and entering stay out of the
      // comparison.
      log::ScopedLogCapture capture;
      const Answer answer = call(row.name, with_ids(arguments));
      EXPECT_EQ(answer.ok, cell.ok) << where << ": " << answer.json;
      // A game's snapshot is checked only for being an object; its fields are not compared here.
      if (cell.json == "{") {
        EXPECT_TRUE(answer.json.starts_with("{")) << where << ": " << answer.json;
      } else {
        EXPECT_EQ(answer.json, cell.json) << where;
      }
      EXPECT_EQ(take_updates(), cell.updates) << where;

      // In record editing a change is one revision more; elsewhere the record under edit is marked.
      const auto revision_after = revision();
      if (cell.marks) {
        EXPECT_TRUE(changed()) << where;
        // Both revisions are optional. If either is absent, the mark alone is checked; otherwise
        // revision 7, say, has to become 8.
        if (kKinds[kind] == SessionType::KifuEdit && revision_before && revision_after) {
          EXPECT_EQ(revision_after->revision, revision_before->revision + 1) << where;
        }
      } else if (row.name != "start_session" && row.name != "finish_start_position_edit" &&
                 row.name != "cancel_start_position_edit" && row.name != "abort_game") {
        // The commands left out above may leave another session active, so before and after need
        // not describe the same record. For the rest, a call that marks nothing must leave both
        // values alone, also when it was refused.
        EXPECT_EQ(changed(), changed_before) << where;
        EXPECT_EQ(revision_after, revision_before) << where;
      }

      // Built in the order the lines are written: the entry, the result line of the one read that
      // logs its own, then at most one closing line. The frame row tells whether a command writes
      // a closing line at all; the game commands do not.
      std::vector<std::string> lines = {"TRACE " + testing::entry_of(frame, names_)};
      if (row.name == "get_display_pvs_for_node")
        lines.push_back("TRACE Command: get_display_pvs_for_node - result: false");
      if (cell.ok && frame.success_line) lines.push_back("TRACE Command: " + row.name + " - success");
      if (!cell.ok && frame.error_line)
        lines.push_back("ERROR Command: " + row.name + " - error: " + cell.error_text);
      // Entry lines show the frame row's arguments; a row with arguments of its own is checked by its
      // closing lines.
      std::vector<std::string> written = frame_lines(capture);
      // An empty capture is left as it is and fails below, since at least the entry line is
      // expected.
      if (!row.arguments.empty() && !written.empty()) written.front() = lines.front();
      EXPECT_EQ(written, lines) << where;
    }
  }
}

}  // namespace outcomes_test
}  // namespace
}  // namespace tavum::app::commands::session_outcomes_test
