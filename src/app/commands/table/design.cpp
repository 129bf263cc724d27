// The board design commands of the command list. Their bodies come with their subsystem; until then each
// checks its arguments and answers that it is not available yet.
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/state/design_profiles.hpp"

namespace tavum::app::commands::internal {

void add_design_commands(std::vector<CommandSpec>& table) {
  table.push_back(pending_command<void>(
      "refresh_board_design_validity", "tavum_lib::app::commands::design_profiles",
      " 画像パスの有効性を再チェック",
      {}));
  table.push_back(pending_command<void, state::design_profiles::PieceImageSource>(
      "set_piece_source", "tavum_lib::app::commands::design_profiles",
      " 駒画像ソースを設定（組み込みまたはカスタム）",
      {param("source")}));
  table.push_back(pending_command<void, state::design_profiles::BuiltInPieceDesign>(
      "set_piece_builtin_design", "tavum_lib::app::commands::design_profiles",
      " 組み込み駒デザインを設定",
      {param("design")}));
  table.push_back(pending_command<void, std::optional<std::string>>(
      "set_piece_custom_path", "tavum_lib::app::commands::design_profiles",
      " 駒画像のカスタムパスを設定",
      {path_param("path")}));
  table.push_back(pending_command<void, std::optional<std::string>>(
      "set_piece_image", "tavum_lib::app::commands::design_profiles",
      " 駒画像のパスを設定（後方互換性のため残す）",
      {path_param("path")}));
  table.push_back(pending_command<void, bool>(
      "set_piece_use_default", "tavum_lib::app::commands::design_profiles",
      " 駒画像のデフォルト使用フラグを設定（後方互換性のため残す）",
      {param("use_default")}));
  table.push_back(pending_command<void, std::optional<std::string>>(
      "set_board_image", "tavum_lib::app::commands::design_profiles",
      " 盤画像のパスを設定",
      {path_param("path")}));
  table.push_back(pending_command<void, state::design_profiles::ImageDisplayMode>(
      "set_board_display_mode", "tavum_lib::app::commands::design_profiles",
      " 盤画像の表示モードを設定",
      {param("mode")}));
  table.push_back(pending_command<void, bool>(
      "set_board_use_default", "tavum_lib::app::commands::design_profiles",
      " 盤画像のデフォルト使用フラグを設定",
      {param("use_default")}));
  table.push_back(pending_command<void, std::optional<std::string>>(
      "set_piece_stand_image", "tavum_lib::app::commands::design_profiles",
      " 駒台画像のパスを設定",
      {path_param("path")}));
  table.push_back(pending_command<void, state::design_profiles::ImageDisplayMode>(
      "set_piece_stand_display_mode", "tavum_lib::app::commands::design_profiles",
      " 駒台画像の表示モードを設定",
      {param("mode")}));
  table.push_back(pending_command<void, bool>(
      "set_piece_stand_use_default", "tavum_lib::app::commands::design_profiles",
      " 駒台画像のデフォルト使用フラグを設定",
      {param("use_default")}));
  table.push_back(pending_command<void, std::optional<std::string>>(
      "set_background_image", "tavum_lib::app::commands::design_profiles",
      " 背景画像のパスを設定",
      {path_param("path")}));
  table.push_back(pending_command<void, state::design_profiles::ImageDisplayMode>(
      "set_background_display_mode", "tavum_lib::app::commands::design_profiles",
      " 背景画像の表示モードを設定",
      {param("mode")}));
  table.push_back(pending_command<void, bool>(
      "set_background_use_default", "tavum_lib::app::commands::design_profiles",
      " 背景画像のデフォルト使用フラグを設定",
      {param("use_default")}));
  table.push_back(pending_command<void, std::uint8_t>(
      "set_board_level", "tavum_lib::app::commands::design_profiles",
      " 盤の色レベルを設定（0-10）",
      {param("level")}));
  table.push_back(pending_command<void, std::uint8_t>(
      "set_piece_level", "tavum_lib::app::commands::design_profiles",
      " 駒の色レベルを設定（0-10）",
      {param("level")}));
  table.push_back(pending_command<void, std::uint8_t>(
      "set_stand_level", "tavum_lib::app::commands::design_profiles",
      " 駒台の色レベルを設定（0-10）",
      {param("level")}));
  table.push_back(pending_command<void, std::uint8_t>(
      "set_box_level", "tavum_lib::app::commands::design_profiles",
      " 駒箱の色レベルを設定（0-10）",
      {param("level")}));
  table.push_back(pending_command<void, bool>(
      "set_show_board_numbers", "tavum_lib::app::commands::design_profiles",
      " 盤の数字（筋・段）の表示/非表示を設定",
      {param("show")}));
  table.push_back(pending_command<void, bool>(
      "set_show_win_rate_bar", "tavum_lib::app::commands::design_profiles",
      " 勝率バーの表示可否を設定",
      {param("show")}));
  table.push_back(pending_command<void, state::design_profiles::ArrowDisplayMode>(
      "set_arrow_display_mode", "tavum_lib::app::commands::design_profiles",
      " 矢印表示モードを設定",
      {param("mode")}));
}

}  // namespace tavum::app::commands::internal
