// The application's compiled-in context as the shells receive it: identity, package metadata, the one
// main window, the page's security settings, the update facility's endpoint and the embedded
// interface. The program fills it in once at start; it never changes.
//
//   shell::BrowserShell::start(options, context, backend);   // the shell serves context.assets
#pragma once

#include <optional>
#include <string_view>

#include "tavum_shell/assets.hpp"

namespace tavum::shell {

struct SemanticVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct PackageMetadata {
  std::string_view name;
  SemanticVersion version;
  std::string_view authors;
  std::string_view description;
  std::string_view build_name;  // lower case
};

struct MainWindowSettings {
  std::string_view label;
  std::string_view page;  // key of the embedded page
  std::string_view title;
  double width = 0;  // logical pixels
  double height = 0;
  double min_width = 0;
  double min_height = 0;
  bool centred = true;
  bool resizable = true;
  bool decorated = true;
  // Dropped files are taken by the shell and never reach the page.
  bool native_file_drop = true;
};

struct SecuritySettings {
  // The page has no inline script or style, so the policy admits only our own origin's files
  // (the browser shell's WebSocket included) and nothing that reaches elsewhere.
  std::string_view content_security_policy;
};

struct ApplicationContext {
  std::string_view product_name;
  std::string_view version_text;
  std::string_view identifier;
  // The name under which the desktop shell registers for single-instance hand-over.
  std::string_view desktop_application_id;
  PackageMetadata package;
  MainWindowSettings window;
  SecuritySettings security;
  std::string_view update_manifest_path;
  const EmbeddedAssetTable* assets = nullptr;
};

// "1.0.0" → {1, 0, 0}; none for anything that is not three dot-separated decimal numbers.
std::optional<SemanticVersion> parse_version(std::string_view text);

}  // namespace tavum::shell
