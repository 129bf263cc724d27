// The layout preference commands through the dispatcher: clamps, the ignored zoom, the Trace lines,
// the file (saved under the part's lock) and no event; the refusals; overlapping setters and a
// getter that waits for a slow save.
#include "src/app/commands/layout/layout.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "src/app/commands/testing/settings_fixture.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands {
namespace {
namespace layout_test {

using state::layout_prefs::DiagramDirection;
using state::layout_prefs::LayoutPrefs;

// Sends layout commands through the fixture's dispatcher and compares the answer with what the
// command left in memory, in the log, in the stored file and among the announcements. The first
// two tests walk tables of accepted and refused arguments one call at a time. The overlapping
// tests queue calls with start() and drive the runtime themselves, so the moment at which the
// calls meet is chosen by the test. The slow-save test also needs a strict order: hold the store,
// queue setter and getter, run them, then release. The last test makes the save fail and reads the
// part back through the getter.
class LayoutCommands : public testing::SettingsCommandsFixture {
 protected:
  LayoutPrefs layout_now() { return read_part(state_->layout_prefs); }
  // Returns only the messages logged under the layout module's target, in the order they were
  // captured. The level check sits in here, so a caller that compares the messages also fails when
  // one was not logged at Trace.
  static std::vector<std::string> layout_lines(const log::ScopedLogCapture& capture) {
    std::vector<std::string> lines;
    for (const log::Record& record : capture.records()) {
      if (record.target != layout::kLayoutCommandsModule) continue;
      EXPECT_EQ(record.level, log::Level::Trace) << record.message;
      lines.push_back(record.message);
    }
    return lines;
  }
};

TEST_F(LayoutCommands, SettersStoreTheirFieldLogAsReceivedAndSaveWithoutAnEvent) {
  struct Row {
    std::string command;
    std::string arguments;
    std::string first_line;
    // Applied to default preferences that already carry the window size. It changes just the field
    // the command should change; an empty body states that the call must change nothing, as for
    // the zooms 0.0 and -1.5.
    std::function<void(LayoutPrefs&)> expect;
  };
  // The log shows the number as received while the part holds the clamped one: 1.7 is logged as
  // "ratio: 1.7" and stored as 1.0, and -0.25 is logged unchanged and stored as 0.0. A zoom has no
  // such upper clamp here: 40 is stored as 40.
  const std::vector<Row> rows = {
      {"update_sidebar_ratio", R"({"ratio":1.7})", "ratio: 1.7",
       [](LayoutPrefs& p) { p.sidebar_ratio = 1.0F; }},
      {"update_sidebar_ratio", R"({"ratio":-0.25})", "ratio: -0.25",
       [](LayoutPrefs& p) { p.sidebar_ratio = 0.0F; }},
      {"update_sidebar_ratio", R"({"ratio":0.3})", "ratio: 0.3",
       [](LayoutPrefs& p) { p.sidebar_ratio = 0.3F; }},
      {"update_board_pane_split_ratio", R"({"ratio":0.35})", "ratio: 0.35",
       [](LayoutPrefs& p) { p.board_pane_split_ratio = 0.35F; }},
      {"update_graph_panel_split_ratio", R"({"ratio":2})", "ratio: 2",
       [](LayoutPrefs& p) { p.graph_panel_split_ratio = 1.0F; }},
      {"update_diagram_panel_split_ratio", R"({"ratio":-0.0})", "ratio: -0",
       [](LayoutPrefs& p) { p.diagram_panel_split_ratio = 0.0F; }},
      {"update_graph_expanded", R"({"expanded":false})", "expanded: false",
       [](LayoutPrefs& p) { p.graph_expanded = false; }},
      {"update_diagram_expanded", R"({"expanded":true})", "expanded: true",
       [](LayoutPrefs& p) { p.diagram_expanded = true; }},
      {"update_diagram_zoom", R"({"zoom":0.0})", "zoom: 0", [](LayoutPrefs&) {}},
      {"update_diagram_zoom", R"({"zoom":-1.5})", "zoom: -1.5", [](LayoutPrefs&) {}},
      {"update_diagram_zoom", R"({"zoom":40})", "zoom: 40", [](LayoutPrefs& p) { p.diagram_zoom = 40.0; }},
      {"update_diagram_direction", R"({"direction":"horizontal"})", "direction: Horizontal",
       [](LayoutPrefs& p) { p.diagram_direction = DiagramDirection::Horizontal; }},
  };
  for (const Row& row : rows) {
    // The window watcher's size stays as it is in every save.
    write(store::kLayoutPrefsStore.file_name,
          R"({"_version":0,"layout_prefs":{"window_width":800,"window_height":600}})");
    // Has to follow the write above: the row then starts from the 800 by 600 file and not from
    // what the previous row stored.
    rebuild_state();
    // Created after the fixture has written its own file, so that the count below covers the
    // command's save alone.
    testing::ReplacedFiles replaced(folder());
    log::ScopedLogCapture capture;
    EXPECT_EQ(call(row.command, row.arguments), Answer::resolved("null")) << row.arguments;
    LayoutPrefs expected;
    expected.window_width = 800.0;
    expected.window_height = 600.0;
    row.expect(expected);
    EXPECT_EQ(layout_now(), expected) << row.arguments;
    EXPECT_EQ(layout_lines(capture),
              (std::vector<std::string>{"Command: " + row.command + " - " + row.first_line,
                                        "Command: " + row.command + " - success"}));
    EXPECT_EQ(stored(store::kLayoutPrefsStore), value_of(expected)) << row.arguments;
    // One replacement exactly, also for the ignored zooms: they leave the value alone but still
    // save.
    EXPECT_EQ(replaced.take(), (std::map<std::string, int>{{"layout_prefs.json", 1}}));
    EXPECT_TRUE(take_updates().empty());
  }
}

TEST_F(LayoutCommands, RefusedArgumentsWriteNothing) {
  // One kind of mistake per row: a wrong letter case, a number for a name, a string for a number,
  // a missing argument and a string for a boolean.
  const std::pair<std::string, std::string> rows[] = {
      {"update_diagram_direction", R"({"direction":"Vertical"})"},
      {"update_diagram_direction", R"({"direction":1})"},
      {"update_sidebar_ratio", R"({"ratio":"0.5"})"},
      {"update_diagram_zoom", "{}"},
      {"update_graph_expanded", R"({"expanded":"true"})"},
  };
  testing::ReplacedFiles replaced(folder());
  for (const auto& [command, arguments] : rows) {
    log::ScopedLogCapture capture;
    EXPECT_FALSE(call(command, arguments).ok) << arguments;
    // Even the opening "Command:" line is absent, so the arguments are refused before the
    // command's body logs anything.
    EXPECT_TRUE(capture.records().empty()) << arguments;
  }
  EXPECT_EQ(layout_now(), LayoutPrefs{});
  EXPECT_TRUE(replaced.take().empty());
}

TEST_F(LayoutCommands, TwoSettersAtOnceLeaveBothInTheFile) {
  testing::AnswerLog answers;
  start(answers, "update_sidebar_ratio", R"({"ratio":0.25})");
  start(answers, "update_diagram_zoom", R"({"zoom":1.5})");
  // Both calls are already queued when the runtime first runs. If a setter saved a copy taken
  // before the other's change, the file would lack either the ratio 0.25 or the zoom 1.5.
  runtime_.run_until_idle();
  ASSERT_EQ(answers.answers().size(), 2u);
  LayoutPrefs expected;
  expected.sidebar_ratio = 0.25F;
  expected.diagram_zoom = 1.5;
  EXPECT_EQ(stored(store::kLayoutPrefsStore), value_of(expected));
}

TEST_F(LayoutCommands, AGetterDuringASlowSaveWaitsAndSeesTheChange) {
  auto store = plugin().open(store::kLayoutPrefsStore.file_name);
  // A failed ASSERT leaves the test at once, which is harmless while no thread exists. Once the
  // threads run, destroying one that was not joined would end the process, so the check made
  // before the joins is an EXPECT.
  ASSERT_TRUE(store.has_value());
  std::promise<void> holding;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Holds the store, so that the setter's save waits in the middle.
  std::thread holder([&] {
    (*store)->edit([&](store::StoreContents&) {
      holding.set_value();
      released.wait();
    });
  });
  // Waits until the holder is inside edit(). Without this the setter could finish its save first,
  // and the try_read loop below would then have no held lock to find and would spin on.
  holding.get_future().wait();

  testing::AnswerLog setter;
  testing::AnswerLog getter;
  start(setter, "update_graph_expanded", R"({"expanded":true})");
  start(getter, "get_layout_prefs", "{}");
  // Runs on its own thread, so that this one stays free to probe the lock and to release the
  // store.
  std::thread runner([&] { runtime_.run_until_idle(); });
  // The setter holds the part's lock through its save.
  while (state_->layout_prefs->try_read())
    std::this_thread::yield();
  EXPECT_TRUE(getter.answers().empty());
  // Must come before the joins: the holder leaves edit() only after this signal, and the setter's
  // save waits for the holder.
  release.set_value();
  holder.join();
  runner.join();
  // The probe above may have held a read lock for a moment while the setter asked for the write
  // lock: the setter is then woken from this thread, possibly after the runner found nothing to run
  // and returned. Whatever was woken that way runs here.
  runtime_.run_until_idle();

  ASSERT_EQ(getter.answers().size(), 1u);
  EXPECT_NE(getter.answers().front().json.find(R"("graph_expanded":true)"), std::string::npos)
      << getter.answers().front().json;
  EXPECT_EQ(setter.answers(), std::vector<Answer>{Answer::resolved("null")});
}

TEST_F(LayoutCommands, AFailedSaveIsAnsweredAndTheGetterShowsTheChange) {
  // With a regular file where the folder should be, the save cannot succeed. The answer is then
  // the Io error, while the getter below still shows the value that was set.
  replace_folder_with_regular_file();
  EXPECT_EQ(call("update_diagram_expanded", R"({"expanded":false})"),
            Answer::rejected(R"({"Io":"「layout_prefs.json」を保存できませんでした"})"));
  const Answer answer = call("get_layout_prefs");
  EXPECT_NE(answer.json.find(R"("diagram_expanded":false)"), std::string::npos) << answer.json;
}

}  // namespace layout_test
}  // namespace
}  // namespace tavum::app::commands
