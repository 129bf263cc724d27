// The command table's entries and the templates that build one from a typed body: the arguments are
// decoded in declaration order, the body runs with them, and its outcome becomes the answer. Each
// family adds its entries beside its bodies (<family>/command_entries.cpp) through one
// `CommandFamily`, which gives every entry the family's module; every body's argument types are
// instantiated there.
//
//   CommandFamily<SessionCommand> family(table, session::kSessionCommands);
//   family.add<void, AppError, NodeId, NavigationAnimationMode>(
//       SessionCommand::navigate, {OrderLine::Session}, " 指定ノードに移動",
//       {param("node_id"), param("animation_mode")}, &session::navigate);
#pragma once

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/app/commands/internal/app_error.hpp"
#include "src/app/commands/internal/command_names.hpp"
#include "src/app/commands/internal/description.hpp"
#include "src/app/commands/internal/invocation.hpp"
#include "src/app/commands/internal/order_lines.hpp"
#include "src/app/commands/internal/window.hpp"
#include "tavum_async/task.hpp"
#include "tavum_clipboard/clipboard.hpp"
#include "tavum_json/json.hpp"

namespace tavum::async {
class Runtime;
}
namespace tavum::app::state {
class AppState;
}
namespace tavum::app::bug_report {
struct DumpEnvironment;
}
namespace tavum::app::commands::feedback {
struct FeedbackConfig;
}

namespace tavum::app::commands::internal {

// What a body receives besides its arguments.
struct CallContext {
  async::Runtime* runtime = nullptr;
  std::shared_ptr<state::AppState> state;
  std::string_view name;
  std::shared_ptr<platform::Clipboard> clipboard = nullptr;
  std::shared_ptr<const ::tavum::app::bug_report::DumpEnvironment> dump_environment = nullptr;
  std::shared_ptr<const feedback::FeedbackConfig> feedback = nullptr;
};

// The longest path (PATH_MAX) and file name (NAME_MAX) the system takes: a longer one can only fail
// there, and would first be kept in the recent files and the log.
inline constexpr std::size_t kMaxPathBytes = 4096;
inline constexpr std::size_t kMaxNameBytes = 255;

struct Param {
  std::string name;  // snake_case
  std::string key;   // camelCase
  // Paths and names: a NUL would cut the text the system call sees, so it is refused here.
  bool refuse_nul = false;
  // The longest text a path or name (each of a list) may have; 0 for any other argument.
  std::size_t max_text_bytes = 0;
};

inline Param param(std::string_view name) {
  return Param{std::string(name), camel_case(name), false};
}
inline Param path_param(std::string_view name) {
  return Param{std::string(name), camel_case(name), true, kMaxPathBytes};
}
// A file or folder name, one component of a path.
inline Param name_param(std::string_view name) {
  return Param{std::string(name), camel_case(name), true, kMaxNameBytes};
}

using AsyncRun = std::function<async::Task<Answer>(CallContext, Arguments)>;
using WindowBody = std::expected<void, std::string> (*)(Windows*);

struct CommandEntry {
  std::string_view name;
  std::string_view module;
  std::string documentation;
  // The lines the call is ordered on (order_lines.hpp); none for a read and the window commands.
  OrderLines order;
  // Empty for the window commands.
  AsyncRun run;
  WindowBody window_body = nullptr;
  std::function<CommandDescription(tavum::json::TypeCatalogue&)> describe;
};

template <class R, class E, class... Ts>
using Body = async::Task<std::expected<R, E>> (*)(CallContext, Ts...);

// ---------------------------------------------------------------------------------------------------
// Decoding.

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);
bool holds_nul(const tavum::json::JsonValue& value);
// The length in bytes of the longest string in `value` (its own, or of its items').
std::size_t longest_text(const tavum::json::JsonValue& value);

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

template <class T>
std::expected<T, std::string> read_argument(std::string_view command, const Param& p,
                                            const Arguments& arguments) {
  if (!std::holds_alternative<tavum::json::JsonValue>(arguments)) {
    return std::unexpected(invalid_args(
        p.key, command,
        fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command,
                    p.key)));
  }
  const tavum::json::JsonValue* member = std::get<tavum::json::JsonValue>(arguments).find(p.key);
  if constexpr (is_optional_v<T>) {
    if (member == nullptr || member->is_null()) return T{};
  } else {
    if (member == nullptr) {
      return std::unexpected(
          invalid_args(p.key, command, fmt::format("command {} missing required key {}", command, p.key)));
    }
  }
  if (p.refuse_nul && holds_nul(*member)) {
    return std::unexpected(invalid_args(p.key, command, "the text contains a NUL character"));
  }
  if (p.max_text_bytes != 0 && longest_text(*member) > p.max_text_bytes) {
    return std::unexpected(
        invalid_args(p.key, command, fmt::format("the text is longer than {} bytes", p.max_text_bytes)));
  }
  std::expected<T, tavum::json::JsonError> value = [&] {
    if constexpr (is_optional_v<T>) {
      auto inner = tavum::json::from_value<typename T::value_type>(*member);
      return inner ? std::expected<T, tavum::json::JsonError>(T(std::move(*inner)))
                   : std::expected<T, tavum::json::JsonError>(std::unexpected(inner.error()));
    } else {
      return tavum::json::from_value<T>(*member);
    }
  }();
  if (!value) return std::unexpected(invalid_args(p.key, command, value.error().message));
  return std::move(*value);
}

// ---------------------------------------------------------------------------------------------------
// Answers.

// A result shown to the user as it is: a path that is not valid UTF-8 is written with U+FFFD in its
// bad bytes' place instead of failing the call, so one odd file name cannot keep the interface from
// its state. Described as T itself.
template <class T>
struct Shown {
  T value;
};

template <class T>
inline constexpr bool is_shown_v = false;
template <class T>
inline constexpr bool is_shown_v<Shown<T>> = true;

template <class R, class E>
Answer answer_of(const std::expected<R, E>& outcome) {
  if (!outcome) {
    if constexpr (std::is_same_v<E, std::string>) {
      return Answer::rejected_text(outcome.error());
    } else {
      auto error = tavum::json::serialize(outcome.error());
      return error ? Answer::rejected(std::move(*error)) : Answer::rejected_text(error.error().message);
    }
  }
  if constexpr (std::is_void_v<R>) {
    return Answer::resolved("null");
  } else if constexpr (is_shown_v<R>) {
    return Answer::resolved(tavum::json::serialize_lossy_paths_in_pieces(outcome->value));
  } else {
    auto result = tavum::json::serialize(*outcome);
    return result ? Answer::resolved(std::move(*result)) : Answer::rejected_text(result.error().message);
  }
}

template <class R, class E, class... Ts, std::size_t... I>
async::Task<Answer> run_command(CallContext call, std::vector<Param> params, Body<R, E, Ts...> body,
                                Arguments arguments, std::index_sequence<I...>) {
  std::tuple<std::optional<Ts>...> values;
  std::optional<std::string> failure;
  // Declaration order; the first failure ends decoding.
  (
      [&] {
        if (failure) return;
        auto value = read_argument<Ts>(call.name, params[I], arguments);
        if (value) {
          std::get<I>(values).emplace(std::move(*value));
        } else {
          failure = std::move(value.error());
        }
      }(),
      ...);
  if (failure) co_return Answer::rejected_text(*failure);
  std::expected<R, E> outcome = co_await body(call, std::move(*std::get<I>(values))...);
  co_return answer_of(outcome);
}

// ---------------------------------------------------------------------------------------------------
// Descriptions.

template <class T>
tavum::json::TypeExpr type_expr(tavum::json::TypeCatalogue& catalogue) {
  if constexpr (std::is_void_v<T>) {
    tavum::json::TypeExpr none;
    none.kind = tavum::json::TypeExpr::Kind::Null;
    return none;
  } else if constexpr (is_shown_v<T>) {
    return type_expr<decltype(T::value)>(catalogue);
  } else {
    return tavum::json::detail::Codec<T>::type_expr(catalogue);
  }
}

template <class R, class E, class... Ts>
CommandDescription describe_command(tavum::json::TypeCatalogue& catalogue, std::string_view name,
                                    std::string_view module, const std::string& documentation,
                                    bool asynchronous, const std::vector<Param>& params) {
  CommandDescription description{std::string(name),  documentation, asynchronous, {}, {}, {},
                                 std::string(module)};
  [[maybe_unused]] std::size_t index = 0;
  (
      [&] {
        const Param& p = params[index++];
        description.arguments.push_back({p.name, p.key, type_expr<Ts>(catalogue)});
      }(),
      ...);
  description.result = type_expr<R>(catalogue);
  description.error = type_expr<E>(catalogue);
  return description;
}

template <class R, class E, class... Ts>
CommandEntry async_command(std::string_view name, std::string_view module, OrderLines order,
                           std::string documentation, std::array<Param, sizeof...(Ts)> declared,
                           Body<R, E, Ts...> body) {
  std::vector<Param> params(declared.begin(), declared.end());
  CommandEntry entry{name, module, documentation, order, {}, nullptr, {}};
  entry.run = [params, body](CallContext call, Arguments arguments) {
    return run_command<R, E, Ts...>(std::move(call), params, body, std::move(arguments),
                                    std::index_sequence_for<Ts...>{});
  };
  entry.describe = [name, module, documentation, params](tavum::json::TypeCatalogue& catalogue) {
    return describe_command<R, E, Ts...>(catalogue, name, module, documentation, true, params);
  };
  return entry;
}

CommandEntry window_command(std::string_view name, std::string_view module, std::string documentation,
                            WindowBody body);

// One family's entries, each added to the table under the family's module, in the family's order.
// `Name` is the family's constants (TAVUM_COMMAND_FAMILY).
template <class Name>
class CommandFamily {
 public:
  CommandFamily(std::vector<CommandEntry>& table, std::string_view module) : table_(table), module_(module) {}

  template <class R, class E, class... Ts>
  void add(Name command, OrderLines order, std::string documentation,
           std::array<Param, sizeof...(Ts)> declared, Body<R, E, Ts...> body) {
    table_.push_back(async_command<R, E, Ts...>(command_name(command), module_, order,
                                                std::move(documentation), declared, body));
  }

  // A window command: run at once on the shell's thread, no arguments, a text on failure.
  void add_window(Name command, std::string documentation, WindowBody body) {
    table_.push_back(window_command(command_name(command), module_, std::move(documentation), body));
  }

 private:
  std::vector<CommandEntry>& table_;
  std::string_view module_;
};

// ---------------------------------------------------------------------------------------------------
// The table: each family's entries, added by the family itself (<family>/command_entries.cpp), in
// the order of the command list (src/app/commands/command_names.hpp).

// The module of the dispatcher's own commands: the snapshot getters and the window commands.
inline constexpr std::string_view kCommandsModule = "tavum_lib::app::commands";

void add_snapshot_commands(std::vector<CommandEntry>& table);
void add_design_profiles_commands(std::vector<CommandEntry>& table);
void add_engine_profiles_commands(std::vector<CommandEntry>& table);
void add_explorer_commands(std::vector<CommandEntry>& table);
void add_display_commands(std::vector<CommandEntry>& table);
void add_advanced_settings_commands(std::vector<CommandEntry>& table);
void add_bug_report_commands(std::vector<CommandEntry>& table);
void add_feedback_commands(std::vector<CommandEntry>& table);
void add_settings_reset_commands(std::vector<CommandEntry>& table);
void add_file_commands(std::vector<CommandEntry>& table);
void add_layout_commands(std::vector<CommandEntry>& table);
void add_session_commands(std::vector<CommandEntry>& table);
void add_game_commands(std::vector<CommandEntry>& table);
void add_window_commands(std::vector<CommandEntry>& table);

// Built once, never changed.
const std::vector<CommandEntry>& command_table();

}  // namespace tavum::app::commands::internal
