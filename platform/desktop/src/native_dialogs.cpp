/*
 * Answers dialog plugin calls by showing a GTK dialog and waiting for the user. run_dialog_call
 * strips the prefix, parses the arguments and hands open and save to choose, and ask, confirm and
 * message to question. Both wait in a nested main loop, so other callbacks can run before they
 * return. The answer is JSON text: a path string, null, true or false.
 */
#include "native_dialogs.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "tavum_json/json.hpp"

namespace tavum::desktop {
namespace {

constexpr std::string_view kPrefix = "plugin:dialog|";

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

struct Options {
  std::string title;
  std::vector<Filter> filters;
  bool directory = false;
  std::string default_path;
};

// A missing object, a missing key and a value of another kind all give an empty string, so callers
// need to test for empty only.
std::string string_member(const json::JsonValue* object, std::string_view key) {
  const json::JsonValue* value = object ? object->find(key) : nullptr;
  return value && value->kind() == json::JsonValue::Kind::String ? value->as_string() : std::string{};
}

bool bool_member(const json::JsonValue* object, std::string_view key) {
  const json::JsonValue* value = object ? object->find(key) : nullptr;
  return value && value->kind() == json::JsonValue::Kind::Bool && value->as_bool();
}

Options options_of(const json::JsonValue* args) {
  const json::JsonValue* options = args ? args->find("options") : nullptr;
  Options out{string_member(options, "title"), {}, bool_member(options, "directory"),
              string_member(options, "defaultPath")};
  const json::JsonValue* filters = options ? options->find("filters") : nullptr;
  if (filters && filters->kind() == json::JsonValue::Kind::Array) {
    for (const json::JsonValue& entry : filters->as_array()) {
      Filter filter{string_member(&entry, "name"), {}};
      const json::JsonValue* extensions = entry.find("extensions");
      // An extension that is not a string is dropped alone; the filter itself is kept, even with
      // no extensions left.
      if (extensions && extensions->kind() == json::JsonValue::Kind::Array) {
        for (const json::JsonValue& extension : extensions->as_array()) {
          if (extension.kind() == json::JsonValue::Kind::String) filter.extensions.push_back(extension.as_string());
        }
      }
      out.filters.push_back(std::move(filter));
    }
  }
  return out;
}

// Extensions match in either case: "*.kif" also finds GAME.KIF.
std::string case_blind_pattern(std::string_view extension) {
  // "kif" becomes "*.[kK][iI][fF]" and "7z" becomes "*.7[zZ]". Digits and the bytes of non-ASCII
  // letters have no other ASCII case and pass through unchanged.
  std::string pattern = "*.";
  for (char c : extension) {
    const char lower = static_cast<char>(g_ascii_tolower(c));
    const char upper = static_cast<char>(g_ascii_toupper(c));
    if (lower == upper) {
      pattern += c;
    } else {
      pattern += fmt::format("[{}{}]", lower, upper);
    }
  }
  return pattern;
}

shell::Answer choose(GtkWindow* parent, GtkFileChooserAction action, const Options& options) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  std::string title = options.title;
  if (title.empty()) title = saving ? "名前を付けて保存" : "開く";
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), parent, action, saving ? "保存" : "開く", "キャンセル");
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  // The answer holds a single path, so one file or folder is all that can be chosen.
  gtk_file_chooser_set_select_multiple(as_chooser, FALSE);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
  if (!options.default_path.empty()) {
    if (saving) {
      // A whole path (the record being saved again under a new name) opens its folder with its
      // name filled in; the name field takes a name only.
      gchar* folder = g_path_get_dirname(options.default_path.c_str());
      gchar* name = g_path_get_basename(options.default_path.c_str());
      // "/home/a/game.kif" opens "/home/a" with "game.kif" as the name. A bare "game.kif" has the
      // folder ".", which is not absolute, so only the name is set and the chooser picks the
      // folder.
      if (g_path_is_absolute(options.default_path.c_str())) gtk_file_chooser_set_current_folder(as_chooser, folder);
      gtk_file_chooser_set_current_name(as_chooser, name);
      g_free(folder);
      g_free(name);
    } else {
      gtk_file_chooser_set_filename(as_chooser, options.default_path.c_str());
    }
  }
  // Filters match file names, so they are left out when a folder is being chosen.
  if (action != GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER) {
    for (const Filter& filter : options.filters) {
      GtkFileFilter* file_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(file_filter, filter.name.c_str());
      for (const std::string& extension : filter.extensions) {
        gtk_file_filter_add_pattern(file_filter, case_blind_pattern(extension).c_str());
      }
      gtk_file_chooser_add_filter(as_chooser, file_filter);  // takes the filter
    }
  }
  const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser));
  std::string answer = "null";
  if (response == GTK_RESPONSE_ACCEPT) {
    // A choice without a local path gives null here, and the answer then stays "null" as it does
    // for a cancel. The returned string is ours to free.
    if (gchar* path = gtk_file_chooser_get_filename(as_chooser)) {
      answer = json::write(json::JsonValue(std::string{path}));
      g_free(path);
    }
  }
  // The native chooser is a plain object, not a widget, so it is released by dropping our
  // reference, and only after the path has been read from it.
  g_object_unref(chooser);
  return {true, answer};
}

shell::Answer question(GtkWindow* parent, std::string_view name, const json::JsonValue* args) {
  const std::string kind = string_member(args, "kind");
  // An absent or unknown kind falls through to the information dialog.
  const GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING
                              : kind == "error" ? GTK_MESSAGE_ERROR
                                                : GTK_MESSAGE_INFO;
  const bool asks = name != "message";
  // The message is an argument to "%s", not the format itself, so a percent sign in it stays plain
  // text.
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                             asks ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s",
                                             string_member(args, "message").c_str());
  // ask and confirm differ in their labels only: both pairs send NO and YES, so the test of the
  // response below needs no case for each.
  if (asks) {
    const bool yes_no = name == "ask";
    gtk_dialog_add_button(GTK_DIALOG(dialog), yes_no ? "いいえ" : "キャンセル", GTK_RESPONSE_NO);
    gtk_dialog_add_button(GTK_DIALOG(dialog), yes_no ? "はい" : "OK", GTK_RESPONSE_YES);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  }
  const std::string title = string_member(args, "title");
  gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? "盤翠" : title.c_str());
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // The single button of "message" sends OK, the others send YES. Closing the dialog without a
  // button sends neither and so counts as false, for "message" too.
  const bool yes = response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK;
  return {true, yes ? "true" : "false"};
}

}  // namespace

std::optional<shell::Answer> run_dialog_call(GtkWindow* parent, std::string_view name, std::string_view args_json) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  const std::string_view call = name.substr(kPrefix.size());
  auto parsed = json::parse(args_json);
  // Arguments that do not parse are treated as absent: the dialog still opens, with its default
  // title. The pointer looks into `parsed`, which must live until the dialog has answered.
  const json::JsonValue* args = parsed ? &*parsed : nullptr;
  if (call == "open") {
    const Options options = options_of(args);
    return choose(parent, options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
                  options);
  }
  if (call == "save") return choose(parent, GTK_FILE_CHOOSER_ACTION_SAVE, options_of(args));
  if (call == "ask" || call == "confirm" || call == "message") return question(parent, call, args);
  // An unknown call behind the prefix is reported like a name without it, with no dialog shown.
  return std::nullopt;
}

}  // namespace tavum::desktop
