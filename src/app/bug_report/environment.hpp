// What the bug-report dump and the feedback request tell about the program and where they look for
// the user's folders: gathered once at start from the application's context, the platform and the
// shell, and handed to the commands.
//
//   DumpEnvironment environment{.app_version = "1.0.0", .home_folder = "/home/someone"};
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavum::app::bug_report {

struct DumpEnvironment {
  // major.minor.patch
  std::string app_version{};
  // The desktop toolkit the program is built with, and its version at build time.
  std::string framework_name{};
  std::string framework_version{};
  // The web view's version as the running shell reports it; absent where it cannot tell.
  std::optional<std::string> webview_version{};
  // Where the web view is only known once a page has come (the browser shell: the user's browser, by
  // its user agent): read each time, in place of `webview_version` when it answers.
  std::function<std::optional<std::string>()> read_webview_version{};
  // Absent when the platform cannot tell: the dump is then not masked.
  std::optional<std::filesystem::path> home_folder{};
  // The application's log folder; absent when there is none.
  std::optional<std::filesystem::path> log_folder{};
};

// The web view as it is known now.
std::optional<std::string> current_webview_version(const DumpEnvironment& environment);

// The target's operating system and processor in lower case, as "{os} ({arch})": "linux (x86_64)".
std::string_view os_text();
std::string_view os_name();
std::string_view arch_name();

}  // namespace tavum::app::bug_report
