/*
 * Decides which commands a page may invoke and which URLs may be opened, working from two tables
 * fixed at compile time. refuse_invocation judges the caller first, lets names without the plugin
 * prefix through, and looks the others up in the grant table. refuse_url tries the URL against the
 * scope patterns with matches_wildcard. Both return an empty optional to admit and the refusal
 * text to refuse, so a result that holds a value means no. Nothing here changes at run time, so
 * the calls need no particular order.
 */
#include "tavum_shell/permissions.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace tavum::shell {
namespace {

// The size is written out and must grow with the list: one entry too many does not compile, while
// one too few leaves an empty name at the end. The counts in the group comments add up to the same
// 110.
constexpr std::array<std::string_view, 110> kGranted{
    // app (7)
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name", "plugin:app|register_listener",
    "plugin:app|remove_listener", "plugin:app|version", "plugin:app|framework_version",
    // dialog (5)
    "plugin:dialog|ask", "plugin:dialog|confirm", "plugin:dialog|message", "plugin:dialog|open",
    "plugin:dialog|save",
    // event (4)
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    // image (5)
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba",
    "plugin:image|size",
    // log (1)
    "plugin:log|log",
    // menu (22)
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new", "plugin:menu|popup",
    "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at", "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu", "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked", "plugin:menu|set_enabled",
    "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    // opener (2)
    "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
    // path (8)
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    // process (2)
    "plugin:process|exit", "plugin:process|restart",
    // resources (1)
    "plugin:resources|close",
    // tray (11)
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_menu", "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path", "plugin:tray|set_title", "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    // updater (4)
    "plugin:updater|check", "plugin:updater|download", "plugin:updater|download_and_install",
    "plugin:updater|install",
    // webview (4)
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools", "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    // window (34)
    "plugin:window|available_monitors", "plugin:window|close", "plugin:window|current_monitor",
    "plugin:window|cursor_position", "plugin:window|destroy", "plugin:window|get_all_windows",
    "plugin:window|inner_position", "plugin:window|inner_size", "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top", "plugin:window|is_closable", "plugin:window|is_decorated",
    "plugin:window|is_enabled", "plugin:window|is_focused", "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable", "plugin:window|is_maximized", "plugin:window|is_minimizable",
    "plugin:window|is_minimized", "plugin:window|is_resizable", "plugin:window|is_visible", "plugin:window|maximize",
    "plugin:window|minimize", "plugin:window|monitor_from_point", "plugin:window|outer_position",
    "plugin:window|outer_size", "plugin:window|primary_monitor", "plugin:window|scale_factor",
    "plugin:window|set_title", "plugin:window|start_dragging", "plugin:window|theme", "plugin:window|title",
    "plugin:window|toggle_maximize", "plugin:window|unmaximize"};

constexpr std::array<std::string_view, 4> kOpenerScope{"mailto:*", "tel:*", "http://*", "https://*"};

// Wrong callers and ungranted names get this same text, so it does not tell which of the two
// checks failed.
std::string refusal(std::string_view name) { return fmt::format("Command {} not allowed by ACL", name); }

}  // namespace

// The span points at static storage and stays valid for the life of the program.
std::span<const std::string_view> granted_plugin_commands() { return kGranted; }
std::span<const std::string_view> opener_url_scope() { return kOpenerScope; }

std::optional<std::string> refuse_invocation(const CallSite& site, std::string_view name) {
  // Every grant is for the main window's page of our own origin; the backend's own commands, which
  // need no grant, are held to the same caller so that no other page can drive the backend.
  if (!site.local_origin || site.window != kMainWindow) return refusal(name);
  // A name such as "get_snapshot" ends here for the main window. Whether the backend has such a
  // command is not decided here.
  if (!name.starts_with("plugin:")) return std::nullopt;
  // Names are compared whole, so "plugin:Window|set_title" or a trailing space finds no entry.
  if (std::ranges::find(kGranted, name) != kGranted.end()) return std::nullopt;
  return refusal(name);
}

// The pattern must cover the whole text. With "a*b*c" and "abbc", the second star first stands for
// nothing, "c" then fails against the second "b", the star takes that "b", and "c" matches the
// last character.
bool matches_wildcard(std::string_view pattern, std::string_view text) {
  // Greedy matching with one back-tracking point: the last "*" seen.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    // The star is tested before the literal comparison; otherwise a "*" in the text would use up
    // the pattern's star as one plain character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star swallows one more character and the pattern after it starts
      // over. resume grows each time, so the loop ends.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left at the end stand for nothing, so "tel:*" accepts "tel:". With "te" the pattern is
  // still at "l", and the result is false.
  return p == pattern.size();
}

// One matching pattern is enough. An empty URL is refused, since each pattern starts with literal
// text.
std::optional<std::string> refuse_url(std::string_view url) {
  for (auto pattern : kOpenerScope) {
    if (matches_wildcard(pattern, url)) return std::nullopt;
  }
  return fmt::format("Not allowed to open url {}", url);
}

}  // namespace tavum::shell
