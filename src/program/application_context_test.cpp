/*
 * Pins the values that build_application_context() returns and the limits of the page's security
 * policy. The settings are compared field by field, while the policy is searched for directives
 * that must be present and for sources that must be absent. Each test builds a context of its own.
 */
#include "src/program/application_context.hpp"

#include <gtest/gtest.h>

namespace tavum {
namespace {
namespace application_context_test {

TEST(ApplicationContext, CarriesTheApplicationsFixedSettings) {
  const shell::ApplicationContext context = build_application_context();
  EXPECT_EQ(context.product_name, "Tavum");
  EXPECT_EQ(context.version_text, "1.0.0");
  EXPECT_EQ(context.identifier, "Tavum");
  EXPECT_EQ(context.package.name, "Tavum");
  // The numbers parsed from the same literal as version_text above.
  EXPECT_EQ(context.package.version, (shell::SemanticVersion{1, 0, 0}));
  EXPECT_EQ(context.package.authors, "mor-vek");
  EXPECT_EQ(context.package.description, "盤翠 — 棋譜と検討のための将棋GUI");
  EXPECT_EQ(context.package.build_name, "tavum");

  EXPECT_EQ(context.window.label, "main");
  EXPECT_EQ(context.window.page, "/index.html");
  EXPECT_EQ(context.window.title, "盤翠");
  EXPECT_EQ(context.window.width, 889);
  EXPECT_EQ(context.window.height, 609);
  EXPECT_EQ(context.window.min_width, 889);
  EXPECT_EQ(context.window.min_height, 609);
  EXPECT_FALSE(context.window.decorated);
  EXPECT_TRUE(context.window.resizable);
  EXPECT_TRUE(context.window.centred);
  EXPECT_TRUE(context.window.native_file_drop);
  EXPECT_EQ(context.update_manifest_path, "/updater/latest.json");
  // ASSERT rather than EXPECT: a null pointer has to end the test before the next line reads
  // through it. That line ties the window to the embedded files, since its start page must be
  // among them.
  ASSERT_NE(context.assets, nullptr);
  EXPECT_TRUE(context.assets->contains(context.window.page));
}

TEST(ApplicationContext, ThePagesPolicyAdmitsOnlyOurOwnOrigin) {
  // `auto` takes the member by value, as the temporary context is gone after this statement.
  const auto policy = build_application_context().security.content_security_policy;
  EXPECT_NE(policy.find("default-src 'self'"), std::string_view::npos);
  EXPECT_NE(policy.find("script-src 'self'"), std::string_view::npos);
  EXPECT_NE(policy.find("object-src 'none'"), std::string_view::npos);
  EXPECT_EQ(policy.find("unsafe-inline"), std::string_view::npos);
  EXPECT_EQ(policy.find("unsafe-eval"), std::string_view::npos);
  // A single asterisk anywhere in the policy fails this, including one inside a host pattern.
  EXPECT_EQ(policy.find('*'), std::string_view::npos);
}

}  // namespace application_context_test
}  // namespace
}  // namespace tavum
