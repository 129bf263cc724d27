// The dialog plugin of the desktop window: the toolkit's file choosers (GtkFileChooserNative,
// which the desktop portal serves where there is one) and its message dialog for questions. Each
// runs modal to the main window and answers when the user has chosen.
//
//   plugin:dialog|open     {"options": {"title", "filters": [{"name", "extensions"}], "directory", "multiple"}}
//                          → a path, or null when cancelled
//   plugin:dialog|save     {"options": {"title", "filters", "defaultPath"}} → a path or null; the
//                          chooser itself asks before an existing file is chosen
//   plugin:dialog|ask, confirm, message
//                          {"message", "title", "kind": "info" | "warning" | "error"} → true or false
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string_view>

#include "tavum_shell/bridge.hpp"

namespace tavum::desktop {

// None for any name outside the dialog plugin. Main thread only.
std::optional<shell::Answer> run_dialog_call(GtkWindow* parent, std::string_view name, std::string_view args_json);

}  // namespace tavum::desktop
