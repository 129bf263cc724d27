/*
 * Builds the one table of command entries and offers the helpers that entries and argument checks
 * use. The table is put together on first use from the add functions of the command families, then
 * compared with kCommandNames by size and position, because the dispatcher uses a name's position
 * as the index of its entry. Descriptions are made on request by walking that same table, so they
 * come out in the same order.
 */
#include <algorithm>
#include <cctype>

#include "src/app/commands/command_names.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "tavum_async/panic.hpp"

namespace tavum::app::commands {

// Drops each underscore and raises the character after it: use_default becomes useDefault.
// Underscores in a row act as one, a trailing one vanishes, and a leading one makes the first
// letter a capital.
std::string camel_case(std::string_view snake) {
  std::string out;
  out.reserve(snake.size());
  bool upper_next = false;
  for (const char c : snake) {
    if (c == '_') {
      upper_next = true;
      continue;
    }
    // toupper is undefined for negative values other than EOF, so the character goes through
    // unsigned char first. A digit after an underscore stays as it is and still uses up the flag.
    out += upper_next ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper_next = false;
  }
  return out;
}

// One catalogue is passed through all the entries, so the types they describe are gathered in a
// single place.
std::vector<CommandDescription> command_descriptions(tavum::json::TypeCatalogue& catalogue) {
  std::vector<CommandDescription> list;
  const std::vector<internal::CommandEntry>& table = internal::command_table();
  list.reserve(table.size());
  for (const internal::CommandEntry& entry : table)
    list.push_back(entry.describe(catalogue));
  return list;
}

namespace internal {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

// Searches the value to any depth, object keys included, and stops at the first NUL found.
// Numbers, booleans and null cannot hold one and give false.
bool holds_nul(const tavum::json::JsonValue& value) {
  using Kind = tavum::json::JsonValue::Kind;
  switch (value.kind()) {
    case Kind::String:
      return value.as_string().find('\0') != std::string::npos;
    case Kind::Array:
      for (const auto& item : value.as_array()) {
        if (holds_nul(item)) return true;
      }
      return false;
    case Kind::Object:
      for (const auto& [key, item] : value.as_object()) {
        if (key.find('\0') != std::string::npos || holds_nul(item)) return true;
      }
      return false;
    default:
      return false;
  }
}

// Length in bytes, not characters, of the longest string in the value or in its nested arrays:
// ["ab", ["abcd"]] gives 4. Values of other kinds, and empty arrays, give 0.
std::size_t longest_text(const tavum::json::JsonValue& value) {
  using Kind = tavum::json::JsonValue::Kind;
  std::size_t longest = 0;
  if (value.kind() == Kind::String) longest = value.as_string().size();
  if (value.kind() == Kind::Array) {
    for (const auto& item : value.as_array()) longest = std::max(longest, longest_text(item));
  }
  return longest;
}

// The describe closure keeps name and module as views, so their text must outlive the entry, as
// string literals do. The documentation is copied. The described command has no result value and a
// string as its error.
CommandEntry window_command(std::string_view name, std::string_view module, std::string documentation,
                            WindowBody body) {
  CommandEntry entry{name, module, documentation, {}, {}, body, {}};
  entry.describe = [name, module, documentation](tavum::json::TypeCatalogue& catalogue) {
    return describe_command<void, std::string>(catalogue, name, module, documentation, false, {});
  };
  return entry;
}

namespace {

// The order of these calls is part of the contract: swapping two families moves their entries away
// from their names and ends in a panic.
std::vector<CommandEntry> build_table() {
  std::vector<CommandEntry> table;
  table.reserve(kCommandNames.size());
  add_snapshot_commands(table);
  add_design_profiles_commands(table);
  add_engine_profiles_commands(table);
  add_explorer_commands(table);
  add_display_commands(table);
  add_advanced_settings_commands(table);
  add_bug_report_commands(table);
  add_feedback_commands(table);
  add_settings_reset_commands(table);
  add_file_commands(table);
  add_layout_commands(table);
  add_session_commands(table);
  add_game_commands(table);
  add_window_commands(table);
  // The dispatcher finds an entry by the name's position in the list: the two must agree.
  if (table.size() != kCommandNames.size()) async::panic("the command table and the command names differ in size");
  // The sizes are known to be equal here, so indexing both lists with i stays in range.
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].name != kCommandNames[i]) async::panic("the command table and the command names differ in order");
  }
  return table;
}

}  // namespace

// The static local is built once, on the first call, even if several threads arrive together. The
// reference stays valid from then on.
const std::vector<CommandEntry>& command_table() {
  static const std::vector<CommandEntry> table = build_table();
  return table;
}

}  // namespace internal

}  // namespace tavum::app::commands
