// A command family's names. Each family lists its commands once, in its order of the command list,
// beside the declarations of their bodies; the list gives both the constant each of its table
// entries is made with and the text the dispatcher matches a request's name against, so an entry
// cannot name a command its family lacks. src/app/commands/command_names.hpp joins the families'
// lists into the whole command list, whose order the bindings keep.
//
//   #define TAVUM_LAYOUT_COMMANDS(X) X(get_layout_prefs) X(update_sidebar_ratio)
//   TAVUM_COMMAND_FAMILY(LayoutCommand, TAVUM_LAYOUT_COMMANDS)   // enum class LayoutCommand
//   command_name(LayoutCommand::update_sidebar_ratio)             // "update_sidebar_ratio"
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#define TAVUM_COMMAND_CONSTANT(name) name,
#define TAVUM_COMMAND_TEXT(name) std::string_view(#name),

// Declares the family's constants (enum class Family) and command_name for them.
#define TAVUM_COMMAND_FAMILY(Family, LIST)                           \
  enum class Family : std::uint8_t { LIST(TAVUM_COMMAND_CONSTANT) }; \
  constexpr std::string_view command_name(Family command) {          \
    constexpr std::array names = {LIST(TAVUM_COMMAND_TEXT)};          \
    return names[static_cast<std::size_t>(command)];                 \
  }
