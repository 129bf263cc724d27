// The layout preference commands of the command list; their bodies are in layout.cpp.
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/commands/layout/layout.hpp"
#include "src/app/state/layout_prefs.hpp"

namespace tavum::app::commands::internal {

// One command reads all the layout preferences and the others change a single value, so moving one
// divider does not mean sending the rest back.
void add_layout_commands(std::vector<CommandSpec>& table) {
  // Takes no arguments and returns the preferences; the result type is deduced from the body, as
  // in the other entries here.
  table.push_back(async_command(
      Command::get_layout_prefs, "tavum_lib::app::commands::layout",
      " レイアウト設定を取得",
      {}, &layout::get_layout_prefs));
  // Four commands name their argument ratio, so the name does not tell which divider is meant; the
  // command id and the body do.
  table.push_back(async_command(
      Command::update_sidebar_ratio, "tavum_lib::app::commands::layout",
      " サイドバー幅比率を更新",
      {param("ratio")}, &layout::update_sidebar_ratio));
  table.push_back(async_command(
      Command::update_board_pane_split_ratio, "tavum_lib::app::commands::layout",
      " 盤・ペイン分割比率を更新",
      {param("ratio")}, &layout::update_board_pane_split_ratio));
  // Carries the wanted state, open or closed, and is not a toggle, so a repeated call asks for the
  // same state.
  table.push_back(async_command(
      Command::update_graph_expanded, "tavum_lib::app::commands::layout",
      " 評価値グラフの開閉状態を更新",
      {param("expanded")}, &layout::update_graph_expanded));
  table.push_back(async_command(
      Command::update_diagram_expanded, "tavum_lib::app::commands::layout",
      " ダイアグラム（分岐図）の開閉状態を更新",
      {param("expanded")}, &layout::update_diagram_expanded));
  table.push_back(async_command(
      Command::update_diagram_zoom, "tavum_lib::app::commands::layout",
      " ダイアグラムのズーム率を更新",
      {param("zoom")}, &layout::update_diagram_zoom));
  // Sets whether the branch diagram is laid out vertically or horizontally; its zoom is set by a
  // separate command.
  table.push_back(async_command(
      Command::update_diagram_direction, "tavum_lib::app::commands::layout",
      " ダイアグラムのレイアウト方向（縦/横）を更新",
      {param("direction")}, &layout::update_diagram_direction));
  // The graph panel and the diagram panel have separate top and bottom splits, so each needs its
  // own command and body.
  table.push_back(async_command(
      Command::update_graph_panel_split_ratio, "tavum_lib::app::commands::layout",
      " グラフパネルの上下分割比率を更新",
      {param("ratio")}, &layout::update_graph_panel_split_ratio));
  table.push_back(async_command(
      Command::update_diagram_panel_split_ratio, "tavum_lib::app::commands::layout",
      " ダイアグラムパネルの上下分割比率を更新",
      {param("ratio")}, &layout::update_diagram_panel_split_ratio));
}

}  // namespace tavum::app::commands::internal
