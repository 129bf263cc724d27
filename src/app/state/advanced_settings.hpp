// `AdvancedSettings`: whether the advanced settings are shown, the application's log level, the
// evaluation thresholds by which the interface judges a position and the constant of its win-rate
// curve, kept in "advanced_settings.json".
//
//   AdvancedSettings settings;  // hidden, Info, 300 / 800 / 1500, 600.0
//   tavum::json::from_value<AdvancedSettings>(*tavum::json::parse(R"([true,"Debug"])"));  // defaults for the
//   rest
#pragma once

#include <cstdint>

#include "tavum_json/describe.hpp"

namespace tavum::app::state::advanced_settings {

inline constexpr std::string_view kAdvancedSettingsModule = "tavum_lib::app::state::advanced_settings";

// Each names the logging facility's level of that name.
enum class AppLogLevel : std::uint8_t { Trace, Debug, Info, Warn, Error };

inline auto describe(tavum::json::type_tag<AppLogLevel>) {
  return tavum::json::unit_enum<AppLogLevel>(
      {"AppLogLevel", kAdvancedSettingsModule, " アプリケーションのログレベル"}, "Trace", "Debug", "Info",
      "Warn", "Error");
}

struct AdvancedSettings {
  bool advanced_mode = false;
  AppLogLevel log_level = AppLogLevel::Info;
  // Upper bounds, in centipawns, of an even position, an advantage and a superior position.
  std::int32_t threshold_even = 300;
  std::int32_t threshold_advantage = 800;
  std::int32_t threshold_superior = 1500;
  // C of the win rate 1 / (1 + exp(-cp / C)).
  double win_rate_constant = 600.0;

  friend bool operator==(const AdvancedSettings&, const AdvancedSettings&) = default;
};

// The thresholds and the constant take their defaults when missing (also from the end of the array
// form); a constant stored as null reads as the default constant.
inline auto describe(tavum::json::type_tag<AdvancedSettings>) {
  namespace json = tavum::json;
  using A = AdvancedSettings;
  return json::record<A>(
      {"AdvancedSettings", kAdvancedSettingsModule, " 高度な設定"},
      json::field("advanced_mode", &A::advanced_mode).documented(" 高度な設定を表示するか"),
      json::field("log_level", &A::log_level).documented(" ログレベル"),
      json::field("threshold_even", &A::threshold_even)
          .optional()
          .defaulted_in_array()
          .documented(" 形勢判断の閾値: 互角の上限"),
      json::field("threshold_advantage", &A::threshold_advantage)
          .optional()
          .defaulted_in_array()
          .documented(" 形勢判断の閾値: 有利の上限"),
      json::field("threshold_superior", &A::threshold_superior)
          .optional()
          .defaulted_in_array()
          .documented(" 形勢判断の閾値: 優勢の上限"),
      json::field("win_rate_constant", &A::win_rate_constant)
          .optional()
          .defaulted_in_array()
          .null_as_default()
          .documented(" 勝率変換のsigmoid定数"));
}

}  // namespace tavum::app::state::advanced_settings

// Converters compiled once, in advanced_settings_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::advanced_settings::AdvancedSettings);
