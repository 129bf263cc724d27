// The board design commands: each logs its call at Debug, changes the record through one of its
// setters under the part's write lock, copies it there, and after the release saves the copy to
// "board_design.json" and announces BoardDesign. Every change is saved, so none is lost at the next
// start; a failed save is answered {"Io": "「board_design.json」を保存できませんでした"} with the
// change kept in memory and the event sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/state/design_profiles.hpp"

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
