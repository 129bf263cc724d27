/*
 * Changes the board's design settings in memory and keeps track of whether the image files they
 * name can be found. Each setter first logs its argument and then updates the fields that depend
 * on one another, such as a path, its validity and the flag for the default image. Validity is
 * found when a path is set and goes stale if the file appears or vanishes later;
 * refresh_validity() brings all four images up to date. Nothing here takes a lock or saves, so
 * callers do both.
 */
#include "src/app/state/design_profiles.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::design_profiles {

namespace {

// The upper bound of the four built-in levels. The lower bound, 0, comes with the unsigned type.
constexpr std::uint8_t kMaxLevel = 10;

// The record's text before the setter changes anything; formatted only when Debug is let through.
template <class T>
void log_setter(std::string_view setter, const T& argument) {
  // Returns before the argument is turned into JSON text, so a setter costs little when Debug is
  // off.
  if (!log::enabled(log::Level::Debug, kDesignProfilesModule)) return;
  log::write(log::Level::Debug, kDesignProfilesModule,
             fmt::format("BoardDesignSettings::{}: {}", setter, tavum::json::debug_text(argument)));
}

// Logs the level as it was passed, before the limit is applied: 12 appears as 12 although 10 is
// stored.
void log_level_setter(std::string_view setter, std::uint8_t level) {
  log::debug(kDesignProfilesModule, "BoardDesignSettings::{}: {}", setter, static_cast<unsigned>(level));
}

// The path is checked before it is moved from; the other way round the check would look at a
// moved-from value. Any path set here, even an empty optional, switches the default image off.
void set_image_path(ImageSetting& image, BoardDesignSettings::OptionalPath path) {
  image.valid = image_path_exists(path);
  image.path = std::move(path);
  image.use_default = false;
}

}  // namespace

// No path at all counts as valid, since there is nothing that could be missing. Otherwise the
// entry only has to exist: a folder passes too, and any failure of the call, including a missing
// permission on a parent folder, reads as not existing.
bool image_path_exists(const std::optional<std::filesystem::path>& path) {
  if (!path) return true;
  // stat follows links and needs no access to the entry itself, only to the folders above it.
  struct stat metadata {};
  return ::stat(path->c_str(), &metadata) == 0;
}

void BoardDesignSettings::set_board_image(OptionalPath path) {
  log_setter("set_board_image", path);
  set_image_path(board_image, std::move(path));
}

void BoardDesignSettings::set_piece_stand_image(OptionalPath path) {
  log_setter("set_piece_stand_image", path);
  set_image_path(piece_stand_image, std::move(path));
}

void BoardDesignSettings::set_background_image(OptionalPath path) {
  log_setter("set_background_image", path);
  set_image_path(background_image, std::move(path));
}

// Keeps the path twice, as custom_path and as path, so it is copied first and moved last. The
// source becomes Custom in the same step, in keeping with use_default being false.
void BoardDesignSettings::set_piece_custom_path(OptionalPath path) {
  log_setter("set_piece_custom_path", path);
  piece_image.valid = image_path_exists(path);
  piece_image.custom_path = path;
  piece_image.source = PieceImageSource(PieceImageSource::Custom{});
  piece_image.path = std::move(path);
  piece_image.use_default = false;
}

// Does the same as set_piece_custom_path, and so leaves two lines in the debug log.
void BoardDesignSettings::set_piece_image(OptionalPath path) {
  log_setter("set_piece_image", path);
  set_piece_custom_path(std::move(path));
}

// Keeps use_default in step with the source. The paths stay as they are, so a custom image can be
// chosen again later without naming its file.
void BoardDesignSettings::set_piece_source(PieceImageSource source) {
  log_setter("set_piece_source", source);
  piece_image.use_default = source.is_built_in();
  piece_image.source = source;
}

void BoardDesignSettings::set_piece_builtin_design(BuiltInPieceDesign design) {
  log_setter("set_piece_builtin_design", design);
  piece_image.source = PieceImageSource(PieceImageSource::BuiltIn{design});
  piece_image.use_default = true;
}

// Turning the default on selects the default-constructed built-in source, so a design chosen
// earlier through set_piece_builtin_design is not kept. Turning it off selects Custom with
// whatever path is already stored.
void BoardDesignSettings::set_piece_use_default(bool use_default) {
  log_setter("set_piece_use_default", use_default);
  piece_image.use_default = use_default;
  piece_image.source = use_default ? PieceImageSource(PieceImageSource::BuiltIn{})
                                   : PieceImageSource(PieceImageSource::Custom{});
}

// Changes the flag alone; the path and its validity survive, so switching back restores the
// earlier image.
void BoardDesignSettings::set_board_use_default(bool use_default) {
  log_setter("set_board_use_default", use_default);
  board_image.use_default = use_default;
}

void BoardDesignSettings::set_piece_stand_use_default(bool use_default) {
  log_setter("set_piece_stand_use_default", use_default);
  piece_stand_image.use_default = use_default;
}

void BoardDesignSettings::set_background_use_default(bool use_default) {
  log_setter("set_background_use_default", use_default);
  background_image.use_default = use_default;
}

void BoardDesignSettings::set_board_display_mode(ImageDisplayMode mode) {
  log_setter("set_board_display_mode", mode);
  board_image.display_mode = mode;
}

void BoardDesignSettings::set_piece_stand_display_mode(ImageDisplayMode mode) {
  log_setter("set_piece_stand_display_mode", mode);
  piece_stand_image.display_mode = mode;
}

void BoardDesignSettings::set_background_display_mode(ImageDisplayMode mode) {
  log_setter("set_background_display_mode", mode);
  background_image.display_mode = mode;
}

void BoardDesignSettings::set_arrow_display_mode(ArrowDisplayMode mode) {
  log_setter("set_arrow_display_mode", mode);
  arrow.display_mode = mode;
}

void BoardDesignSettings::set_builtin_board_level(std::uint8_t level) {
  log_level_setter("set_builtin_board_level", level);
  // Too high a level is lowered, not refused: 7 stays 7 and 12 becomes 10.
  builtin_levels.board_level = std::min(level, kMaxLevel);
}

void BoardDesignSettings::set_builtin_piece_level(std::uint8_t level) {
  log_level_setter("set_builtin_piece_level", level);
  builtin_levels.piece_level = std::min(level, kMaxLevel);
}

void BoardDesignSettings::set_builtin_stand_level(std::uint8_t level) {
  log_level_setter("set_builtin_stand_level", level);
  builtin_levels.stand_level = std::min(level, kMaxLevel);
}

void BoardDesignSettings::set_builtin_box_level(std::uint8_t level) {
  log_level_setter("set_builtin_box_level", level);
  builtin_levels.box_level = std::min(level, kMaxLevel);
}

void BoardDesignSettings::set_show_board_numbers(bool show) {
  log_setter("set_show_board_numbers", show);
  show_board_numbers = show;
}

void BoardDesignSettings::set_show_win_rate_bar(bool show) {
  log_setter("set_show_win_rate_bar", show);
  show_win_rate_bar = show;
}

void BoardDesignSettings::refresh_validity() {
  // The piece image is checked by custom_path, the other three by path, because
  // set_piece_custom_path stores the user's file in custom_path.
  piece_image.valid = image_path_exists(piece_image.custom_path);
  board_image.valid = image_path_exists(board_image.path);
  piece_stand_image.valid = image_path_exists(piece_stand_image.path);
  background_image.valid = image_path_exists(background_image.path);
}

}  // namespace tavum::app::state::design_profiles

// The sealed converters of design_profiles.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::PieceImageSource);
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::PieceImageSetting);
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::ImageSetting);
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::BuiltInImageSettings);
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::ArrowSettings);
TAVUM_JSON_SEAL(tavum::app::state::design_profiles::BoardDesignSettings);
