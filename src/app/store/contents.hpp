// The content types of the eight settings files, as the store binds them until their owning state
// parts define their own: each has the top-level members of its file, their JSON forms and the default
// value a failed load gives.
//
//   contents::DisplaySettings settings;   // animation on, 0.15 s, volume 5
//   tavum::json::serialize(settings);     //
//   {"animation_enabled":true,"animation_duration":0.15,"piece_sound_volume":5}
//
// Two stand in for types whose inner forms belong to their owners and keep what the file holds
// untouched: `BoardDesignSettings` holds each of its eight members as the JSON value read, and
// `PersistedEngineProfiles` holds each stored profile as the JSON value read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "tavum_json/describe.hpp"
#include "tavum_json/value.hpp"

namespace tavum::app::store::contents {

inline constexpr std::string_view kContentsModule = "tavum_lib::app::store::contents";

// The layout of the window and the interface's panels; every member absent until it is first set.
enum class DiagramDirection : std::uint8_t { Vertical, Horizontal };

inline auto describe(json::type_tag<DiagramDirection>) {
  return json::unit_enum<DiagramDirection>({"DiagramDirection", kContentsModule, ""}, "vertical",
                                           "horizontal");
}

struct LayoutPrefs {
  // In logical pixels.
  std::optional<double> window_width;
  std::optional<double> window_height;
  std::optional<double> sidebar_ratio;
  std::optional<double> board_pane_split_ratio;
  std::optional<bool> graph_expanded;
  std::optional<bool> diagram_expanded;
  std::optional<double> diagram_zoom;
  std::optional<DiagramDirection> diagram_direction;
  std::optional<double> graph_panel_split_ratio;
  std::optional<double> diagram_panel_split_ratio;

  friend bool operator==(const LayoutPrefs&, const LayoutPrefs&) = default;
};

inline auto describe(json::type_tag<LayoutPrefs>) {
  using L = LayoutPrefs;
  return json::record<L>(
      {"LayoutPrefs", kContentsModule, ""}, json::field("window_width", &L::window_width),
      json::field("window_height", &L::window_height), json::field("sidebar_ratio", &L::sidebar_ratio),
      json::field("board_pane_split_ratio", &L::board_pane_split_ratio),
      json::field("graph_expanded", &L::graph_expanded),
      json::field("diagram_expanded", &L::diagram_expanded), json::field("diagram_zoom", &L::diagram_zoom),
      json::field("diagram_direction", &L::diagram_direction),
      json::field("graph_panel_split_ratio", &L::graph_panel_split_ratio),
      json::field("diagram_panel_split_ratio", &L::diagram_panel_split_ratio));
}

// The record files opened last, newest first.
struct RecentFiles {
  std::vector<std::filesystem::path> recent;

  friend bool operator==(const RecentFiles&, const RecentFiles&) = default;
};

inline auto describe(json::type_tag<RecentFiles>) {
  return json::record<RecentFiles>({"RecentFiles", kContentsModule, ""},
                                   json::field("recent", &RecentFiles::recent));
}

struct FileSettings {
  bool auto_save_enabled = false;
  bool confirm_analysis_overwrite = false;

  friend bool operator==(const FileSettings&, const FileSettings&) = default;
};

inline auto describe(json::type_tag<FileSettings>) {
  using F = FileSettings;
  return json::record<F>({"FileSettings", kContentsModule, ""},
                         json::field("auto_save_enabled", &F::auto_save_enabled),
                         json::field("confirm_analysis_overwrite", &F::confirm_analysis_overwrite));
}

enum class ExplorerDisplayMode : std::uint8_t { KifuOnly, All };

inline auto describe(json::type_tag<ExplorerDisplayMode>) {
  return json::unit_enum<ExplorerDisplayMode>({"ExplorerDisplayMode", kContentsModule, ""}, "KifuOnly",
                                              "All");
}

enum class ExplorerSortType : std::uint8_t { NameAsc, NameDesc, DateDesc, DateAsc };

inline auto describe(json::type_tag<ExplorerSortType>) {
  return json::unit_enum<ExplorerSortType>({"ExplorerSortType", kContentsModule, ""}, "NameAsc", "NameDesc",
                                           "DateDesc", "DateAsc");
}

struct PersistedExplorer {
  std::optional<std::filesystem::path> working_folder;
  ExplorerDisplayMode display_mode = ExplorerDisplayMode::All;
  ExplorerSortType sort_type = ExplorerSortType::NameAsc;

  friend bool operator==(const PersistedExplorer&, const PersistedExplorer&) = default;
};

inline auto describe(json::type_tag<PersistedExplorer>) {
  using P = PersistedExplorer;
  return json::record<P>(
      {"PersistedExplorer", kContentsModule, ""}, json::field("working_folder", &P::working_folder),
      json::field("display_mode", &P::display_mode), json::field("sort_type", &P::sort_type));
}

// Stands in for the list of stored engine profiles: each profile is kept as the JSON value read.
struct PersistedEngineProfiles {
  std::vector<json::JsonValue> profiles;

  friend bool operator==(const PersistedEngineProfiles&, const PersistedEngineProfiles&) = default;
};

inline auto describe(json::type_tag<PersistedEngineProfiles>) {
  return json::record<PersistedEngineProfiles>({"PersistedEngineProfiles", kContentsModule, ""},
                                               json::field("profiles", &PersistedEngineProfiles::profiles));
}

struct DisplaySettings {
  bool animation_enabled = true;
  double animation_duration = 0.15;  // seconds
  std::uint8_t piece_sound_volume = 5;

  friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

inline auto describe(json::type_tag<DisplaySettings>) {
  using D = DisplaySettings;
  return json::record<D>({"DisplaySettings", kContentsModule, ""},
                         json::field("animation_enabled", &D::animation_enabled),
                         json::field("animation_duration", &D::animation_duration),
                         json::field("piece_sound_volume", &D::piece_sound_volume));
}

// Numbered as the application numbers its log levels: Trace 0 to Error 4.
enum class AppLogLevel : std::uint8_t { Trace, Debug, Info, Warn, Error };

inline auto describe(json::type_tag<AppLogLevel>) {
  return json::unit_enum<AppLogLevel>({"AppLogLevel", kContentsModule, ""}, "Trace", "Debug", "Info", "Warn",
                                      "Error");
}

struct AdvancedSettings {
  bool advanced_mode = false;
  AppLogLevel log_level = AppLogLevel::Info;
  // Evaluation thresholds in centipawns.
  std::int32_t threshold_even = 300;
  std::int32_t threshold_advantage = 800;
  std::int32_t threshold_superior = 1500;
  double win_rate_constant = 600.0;

  friend bool operator==(const AdvancedSettings&, const AdvancedSettings&) = default;
};

inline auto describe(json::type_tag<AdvancedSettings>) {
  using A = AdvancedSettings;
  return json::record<A>(
      {"AdvancedSettings", kContentsModule, ""}, json::field("advanced_mode", &A::advanced_mode),
      json::field("log_level", &A::log_level), json::field("threshold_even", &A::threshold_even),
      json::field("threshold_advantage", &A::threshold_advantage),
      json::field("threshold_superior", &A::threshold_superior),
      json::field("win_rate_constant", &A::win_rate_constant));
}

// Stands in for the board design: each of its members is kept as the JSON value read (null until set).
struct BoardDesignSettings {
  json::JsonValue piece_image;
  json::JsonValue board_image;
  json::JsonValue piece_stand_image;
  json::JsonValue background_image;
  json::JsonValue builtin_levels;
  json::JsonValue show_board_numbers;
  json::JsonValue show_win_rate_bar;
  json::JsonValue arrow;

  friend bool operator==(const BoardDesignSettings&, const BoardDesignSettings&) = default;
};

inline auto describe(json::type_tag<BoardDesignSettings>) {
  using B = BoardDesignSettings;
  return json::record<B>(
      {"BoardDesignSettings", kContentsModule, ""}, json::field("piece_image", &B::piece_image),
      json::field("board_image", &B::board_image), json::field("piece_stand_image", &B::piece_stand_image),
      json::field("background_image", &B::background_image),
      json::field("builtin_levels", &B::builtin_levels),
      json::field("show_board_numbers", &B::show_board_numbers),
      json::field("show_win_rate_bar", &B::show_win_rate_bar), json::field("arrow", &B::arrow));
}

}  // namespace tavum::app::store::contents
