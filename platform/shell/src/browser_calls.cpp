/*
 * Answers the plugin calls that make sense when the page runs in a browser, and refuses those that
 * need an installed program. An empty result means that the name is not handled here, so the
 * caller can try its next handler. Answers carry JSON text, which is why plain strings go through
 * json_string.
 */
#include "tavum_shell/browser_calls.hpp"

#include <array>

#include <fmt/format.h>

#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shell {
namespace {

constexpr std::string_view kBrowserCallsTarget = "tavum_shell::browser";

constexpr std::array<std::string_view, 5> kUnavailable{"plugin:updater|check", "plugin:updater|download",
                                                       "plugin:updater|download_and_install",
                                                       "plugin:updater|install", "plugin:process|restart"};

Answer open_url(std::string_view args_json) {
  auto args = json::parse(args_json);
  // Malformed JSON, a missing url and one that is not a string all end in the same error.
  const json::JsonValue* url = args ? args->find("url") : nullptr;
  if (url == nullptr || url->kind() != json::JsonValue::Kind::String) {
    return {false, json_string("invalid args `url` for command `plugin:opener|open_url`")};
  }
  if (auto refusal = refuse_url(url->as_string())) {
    log::warn(kBrowserCallsTarget, "{}", *refusal);
    return {false, json_string(*refusal)};
  }
  // Success means only that refuse_url had no objection; nothing is opened here.
  return {true, "null"};
}

}  // namespace

std::optional<Answer> answer_browser_call(std::string_view name, std::string_view args_json,
                                          const BrowserCallHooks& hooks) {
  if (name == "plugin:opener|open_url") return open_url(args_json);
  if (name == "plugin:app|version") return Answer{true, json_string(hooks.version)};
  if (std::ranges::find(kUnavailable, name) != kUnavailable.end()) {
    log::debug(kBrowserCallsTarget, "{}: {}", name, kUnavailableInBrowser);
    return Answer{false, json_string(kUnavailableInBrowser)};
  }
  if (name == "plugin:window|close") {
    if (hooks.request_close) hooks.request_close();
    return Answer{true, "null"};
  }
  if (name == "plugin:window|destroy" || name == "plugin:process|exit") {
    log::info(kBrowserCallsTarget, "the page asked the program to stop ({})", name);
    // Runs before the answer is returned, so the hook should only note the wish: the WebSocket
    // session sets a flag and quits once its queue is written.
    if (hooks.quit) hooks.quit();
    return Answer{true, "null"};
  }
  return std::nullopt;
}

}  // namespace tavum::shell
