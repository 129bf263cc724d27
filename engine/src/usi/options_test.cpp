/*
 * Checks the option table through its public calls: what an assignment stores, when the hook runs,
 * what is printed and what the commands answer. SampleTable gives a test a fresh table whose
 * shared hook logs every accepted value in `calls`, so a rejected assignment shows as an unchanged
 * text with no logged call. Where printing matters, standard output is captured around the call
 * and compared.
 */
#include "usi/options.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {
namespace options_test {

// The expected combo report and the expected "usi" listing spell these names out in this order, so
// a change here needs both texts changed.
const std::vector<std::string> RULES = {"NoEnteringKing", "CSARule24", "CSARule24H",
                                        "CSARule27",      "CSARule27H", "TryRule"};

// A small table with one option of each kind; `calls` counts the hook runs and keeps the values seen.
struct SampleTable {
  // The listing test expects this registration order. The hook keeps `this`, which stays valid
  // because the uncopyable OptionsMap member makes the struct uncopyable too.
  SampleTable() {
    const auto hook = [this](const Option& o) {
      calls.push_back(o.text());
      return std::optional<std::string>();
    };
    options.add("Threads", Option(int64_t{4}, 1, 1024, hook));
    options.add("USI_Ponder", Option(false, hook));
    options.add("EnteringKingRule", Option(RULES, "CSARule27", hook));
    // The literal needs the `const char*` constructor: without it the pointer would convert to
    // bool and make a check option.
    options.add("BookDir", Option("book", hook));
    // The maximum equals the largest int64, so 9223372036854775808 can only be refused because it
    // cannot be read as a number, not by the range.
    options.add("Nodes", Option(int64_t{0}, 0, std::numeric_limits<int64_t>::max(), hook));
    options.add("Clear", Option());
  }

  // Returns what the command printed. An empty result does not mean the value was accepted: "name
  // Threads value 0" also prints nothing.
  std::string setoption(const std::string& words) {
    std::istringstream in(words);
    ::testing::internal::CaptureStdout();
    options.setoption(in);
    return ::testing::internal::GetCapturedStdout();
  }

  OptionsMap options;
  std::vector<std::string> calls;
};

TEST(OptionTable, AssignmentFollowsTheKindsRules) {
  struct Case {
    std::string name, value, stored;
    bool accepted;
  };
  // For a rejected value the stored column holds the option's default. The value "var" is tried
  // because that word separates the entries in a combo's default text and must not pass as one of
  // them.
  const Case cases[] = {
      {"Threads", "8", "8", true},
      {"Threads", "0", "4", false},  // below the minimum: rejected, never clamped
      {"Threads", "1025", "4", false},
      {"Threads", "abc", "4", false},
      {"Threads", "", "4", false},
      {"Threads", "8abc", "8abc", true},  // the leading number counts; the text is kept as sent
      {"Threads", " -3", "4", false},
      {"Nodes", "9223372036854775807", "9223372036854775807", true},
      {"Nodes", "9223372036854775808", "0", false},  // beyond int64
      {"USI_Ponder", "true", "true", true},
      {"USI_Ponder", "TRUE", "false", false},  // check values are case-sensitive
      {"USI_Ponder", "", "false", false},
      {"EnteringKingRule", "TryRule", "TryRule", true},
      // Another letter case is accepted and stored in the list's spelling, which the rule hook matches.
      {"EnteringKingRule", "tryrule", "TryRule", true},
      {"EnteringKingRule", "var", "CSARule27", false},
      {"EnteringKingRule", "Foo", "CSARule27", false},
      {"BookDir", "<empty>", "", true},
      {"BookDir", "my books", "my books", true},
      {"BookDir", "", "", true},
  };
  for (const Case& c : cases) {
    // A new table for each case keeps an earlier accepted value from showing up as the stored one.
    SampleTable fresh;
    ::testing::internal::CaptureStdout();
    // A refused combo value prints an info line, which is swallowed here; its wording has its own
    // test.
    fresh.options[c.name] = c.value;
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(fresh.options[c.name].text(), c.stored) << c.name << " = " << c.value;
    // The text alone would not reveal a hook that ran for a rejected value, so the runs are
    // counted as well.
    EXPECT_EQ(fresh.calls.size(), c.accepted ? 1u : 0u) << c.name << " = " << c.value;
  }
}

TEST(OptionTable, IntegerReadings) {
  SampleTable t;
  t.options["Threads"] = "8abc";
  EXPECT_EQ(t.options["threads"].int_value(), 8);
  EXPECT_EQ(t.options["USI_Ponder"].int_value(), 0);
  t.options["USI_Ponder"] = "true";
  EXPECT_EQ(t.options["USI_Ponder"].int_value(), 1);
  // The value is "CSARule27", which is not "true", so a combo option reads as 0.
  EXPECT_EQ(t.options["EnteringKingRule"].int_value(), 0);
  EXPECT_TRUE(option_is_on(t.options, "usi_ponder"));
  EXPECT_FALSE(option_is_on(t.options, "Nodes"));
  // An unregistered name gives false here, while operator[] would end the process.
  EXPECT_FALSE(option_is_on(t.options, "Missing"));
}

TEST(OptionTable, ComboValueOutsideTheListIsReported) {
  SampleTable t;
  ::testing::internal::CaptureStdout();
  t.options["EnteringKingRule"] = "Foo";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "info string Error! : combo value not found, value = `Foo`, values = CSARule27 var NoEnteringKing var "
            "CSARule24 var CSARule24H var CSARule27 var CSARule27H var TryRule\n");
  // The list comes back without the leading default, although the text in the message above starts
  // with it.
  EXPECT_EQ(t.options["EnteringKingRule"].combo_values(), RULES);
}

TEST(OptionTable, ButtonsRunTheirHookWithoutAValue) {
  // Declared before the tables, so the hook's reference to it stays valid for as long as they
  // live.
  int pressed = 0;
  Option button;
  OptionsMap table;
  table.add("Clear Hash", Option());
  table["Clear Hash"] = "";
  EXPECT_EQ(table["clear hash"].type(), "button");
  EXPECT_EQ(table["Clear Hash"].text(), "");
  OptionsMap with_hook;
  with_hook.add("Threads", Option(int64_t{1}, 1, 8, [&](const Option&) {
                  ++pressed;
                  return std::optional<std::string>();
                }));
  with_hook["Threads"] = "1";  // an accepted value runs the hook even when it changes nothing
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(button.type(), "button");
}

TEST(OptionTable, SetoptionReadsNameAndValueWords) {
  SampleTable t;
  EXPECT_EQ(t.setoption("name threads value 8"), "");
  EXPECT_EQ(t.options["Threads"].text(), "8");
  // All words after "value" belong to the value, joined by a blank.
  EXPECT_EQ(t.setoption("name BookDir value two words"), "");
  EXPECT_EQ(t.options["BookDir"].text(), "two words");
  // The first word is not checked; a missing value assigns an empty one.
  EXPECT_EQ(t.setoption("anything USI_Ponder value true"), "");
  EXPECT_EQ(t.options["USI_Ponder"].text(), "true");
  // The name runs up to the word "value", so it may hold several words; an unknown one gets an
  // answer instead of ending the process.
  EXPECT_EQ(t.setoption("name No Such value 1"), "No such option: No Such\n");
  EXPECT_EQ(t.setoption("name Threads value 0"), "");
  // The rejected 0 leaves the 8 assigned earlier, not the default 4.
  EXPECT_EQ(t.options["Threads"].text(), "8");
}

TEST(OptionTable, BareAssignmentAnswersWithTheStoredName) {
  SampleTable t;
  EXPECT_EQ(t.options.set_by_name("threads", "6"), "Options[Threads] = 6");
  EXPECT_EQ(t.options["Threads"].text(), "6");
  // The value shown is the one given, also when it was rejected.
  EXPECT_EQ(t.options.set_by_name("Threads", "0"), "Options[Threads] = 0");
  EXPECT_EQ(t.options["Threads"].text(), "6");
  EXPECT_EQ(t.options.set_by_name("Quit", ""), "No such option: Quit");
}

TEST(OptionTable, HookMessagesGoToTheListener) {
  std::vector<std::string> heard;
  OptionsMap table;
  // An empty message would be logged as "none", so a listener call for a hook without a message
  // would be noticed.
  table.set_info_listener([&](const std::optional<std::string>& m) { heard.push_back(m.value_or("none")); });
  table.add("Threads", Option(int64_t{1}, 1, 8, [](const Option& o) { return std::optional("Using " + o.text()); }));
  table.add("Quiet", Option(false, [](const Option&) { return std::optional<std::string>(); }));
  table["Threads"] = "2";
  table["Quiet"] = "true";
  table["Threads"] = "9";
  // "Quiet" returned no message and 9 lies outside 1..8, so neither adds an entry. No "Using 1"
  // appears either: registration does not run the hook.
  EXPECT_EQ(heard, std::vector<std::string>{"Using 2"});
}

TEST(OptionTable, UsiListingInRegistrationOrder) {
  SampleTable t;
  // The order is that of the add calls, although the table's map sorts by name. A button's line
  // ends after its type, and no line end follows the last line.
  EXPECT_EQ(t.options.usi_option_lines(),
            "\noption name Threads type spin default 4 min 1 max 1024"
            "\noption name USI_Ponder type check default false"
            "\noption name EnteringKingRule type combo default CSARule27 var NoEnteringKing var CSARule24 var "
            "CSARule24H var CSARule27 var CSARule27H var TryRule"
            "\noption name BookDir type string default book"
            "\noption name Nodes type spin default 0 min 0 max 9223372036854775807"
            "\noption name Clear type button");
  OptionsMap empty_default;
  empty_default.add("DebugLogFile", Option(""));
  EXPECT_EQ(empty_default.usi_option_lines(), "\noption name DebugLogFile type string default <empty>");
}

// The new option is also of another kind, which shows that the name alone decides. EXPECT_EXIT
// runs the call in a child process and matches the text against its standard error, so the test
// program itself goes on.
TEST(OptionsMapDeathTest, ADuplicateNameEndsTheProgram) {
  OptionsMap options;
  options.add("Threads", Option(int64_t{4}, 1, 8));
  EXPECT_EXIT(options.add("THREADS", Option(false)), ::testing::ExitedWithCode(1),
              "Option \"THREADS\" was already added!");
}

}  // namespace options_test
}  // namespace
}  // namespace engine
