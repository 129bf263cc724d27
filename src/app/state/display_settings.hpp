// `DisplaySettings`: move animation and piece sounds, kept in "display_settings.json".
//
//   DisplaySettings settings;                         // animation on, 0.15 s, volume 5
//   tavum::json::serialize(settings);                 //
//   {"animation_enabled":true,"animation_duration":0.15,...}
#pragma once

#include <cstdint>

#include "tavum_json/describe.hpp"

namespace tavum::app::state::display_settings {

struct DisplaySettings {
  bool animation_enabled = true;        // false: no animation, whatever the workspace's own setting says
  float animation_duration = 0.15F;     // seconds
  std::uint8_t piece_sound_volume = 5;  // 0 (silent) to 10; the record checks no range

  friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

// Every member is required; a duration stored as null (a value that had no JSON number) reads as the
// default duration.
inline auto describe(tavum::json::type_tag<DisplaySettings>) {
  namespace json = tavum::json;
  using D = DisplaySettings;
  return json::record<D>(
      {"DisplaySettings", "tavum_lib::app::state::display_settings", " 表示関連のグローバル設定"},
      json::field("animation_enabled", &D::animation_enabled)
          .documented(" アニメーション有効化（グローバル設定）\n false の場合、workspace "
                      "設定に関係なくアニメーション無効"),
      json::field("animation_duration", &D::animation_duration)
          .null_as_default()
          .documented(" アニメーション時間（秒）"),
      json::field("piece_sound_volume", &D::piece_sound_volume).documented(" 駒音の音量 (0〜10、0 で無音)"));
}

}  // namespace tavum::app::state::display_settings

// Converters compiled once, in display_settings_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::display_settings::DisplaySettings);
