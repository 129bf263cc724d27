// The bounds of the preference values, kept by the commands that set them and by the start-up load,
// so that a hand-edited file never gives the interface a value the commands would refuse (a
// division by a zero win-rate constant, evaluation bands out of order):
//
//   DisplaySettings loaded = held_to_rules(load_settings<contents::DisplaySettings>(plugin));   // Warn for each repair
#pragma once

#include <cstdint>

#include "src/app/state/advanced_settings.hpp"
#include "src/app/state/display_settings.hpp"

namespace tavum::app::state {

inline constexpr float kShortestAnimation = 0.01F;
inline constexpr float kLongestAnimation = 1.0F;
inline constexpr std::uint8_t kLoudestPieceSound = 10;

// 0.01 to 1.0 seconds; a value that is not a number becomes 0.01.
float bounded_animation_duration(float seconds);
std::uint8_t bounded_piece_sound_volume(std::uint8_t volume);
// 0 < even < advantage < superior.
bool thresholds_in_order(std::int32_t even, std::int32_t advantage, std::int32_t superior);
bool usable_win_rate_constant(double constant);

// The loaded record with each value outside its bounds repaired, a Warn record for each.
display_settings::DisplaySettings held_to_rules(display_settings::DisplaySettings settings);
advanced_settings::AdvancedSettings held_to_rules(advanced_settings::AdvancedSettings settings);

}  // namespace tavum::app::state
