// The board design commands: each logs its call at Debug, changes the record through one of its
// setters under the part's write lock, copies it there, and after the release saves the copy to
// "board_design.json" and announces BoardDesign. Every change is saved, so none is lost at the next
// start; a failed save is answered {"Io": "「board_design.json」を保存できませんでした"} with the
// change kept in memory and the event sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/internal/command_names.hpp"
#include "src/app/state/design_profiles.hpp"

// The family's commands, in their order of the command list.
#define TAVUM_DESIGN_PROFILES_COMMANDS(X) \
  X(refresh_board_design_validity) \
  X(set_piece_source) \
  X(set_piece_builtin_design) \
  X(set_piece_custom_path) \
  X(set_piece_image) \
  X(set_piece_use_default) \
  X(set_board_image) \
  X(set_board_display_mode) \
  X(set_board_use_default) \
  X(set_piece_stand_image) \
  X(set_piece_stand_display_mode) \
  X(set_piece_stand_use_default) \
  X(set_background_image) \
  X(set_background_display_mode) \
  X(set_background_use_default) \
  X(set_board_level) \
  X(set_piece_level) \
  X(set_stand_level) \
  X(set_box_level) \
  X(set_show_board_numbers) \
  X(set_show_win_rate_bar) \
  X(set_arrow_display_mode)

namespace tavum::app::commands {
TAVUM_COMMAND_FAMILY(DesignProfilesCommand, TAVUM_DESIGN_PROFILES_COMMANDS)
}  // namespace tavum::app::commands

namespace tavum::app::commands::design_profiles {

inline constexpr std::string_view kDesignCommandsModule = "tavum_lib::app::commands::design_profiles";

using internal::CallContext;
using Outcome = async::Task<std::expected<void, AppError>>;
using OptionalPathText = std::optional<std::string>;
namespace design = state::design_profiles;

Outcome refresh_board_design_validity(CallContext call);
Outcome set_piece_source(CallContext call, design::PieceImageSource source);
Outcome set_piece_builtin_design(CallContext call, design::BuiltInPieceDesign design);
Outcome set_piece_custom_path(CallContext call, OptionalPathText path);
Outcome set_piece_image(CallContext call, OptionalPathText path);
Outcome set_piece_use_default(CallContext call, bool use_default);
Outcome set_board_image(CallContext call, OptionalPathText path);
Outcome set_board_display_mode(CallContext call, design::ImageDisplayMode mode);
Outcome set_board_use_default(CallContext call, bool use_default);
Outcome set_piece_stand_image(CallContext call, OptionalPathText path);
Outcome set_piece_stand_display_mode(CallContext call, design::ImageDisplayMode mode);
Outcome set_piece_stand_use_default(CallContext call, bool use_default);
Outcome set_background_image(CallContext call, OptionalPathText path);
Outcome set_background_display_mode(CallContext call, design::ImageDisplayMode mode);
Outcome set_background_use_default(CallContext call, bool use_default);
Outcome set_board_level(CallContext call, std::uint8_t level);
Outcome set_piece_level(CallContext call, std::uint8_t level);
Outcome set_stand_level(CallContext call, std::uint8_t level);
Outcome set_box_level(CallContext call, std::uint8_t level);
Outcome set_show_board_numbers(CallContext call, bool show);
Outcome set_show_win_rate_bar(CallContext call, bool show);
Outcome set_arrow_display_mode(CallContext call, design::ArrowDisplayMode mode);

}  // namespace tavum::app::commands::design_profiles
