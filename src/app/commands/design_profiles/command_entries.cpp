// The board design commands of the command list, added beside their bodies (design_profiles.hpp).
#include "src/app/commands/design_profiles/design_profiles.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/state/design_profiles.hpp"

namespace tavum::app::commands::internal {

// The entries must stand in the order of `TAVUM_DESIGN_PROFILES_COMMANDS`, since `command_index`
// answers with a position in the joined name list and building the table checks the families
// against it. A command added here also needs its name in that macro and a case in `order_lines`,
// where a command without a case falls through to all lines.
void add_design_profiles_commands(std::vector<CommandEntry>& table) {
  CommandFamily<DesignProfilesCommand> family(table, design_profiles::kDesignCommandsModule);
  // Takes no arguments, so the parameter list is empty, yet it changes the record and therefore
  // waits on the Preferences line like the setters.
  family.add(
      DesignProfilesCommand::refresh_board_design_validity, {OrderLine::Preferences},
      " 画像パスの有効性を再チェック",
      {}, &design_profiles::refresh_board_design_validity);
  // The argument must decode to the type of the body's parameter before the body runs: "Custom"
  // and {"BuiltIn":"HitomojiWood"} are accepted here, while "Wood" is refused with nothing logged,
  // changed or saved.
  family.add(
      DesignProfilesCommand::set_piece_source, {OrderLine::Preferences},
      " 駒画像ソースを設定（組み込みまたはカスタム）",
      {param("source")}, &design_profiles::set_piece_source);
  family.add(
      DesignProfilesCommand::set_piece_builtin_design, {OrderLine::Preferences},
      " 組み込み駒デザインを設定",
      {param("design")}, &design_profiles::set_piece_builtin_design);
  // A path is declared with `path_param` and reaches the body as an optional text, so a null path
  // is a valid argument and not a refusal.
  family.add(
      DesignProfilesCommand::set_piece_custom_path, {OrderLine::Preferences},
      " 駒画像のカスタムパスを設定",
      {path_param("path")}, &design_profiles::set_piece_custom_path);
  family.add(
      DesignProfilesCommand::set_piece_image, {OrderLine::Preferences},
      " 駒画像のパスを設定（後方互換性のため残す）",
      {path_param("path")}, &design_profiles::set_piece_image);
  // The key is written `use_default` here, but a request names it `useDefault`, and a refusal
  // quotes the request's form.
  family.add(
      DesignProfilesCommand::set_piece_use_default, {OrderLine::Preferences},
      " 駒画像のデフォルト使用フラグを設定（後方互換性のため残す）",
      {param("use_default")}, &design_profiles::set_piece_use_default);
  family.add(
      DesignProfilesCommand::set_board_image, {OrderLine::Preferences},
      " 盤画像のパスを設定",
      {path_param("path")}, &design_profiles::set_board_image);
  // The variant names are matched by case: "Tile" is accepted, "tile" is refused.
  family.add(
      DesignProfilesCommand::set_board_display_mode, {OrderLine::Preferences},
      " 盤画像の表示モードを設定",
      {param("mode")}, &design_profiles::set_board_display_mode);
  family.add(
      DesignProfilesCommand::set_board_use_default, {OrderLine::Preferences},
      " 盤画像のデフォルト使用フラグを設定",
      {param("use_default")}, &design_profiles::set_board_use_default);
  family.add(
      DesignProfilesCommand::set_piece_stand_image, {OrderLine::Preferences},
      " 駒台画像のパスを設定",
      {path_param("path")}, &design_profiles::set_piece_stand_image);
  family.add(
      DesignProfilesCommand::set_piece_stand_display_mode, {OrderLine::Preferences},
      " 駒台画像の表示モードを設定",
      {param("mode")}, &design_profiles::set_piece_stand_display_mode);
  family.add(
      DesignProfilesCommand::set_piece_stand_use_default, {OrderLine::Preferences},
      " 駒台画像のデフォルト使用フラグを設定",
      {param("use_default")}, &design_profiles::set_piece_stand_use_default);
  family.add(
      DesignProfilesCommand::set_background_image, {OrderLine::Preferences},
      " 背景画像のパスを設定",
      {path_param("path")}, &design_profiles::set_background_image);
  family.add(
      DesignProfilesCommand::set_background_display_mode, {OrderLine::Preferences},
      " 背景画像の表示モードを設定",
      {param("mode")}, &design_profiles::set_background_display_mode);
  family.add(
      DesignProfilesCommand::set_background_use_default, {OrderLine::Preferences},
      " 背景画像のデフォルト使用フラグを設定",
      {param("use_default")}, &design_profiles::set_background_use_default);
  // Decoding does not enforce the range given in the text, it only asks for a whole number that
  // fits a u8: 11 is accepted and stored as 10, while 256 and -1 are refused before the body runs.
  family.add(
      DesignProfilesCommand::set_board_level, {OrderLine::Preferences},
      " 盤の色レベルを設定（0-10）",
      {param("level")}, &design_profiles::set_board_level);
  family.add(
      DesignProfilesCommand::set_piece_level, {OrderLine::Preferences},
      " 駒の色レベルを設定（0-10）",
      {param("level")}, &design_profiles::set_piece_level);
  family.add(
      DesignProfilesCommand::set_stand_level, {OrderLine::Preferences},
      " 駒台の色レベルを設定（0-10）",
      {param("level")}, &design_profiles::set_stand_level);
  family.add(
      DesignProfilesCommand::set_box_level, {OrderLine::Preferences},
      " 駒箱の色レベルを設定（0-10）",
      {param("level")}, &design_profiles::set_box_level);
  family.add(
      DesignProfilesCommand::set_show_board_numbers, {OrderLine::Preferences},
      " 盤の数字（筋・段）の表示/非表示を設定",
      {param("show")}, &design_profiles::set_show_board_numbers);
  family.add(
      DesignProfilesCommand::set_show_win_rate_bar, {OrderLine::Preferences},
      " 勝率バーの表示可否を設定",
      {param("show")}, &design_profiles::set_show_win_rate_bar);
  family.add(
      DesignProfilesCommand::set_arrow_display_mode, {OrderLine::Preferences},
      " 矢印表示モードを設定",
      {param("mode")}, &design_profiles::set_arrow_display_mode);
}

}  // namespace tavum::app::commands::internal
