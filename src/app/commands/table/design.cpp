// The board design commands of the command list; their bodies are in design_profiles.cpp.
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/commands/design_profiles/design_profiles.hpp"
#include "src/app/state/design_profiles.hpp"

namespace tavum::app::commands::internal {

// Appends the entries in the order written and leaves alone what the caller already has in the
// table. No template arguments are given to async_command, so the types follow from the body's
// function pointer: a changed signature in design_profiles needs no change of type here, but the
// parameter list in braces must be kept in step by hand.
void add_design_commands(std::vector<CommandSpec>& table) {
  // Takes no arguments, hence the empty braces; they still have to be there to hold the place
  // before the body.
  table.push_back(async_command(
      Command::refresh_board_design_validity, "tavum_lib::app::commands::design_profiles",
      " 画像パスの有効性を再チェック",
      {}, &design_profiles::refresh_board_design_validity));
  // Chooses between the built-in and the custom piece images. The built-in design and the custom
  // path are set by the two separate commands that follow.
  table.push_back(async_command(
      Command::set_piece_source, "tavum_lib::app::commands::design_profiles",
      " 駒画像ソースを設定（組み込みまたはカスタム）",
      {param("source")}, &design_profiles::set_piece_source));
  table.push_back(async_command(
      Command::set_piece_builtin_design, "tavum_lib::app::commands::design_profiles",
      " 組み込み駒デザインを設定",
      {param("design")}, &design_profiles::set_piece_builtin_design));
  // path_param is used in this table for the arguments that are file paths, and param for the
  // rest. A new image command should follow the same split.
  table.push_back(async_command(
      Command::set_piece_custom_path, "tavum_lib::app::commands::design_profiles",
      " 駒画像のカスタムパスを設定",
      {path_param("path")}, &design_profiles::set_piece_custom_path));
  // Kept for backward compatibility, as its text says, next to the newer source and custom path
  // commands. Callers may still use the name, so it should not be dropped as a duplicate.
  table.push_back(async_command(
      Command::set_piece_image, "tavum_lib::app::commands::design_profiles",
      " 駒画像のパスを設定（後方互換性のため残す）",
      {path_param("path")}, &design_profiles::set_piece_image));
  // The second command kept for backward compatibility. Its flag takes the place that the piece
  // source has in the newer commands.
  table.push_back(async_command(
      Command::set_piece_use_default, "tavum_lib::app::commands::design_profiles",
      " 駒画像のデフォルト使用フラグを設定（後方互換性のため残す）",
      {param("use_default")}, &design_profiles::set_piece_use_default));
  // The board, the piece stand and the background each have the same three commands: image path,
  // display mode and use of the default. The command id, the text and the body are separate
  // arguments, so an entry copied for another surface needs all three changed.
  table.push_back(async_command(
      Command::set_board_image, "tavum_lib::app::commands::design_profiles",
      " 盤画像のパスを設定",
      {path_param("path")}, &design_profiles::set_board_image));
  table.push_back(async_command(
      Command::set_board_display_mode, "tavum_lib::app::commands::design_profiles",
      " 盤画像の表示モードを設定",
      {param("mode")}, &design_profiles::set_board_display_mode));
  table.push_back(async_command(
      Command::set_board_use_default, "tavum_lib::app::commands::design_profiles",
      " 盤画像のデフォルト使用フラグを設定",
      {param("use_default")}, &design_profiles::set_board_use_default));
  table.push_back(async_command(
      Command::set_piece_stand_image, "tavum_lib::app::commands::design_profiles",
      " 駒台画像のパスを設定",
      {path_param("path")}, &design_profiles::set_piece_stand_image));
  table.push_back(async_command(
      Command::set_piece_stand_display_mode, "tavum_lib::app::commands::design_profiles",
      " 駒台画像の表示モードを設定",
      {param("mode")}, &design_profiles::set_piece_stand_display_mode));
  table.push_back(async_command(
      Command::set_piece_stand_use_default, "tavum_lib::app::commands::design_profiles",
      " 駒台画像のデフォルト使用フラグを設定",
      {param("use_default")}, &design_profiles::set_piece_stand_use_default));
  table.push_back(async_command(
      Command::set_background_image, "tavum_lib::app::commands::design_profiles",
      " 背景画像のパスを設定",
      {path_param("path")}, &design_profiles::set_background_image));
  table.push_back(async_command(
      Command::set_background_display_mode, "tavum_lib::app::commands::design_profiles",
      " 背景画像の表示モードを設定",
      {param("mode")}, &design_profiles::set_background_display_mode));
  table.push_back(async_command(
      Command::set_background_use_default, "tavum_lib::app::commands::design_profiles",
      " 背景画像のデフォルト使用フラグを設定",
      {param("use_default")}, &design_profiles::set_background_use_default));
  // The four level commands describe a range of 0 to 10 in their text. The parameter entry carries
  // just the name, so a change of range means changing the text as well as the body.
  table.push_back(async_command(
      Command::set_board_level, "tavum_lib::app::commands::design_profiles",
      " 盤の色レベルを設定（0-10）",
      {param("level")}, &design_profiles::set_board_level));
  table.push_back(async_command(
      Command::set_piece_level, "tavum_lib::app::commands::design_profiles",
      " 駒の色レベルを設定（0-10）",
      {param("level")}, &design_profiles::set_piece_level));
  table.push_back(async_command(
      Command::set_stand_level, "tavum_lib::app::commands::design_profiles",
      " 駒台の色レベルを設定（0-10）",
      {param("level")}, &design_profiles::set_stand_level));
  // The piece box has a colour level but no image, display mode or default flag in this table,
  // unlike the board and the stand.
  table.push_back(async_command(
      Command::set_box_level, "tavum_lib::app::commands::design_profiles",
      " 駒箱の色レベルを設定（0-10）",
      {param("level")}, &design_profiles::set_box_level));
  // The numbers meant here are the file and rank labels along the board's edge, not move numbers.
  table.push_back(async_command(
      Command::set_show_board_numbers, "tavum_lib::app::commands::design_profiles",
      " 盤の数字（筋・段）の表示/非表示を設定",
      {param("show")}, &design_profiles::set_show_board_numbers));
  table.push_back(async_command(
      Command::set_show_win_rate_bar, "tavum_lib::app::commands::design_profiles",
      " 勝率バーの表示可否を設定",
      {param("show")}, &design_profiles::set_show_win_rate_bar));
  // Takes a mode where the two display commands before it take a show flag, so its argument is not
  // a plain on or off.
  table.push_back(async_command(
      Command::set_arrow_display_mode, "tavum_lib::app::commands::design_profiles",
      " 矢印表示モードを設定",
      {param("mode")}, &design_profiles::set_arrow_display_mode));
}

}  // namespace tavum::app::commands::internal
