/*
 * Runs check_request over requests that differ from an admissible one mainly in a single respect,
 * and checks the path, the cookie text and the token functions separately. The identity is fixed,
 * with a token of 64 letters "a", so the expected strings can be written down in advance. Only the
 * token test calls make_token and depends on the system's random source.
 */
#include "tavum_shell/request_guard.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tavum::shell {
namespace {
namespace request_guard_test {

const ServerIdentity kUs{41234, std::string(64, 'a')};
// This must equal the token in kUs, because the cases build their queries and cookies from it.
const std::string kToken(64, 'a');
const std::string kCookie = "tavum_token_41234=" + kToken;

// The target comes second here, unlike in RequestFacts, so that the optional parts can be left out
// at the end.
RequestFacts facts(std::string_view host, std::string_view target, std::optional<std::string_view> origin = {},
                   std::optional<std::string_view> cookie = {}, bool websocket = false) {
  return RequestFacts{host, origin, target, cookie, websocket};
}

TEST(RequestGuard, OnlyOurHostOriginAndTokenGetThrough) {
  struct Case {
    std::string_view label;
    RequestFacts request;
    // Empty means that the request must be admitted.
    std::optional<unsigned> refused;  // the status of the refusal
    bool set_cookie = false;
  };
  // These strings are named because RequestFacts holds views: a temporary would be gone before the
  // loop reads the cases.
  const std::string with_token = "/?token=" + kToken;
  const std::string wrong_token = "/?token=" + std::string(64, 'b');
  // One character short, this token agrees with ours as far as it goes, so only the length
  // comparison rejects it.
  const std::string short_token = "/?token=" + std::string(63, 'a');
  const std::string among_others = "a=1; " + kCookie + "; b=2";
  const std::string other_port_cookie = "tavum_token_41235=" + kToken;
  const Case cases[] = {
      {"first load", facts("127.0.0.1:41234", with_token), std::nullopt, true},
      {"localhost", facts("localhost:41234", with_token), std::nullopt, true},
      {"cookie", facts("127.0.0.1:41234", "/assets/x.js", {}, kCookie), std::nullopt},
      {"cookie among others",
       facts("127.0.0.1:41234", "/", {}, among_others),
       std::nullopt},
      {"our origin", facts("127.0.0.1:41234", "/", "http://127.0.0.1:41234", kCookie),
       std::nullopt},
      {"websocket",
       facts("127.0.0.1:41234", "/ws", "http://localhost:41234", kCookie, true),
       std::nullopt},
      {"no token", facts("127.0.0.1:41234", "/"), 403},
      {"wrong token", facts("127.0.0.1:41234", wrong_token), 403},
      {"short token", facts("127.0.0.1:41234", short_token), 403},
      {"empty token", facts("127.0.0.1:41234", "/?token="), 403},
      {"cookie of another port",
       facts("127.0.0.1:41234", "/", {}, other_port_cookie),
       403},
      {"other host", facts("evil.example:41234", with_token), 403},
      {"other port", facts("127.0.0.1:41235", with_token), 403},
      {"no host", facts("", with_token), 403},
      {"other origin", facts("127.0.0.1:41234", with_token, "http://evil.example"), 403},
      {"null origin", facts("127.0.0.1:41234", with_token, "null"), 403},
      {"https origin",
       facts("127.0.0.1:41234", with_token, "https://127.0.0.1:41234"),
       403},
      {"websocket without origin",
       facts("127.0.0.1:41234", "/ws", {}, kCookie, true),
       403},
      {"absolute target", facts("127.0.0.1:41234", "http://127.0.0.1:41234/", {}, kCookie), 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto admission = check_request(kUs, c.request);
    if (c.refused) {
      ASSERT_FALSE(admission.has_value());
      // Only the status is compared. The 403 rows therefore do not show which of the checks
      // refused them.
      EXPECT_EQ(admission.error().status, *c.refused);
    } else {
      ASSERT_TRUE(admission.has_value()) << admission.error().reason;
      // set_cookie is expected only where the token came in the query; the rows admitted by cookie
      // leave it false.
      EXPECT_EQ(admission->set_cookie, c.set_cookie);
    }
  }
}

TEST(RequestGuard, TheAdmittedPathLeavesTheQueryOut) {
  auto admission = check_request(kUs, facts("127.0.0.1:41234", "/assets/a.js?token=" + kToken));
  ASSERT_TRUE(admission.has_value());
  // The path is cut at the question mark, so the token does not travel on with it.
  EXPECT_EQ(admission->path, "/assets/a.js");
}

TEST(RequestGuard, TheCookieIsKeptFromScriptsAndOtherSites) {
  EXPECT_EQ(token_cookie(kUs), "tavum_token_41234=" + kToken + "; Path=/; HttpOnly; SameSite=Strict");
}

TEST(RequestGuard, TokensAreLongHexAndDifferEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    auto token = make_token();
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(token->size(), 64u);
    EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);
    // Eight different tokens leave eight entries in the set; a repeat would make it smaller.
    seen.insert(*token);
  }
  EXPECT_EQ(seen.size(), 8u);
  EXPECT_TRUE(same_token("abc", "abc"));
  EXPECT_FALSE(same_token("abc", "abd"));
  // The shorter token is a prefix of the longer one, so this rests on the length check.
  EXPECT_FALSE(same_token("abc", "abcd"));
}

}  // namespace request_guard_test
}  // namespace
}  // namespace tavum::shell
