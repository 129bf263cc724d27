/*
 * Holds preference values to their bounds. Small predicates and clamps state each rule once, and
 * the two `held_to_rules` overloads apply them to a whole record. Numbers with a range are clamped
 * to the nearest bound, while thresholds and the win-rate constant fall back to the defaults. Each
 * repair is logged before the old value is overwritten.
 */
#include "src/app/state/preference_rules.hpp"

#include <algorithm>

#include "tavum_log/log.hpp"

namespace tavum::app::state {

namespace {

constexpr std::string_view kDisplayTarget = "tavum_lib::app::state::display_settings";
constexpr std::string_view kAdvancedTarget = advanced_settings::kAdvancedSettingsModule;

}  // namespace

// For example 5.0 becomes 1.0, -2.0 becomes 0.01 and 0.3 stays as it is.
float bounded_animation_duration(float seconds) {
  // std::max(NaN, low) is NaN; the comparison order below turns it into the lower bound.
  const float at_least = seconds > kShortestAnimation ? seconds : kShortestAnimation;
  return std::min(at_least, kLongestAnimation);
}

std::uint8_t bounded_piece_sound_volume(std::uint8_t volume) {
  return std::min(volume, kLoudestPieceSound);
}

// Strict at each step, so equal neighbours such as 100, 100, 300 fail as well as a zero `even`.
bool thresholds_in_order(std::int32_t even, std::int32_t advantage, std::int32_t superior) {
  return 0 < even && even < advantage && advantage < superior;
}

// False for NaN too, since a comparison with NaN never holds.
bool usable_win_rate_constant(double constant) {
  return constant > 0.0;
}

display_settings::DisplaySettings held_to_rules(display_settings::DisplaySettings settings) {
  const float duration = bounded_animation_duration(settings.animation_duration);
  // NaN differs from its bounded value as well, so it is caught and repaired here. The message
  // spells out the bounds as text and must change along with the constants.
  if (duration != settings.animation_duration) {
    log::warn(kDisplayTarget, "display_settings.json: animation_duration {} is outside 0.01 to 1.0; using {}",
              settings.animation_duration, duration);
    settings.animation_duration = duration;
  }
  const std::uint8_t volume = bounded_piece_sound_volume(settings.piece_sound_volume);
  if (volume != settings.piece_sound_volume) {
    log::warn(kDisplayTarget, "display_settings.json: piece_sound_volume {} is above 10; using 10",
              static_cast<unsigned>(settings.piece_sound_volume));
    settings.piece_sound_volume = volume;
  }
  return settings;
}

advanced_settings::AdvancedSettings held_to_rules(advanced_settings::AdvancedSettings settings) {
  // A default-constructed record supplies the fallback values, so they are not repeated here.
  const advanced_settings::AdvancedSettings defaults;
  if (!thresholds_in_order(settings.threshold_even, settings.threshold_advantage,
                           settings.threshold_superior)) {
    log::warn(
        kAdvancedTarget,
        "advanced_settings.json: thresholds {}, {}, {} are not 0 < even < advantage < superior; using {}, "
        "{}, {}",
        settings.threshold_even, settings.threshold_advantage, settings.threshold_superior,
        defaults.threshold_even, defaults.threshold_advantage, defaults.threshold_superior);
    // All three are replaced together: keeping one loaded value beside two defaults could still
    // leave them out of order.
    settings.threshold_even = defaults.threshold_even;
    settings.threshold_advantage = defaults.threshold_advantage;
    settings.threshold_superior = defaults.threshold_superior;
  }
  // Checked apart from the thresholds, so a bad constant does not discard good thresholds, nor the
  // reverse.
  if (!usable_win_rate_constant(settings.win_rate_constant)) {
    log::warn(kAdvancedTarget, "advanced_settings.json: win_rate_constant {} is not above 0; using {}",
              settings.win_rate_constant, defaults.win_rate_constant);
    settings.win_rate_constant = defaults.win_rate_constant;
  }
  return settings;
}

}  // namespace tavum::app::state
