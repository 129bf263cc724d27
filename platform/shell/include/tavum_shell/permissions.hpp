// What the interface's page may call, checked by both shells before anything runs:
//
//   CallSite site{.window = "main", .local_origin = true};
//   refuse_invocation(site, "get_snapshot");          // none: the backend's own command
//   refuse_invocation(site, "plugin:window|set_title"); // none: granted
//   refuse_invocation(site, "plugin:window|set_size");  // "Command plugin:window|set_size not allowed by ACL"
//   refuse_url("file:///etc/passwd");                 // "Not allowed to open url file:///etc/passwd"
//
// A page of any other origin is refused everything, the backend's commands included.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavum::shell {

inline constexpr std::string_view kMainWindow = "main";

struct CallSite {
  std::string_view window;
  // The page was served by this program from its embedded table (our own origin).
  bool local_origin = false;
};

// The full identifiers "plugin:<plugin>|<command>" granted to the main window (110 of them).
std::span<const std::string_view> granted_plugin_commands();

// None when the call may run; otherwise the refusal text the caller receives.
std::optional<std::string> refuse_invocation(const CallSite& site, std::string_view name);

// The opener's scope: "mailto:*", "tel:*", "http://*", "https://*" ("*" is any text).
std::span<const std::string_view> opener_url_scope();
// None when the opener may open the address; otherwise "Not allowed to open url <url>".
std::optional<std::string> refuse_url(std::string_view url);

// Whether `text` matches `pattern`, where "*" stands for any text (also none).
bool matches_wildcard(std::string_view pattern, std::string_view text);

}  // namespace tavum::shell
