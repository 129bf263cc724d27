/*
 * Checks the command grants and the opener's URL scope through the public functions, mostly with
 * tables of cases. The command cases compare the complete refusal text, so a change of wording
 * fails them as surely as a change of decision. Further tests check the grant table itself and try
 * the wildcard matcher on patterns that the scope does not contain.
 */
#include "tavum_shell/permissions.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tavum::shell {
namespace {
namespace permissions_test {

TEST(InterfacePermissions, CallsAreAdmittedOrRefusedWithTheExactText) {
  // The two other call sites each differ from this one in a single field, so a refusal can be
  // traced to that field.
  const CallSite main{"main", true};
  const CallSite foreign_page{"main", false};
  const CallSite other_window{"other", true};
  struct Case {
    CallSite site;
    std::string_view name;
    std::optional<std::string> refusal;
  };
  // The row whose name ends in a space expects two spaces before "not", because the name is quoted
  // unchanged.
  const Case cases[] = {
      {main, "get_snapshot", std::nullopt},
      {main, "navigate", std::nullopt},
      {main, "plugin:window|set_title", std::nullopt},
      {main, "plugin:window|start_dragging", std::nullopt},
      {main, "plugin:log|log", std::nullopt},
      {main, "plugin:opener|open_url", std::nullopt},
      {main, "plugin:updater|download_and_install", std::nullopt},
      {main, "plugin:window|set_size", "Command plugin:window|set_size not allowed by ACL"},
      {main, "plugin:fs|read_file", "Command plugin:fs|read_file not allowed by ACL"},
      {main, "plugin:store|set", "Command plugin:store|set not allowed by ACL"},
      {main, "plugin:clipboard-manager|read_text", "Command plugin:clipboard-manager|read_text not allowed by ACL"},
      {main, "plugin:Window|set_title", "Command plugin:Window|set_title not allowed by ACL"},
      {main, "plugin:window|set_title ", "Command plugin:window|set_title  not allowed by ACL"},
      // Nothing, not even the backend's own commands, for a page that is not ours.
      {foreign_page, "plugin:window|set_title", "Command plugin:window|set_title not allowed by ACL"},
      {foreign_page, "get_snapshot", "Command get_snapshot not allowed by ACL"},
      {other_window, "plugin:log|log", "Command plugin:log|log not allowed by ACL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing the optionals checks the decision and the text in one step.
    EXPECT_EQ(refuse_invocation(c.site, c.name), c.refusal);
  }
}

TEST(InterfacePermissions, TheGrantHoldsOneHundredAndTenDistinctPluginCommands) {
  auto granted = granted_plugin_commands();
  EXPECT_EQ(granted.size(), 110u);
  std::set<std::string_view> distinct(granted.begin(), granted.end());
  // A set drops repeats, so equal sizes mean that no command is listed twice.
  EXPECT_EQ(distinct.size(), granted.size());
  for (auto name : granted) {
    // This also catches a table with too few entries: its size would still be 110, but the
    // unfilled names would be empty and lack the prefix.
    EXPECT_TRUE(name.starts_with("plugin:")) << name;
    EXPECT_NE(name.find('|'), std::string_view::npos) << name;
    EXPECT_FALSE(name.starts_with("plugin:fs|") || name.starts_with("plugin:store|") ||
                 name.starts_with("plugin:clipboard-manager|"))
        << name;
  }
}

TEST(OpenerScope, OnlyTheFourSchemesAreOpened) {
  struct Case {
    std::string_view url;
    bool opened;
  };
  // The refused rows include near misses: capitals in the scheme, missing slashes and a leading
  // space each break the match at a literal character.
  const Case cases[] = {
      {"https://example.com/help/", true},
      {"http://example.com/", true},
      {"mailto:someone@example.com", true},
      {"tel:+81-3-0000-0000", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"HTTPS://example.com/", false},
      {"https:example.com", false},
      {" https://example.com", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto refusal = refuse_url(c.url);
    EXPECT_EQ(!refusal.has_value(), c.opened);
    if (refusal) {
      EXPECT_EQ(*refusal, "Not allowed to open url " + std::string{c.url});
    }
  }
}

TEST(OpenerScope, WildcardsMatchAnyTextIncludingNone) {
  EXPECT_TRUE(matches_wildcard("tel:*", "tel:"));
  EXPECT_TRUE(matches_wildcard("a*b*c", "aXXbYYc"));
  EXPECT_TRUE(matches_wildcard("a*b*c", "abbc"));
  // The second star can take "YY", but the text then ends with "c" still unmatched.
  EXPECT_FALSE(matches_wildcard("a*b*c", "aXXbYY"));
  EXPECT_FALSE(matches_wildcard("tel:*", "te"));
  // With empty text the matching loop does not run at all; skipping the trailing star alone gives
  // the match.
  EXPECT_TRUE(matches_wildcard("*", ""));
}

}  // namespace permissions_test
}  // namespace
}  // namespace tavum::shell
