// The layout preference commands of the command list. Their bodies come with their subsystem; until then each
// checks its arguments and answers that it is not available yet.
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/state/layout_prefs.hpp"

namespace tavum::app::commands::internal {

void add_layout_commands(std::vector<CommandSpec>& table) {
  table.push_back(pending_command<state::layout_prefs::LayoutPrefs>(
      "get_layout_prefs", "tavum_lib::app::commands::layout",
      " レイアウト設定を取得",
      {}));
  table.push_back(pending_command<void, float>(
      "update_sidebar_ratio", "tavum_lib::app::commands::layout",
      " サイドバー幅比率を更新",
      {param("ratio")}));
  table.push_back(pending_command<void, float>(
      "update_board_pane_split_ratio", "tavum_lib::app::commands::layout",
      " 盤・ペイン分割比率を更新",
      {param("ratio")}));
  table.push_back(pending_command<void, bool>(
      "update_graph_expanded", "tavum_lib::app::commands::layout",
      " 評価値グラフの開閉状態を更新",
      {param("expanded")}));
  table.push_back(pending_command<void, bool>(
      "update_diagram_expanded", "tavum_lib::app::commands::layout",
      " ダイアグラム（分岐図）の開閉状態を更新",
      {param("expanded")}));
  table.push_back(pending_command<void, double>(
      "update_diagram_zoom", "tavum_lib::app::commands::layout",
      " ダイアグラムのズーム率を更新",
      {param("zoom")}));
  table.push_back(pending_command<void, state::layout_prefs::DiagramDirection>(
      "update_diagram_direction", "tavum_lib::app::commands::layout",
      " ダイアグラムのレイアウト方向（縦/横）を更新",
      {param("direction")}));
  table.push_back(pending_command<void, float>(
      "update_graph_panel_split_ratio", "tavum_lib::app::commands::layout",
      " グラフパネルの上下分割比率を更新",
      {param("ratio")}));
  table.push_back(pending_command<void, float>(
      "update_diagram_panel_split_ratio", "tavum_lib::app::commands::layout",
      " ダイアグラムパネルの上下分割比率を更新",
      {param("ratio")}));
}

}  // namespace tavum::app::commands::internal
