/*
 * Checks the command descriptions against the dispatcher's name list and against signatures
 * written out here as text. The fixture builds the list into a catalogue of its own for each test,
 * and the tests look commands up by name and compare types through their notation. Rules that hold
 * for the whole list are checked in loops that print the name of the failing command, while single
 * signatures, texts and modules are checked on chosen commands. The camel-case conversion has a
 * test of its own, since the keys of the arguments rest on it.
 */
#include "src/app/commands/internal/description.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/app/commands/command_names.hpp"

namespace tavum::app::commands {
namespace {
namespace description_test {

using tavum::json::to_notation;

class DescriptionTest : public ::testing::Test {
 protected:
  // Declared before the list on purpose: members are initialised in the order of declaration, and
  // building the list already writes into the catalogue.
  tavum::json::TypeCatalogue catalogue;
  const std::vector<CommandDescription> list = command_descriptions(catalogue);

  // A name that is not in the list records a failure and yields the first entry, so that the
  // caller still has a valid reference and the test runs on. Further failures after that one may
  // then speak of the wrong command.
  const CommandDescription& find(std::string_view name) const {
    for (const CommandDescription& d : list) {
      if (d.name == name) return d;
    }
    ADD_FAILURE() << name;
    return list.front();
  }
};

TEST_F(DescriptionTest, TheListHoldsTheDispatchersNamesInOrder) {
  // An assertion that ends the test: the loop below indexes both lists by the same position, which
  // makes sense only for the expected size.
  ASSERT_EQ(list.size(), 129u);
  // The set drops duplicates, so it reaches 129 only if no two commands share a name.
  std::set<std::string> distinct;
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].name, kCommandNames[i]);
    distinct.insert(list[i].name);
  }
  EXPECT_EQ(distinct.size(), 129u);
  EXPECT_EQ(list.front().name, "get_snapshot");
  EXPECT_EQ(list.back().name, "close_window");
}

TEST_F(DescriptionTest, OnlyTheWindowCommandsAreSynchronousAndTheyTakeNothing) {
  std::vector<std::string> synchronous;
  for (const CommandDescription& d : list) {
    if (!d.asynchronous) synchronous.push_back(d.name);
  }
  // Compares the order as well as the names: the three must come in this order in the list.
  EXPECT_EQ(synchronous, (std::vector<std::string>{"minimize_window", "toggle_maximize_window", "close_window"}));
  for (const std::string& name : synchronous) {
    const CommandDescription& d = find(name);
    EXPECT_TRUE(d.arguments.empty());
    EXPECT_EQ(to_notation(d.result), "null");
    EXPECT_EQ(to_notation(d.error), "string");
  }
}

TEST_F(DescriptionTest, ErrorsAreTextsForTheGettersAndWindowsAndAppErrorElsewhere) {
  // The commands whose error is plain text. A command missing here is expected to answer an
  // AppError, so a new command with a text error has to be added to this set.
  const std::set<std::string> text_errors = {
      "get_snapshot",          "get_session_snapshot", "get_review_progress_snapshot",
      "get_board_design_snapshot", "get_engine_profiles_snapshot", "get_file_snapshot",
      "get_explorer_snapshot", "minimize_window",      "toggle_maximize_window",
      "close_window"};
  for (const CommandDescription& d : list) {
    EXPECT_EQ(to_notation(d.error), text_errors.contains(d.name) ? "string" : "`AppError`") << d.name;
  }
  // The error type refers to its definition by name; finding it shows that building the list also
  // registered AppError in the catalogue.
  EXPECT_NE(catalogue.find(find("navigate").error.named), nullptr);
}

TEST_F(DescriptionTest, NoDescriptionListsTheSuppliedParameters) {
  for (const CommandDescription& d : list) {
    for (const ArgumentDescription& a : d.arguments) {
      // These three names belong to parameters the application fills in itself, so the interface
      // must not be asked to send them.
      EXPECT_NE(a.name, "app") << d.name;
      EXPECT_NE(a.name, "app_handle") << d.name;
      EXPECT_NE(a.name, "state") << d.name;
      EXPECT_EQ(a.key, camel_case(a.name)) << d.name;
    }
  }
  EXPECT_EQ(find("kifu_file_exists").arguments.size(), 1u);
  EXPECT_EQ(find("count_explorer_hidden_files").arguments.size(), 1u);
}

TEST_F(DescriptionTest, SignaturesAsTheInterfaceSeesThem) {
  struct Case {
    std::string command;
    std::vector<std::string> arguments;  // "key: type"
    std::string result;
  };
  // The cases spread over the kinds of type: optional values, lists, maps, named types and numbers
  // of several widths. A command that returns nothing shows "null" as its result.
  const std::vector<Case> cases = {
      {"get_review_progress_snapshot", {}, "`ReviewProgressSnapshot` | null"},
      {"set_piece_custom_path", {"path: string | null"}, "null"},
      {"get_bug_report", {"extra: string | null"}, "string"},
      {"set_evaluation_thresholds",
       {"even: integer (i32)", "advantage: integer (i32)", "superior: integer (i32)"}, "null"},
      {"set_child_index", {"parentId: `NodeId`", "childId: `NodeId`", "newIndex: integer (usize)"}, "null"},
      {"set_review_analysis", {"nodeId: `NodeId`", "profileName: `EngineProfileName`", "analysis: `SearchInfo`"},
       "null"},
      {"count_explorer_hidden_files", {"paths: string[]"}, "integer (u64)"},
      {"update_engine_profile_option_values",
       {"id: `EngineProfileId`", "optionValues: map `OptionKey` → `OptionValue`"}, "null"},
      {"copy_engine_profile", {"id: `EngineProfileId`"}, "`EngineProfileId` | null"},
      {"reset_all_settings", {"includeEngineProfiles: boolean"}, "null"},
      {"update_diagram_zoom", {"zoom: number (f64)"}, "null"},
      {"update_sidebar_ratio", {"ratio: number (f32)"}, "null"},
      {"take_back", {"moveCount: integer (usize)"}, "null"},
      {"resign", {"color: `Color`"}, "null"},
      {"abort_game", {}, "`GameEnd`"},
      {"get_game_state", {}, "`GameSessionSnapshot` | null"},
      {"load_kifu_from_clipboard", {}, "`KifuFormat`"},
      {"get_snapshot", {}, "`AppSnapshot`"},
  };
  for (const Case& c : cases) {
    const CommandDescription& d = find(c.command);
    std::vector<std::string> arguments;
    // One text for each argument, such as "moveCount: integer (usize)", lets a single comparison
    // check number, order, keys and types.
    for (const ArgumentDescription& a : d.arguments) arguments.push_back(a.key + ": " + to_notation(a.type));
    EXPECT_EQ(arguments, c.arguments) << c.command;
    EXPECT_EQ(to_notation(d.result), c.result) << c.command;
  }
}

TEST_F(DescriptionTest, DocumentationKeepsItsLinesAndModulesNameTheOwner) {
  EXPECT_EQ(find("abort_game").documentation, " 対局を中断\n 成功時は GameEnd を返す");
  // An empty line inside the documentation stays empty, without the leading blank that the lines
  // with text have.
  EXPECT_TRUE(find("add_engine_profile").documentation.starts_with(" エンジンプロファイルを追加\n\n "));
  EXPECT_EQ(find("navigate").module, "tavum_lib::app::commands::session");
  EXPECT_EQ(find("get_file_snapshot").module, "tavum_lib::app::commands");
  EXPECT_EQ(find("set_log_level").module, "tavum_lib::app::commands::advanced_settings");
}

TEST(CamelCaseTest, UnderscoresGoAndTheNextLetterRises) {
  EXPECT_EQ(camel_case("node_id"), "nodeId");
  EXPECT_EQ(camel_case("include_engine_profiles"), "includeEngineProfiles");
  // Without an underscore the name comes back unchanged.
  EXPECT_EQ(camel_case("path"), "path");
  EXPECT_EQ(camel_case("copy_current_sfen_to_clipboard"), "copyCurrentSfenToClipboard");
}

}  // namespace description_test
}  // namespace
}  // namespace tavum::app::commands
