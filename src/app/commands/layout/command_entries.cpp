// The layout preference commands of the command list, added beside their bodies (layout.hpp).
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/commands/layout/layout.hpp"
#include "src/app/state/layout_prefs.hpp"

namespace tavum::app::commands::internal {

// Each entry joins a command's name to its order lines, its documentation, the names of its
// arguments and its body. An argument's name is given as a text, so it has to be kept in step with
// the body's parameter by hand; it is also what the key the interface sends is made from.
void add_layout_commands(std::vector<CommandEntry>& table) {
  CommandFamily<LayoutCommand> family(table, layout::kLayoutCommandsModule);
  // On no line, because it only reads: it does not wait for updates that are still under way.
  family.add(
      LayoutCommand::get_layout_prefs, {},
      " レイアウト設定を取得",
      {}, &layout::get_layout_prefs);
  // This update and those below share one line, so those of one connection take effect in the
  // order sent: ratios 0.2 and then 0.3 leave 0.3.
  family.add(
      LayoutCommand::update_sidebar_ratio, {OrderLine::Preferences},
      " サイドバー幅比率を更新",
      {param("ratio")}, &layout::update_sidebar_ratio);
  family.add(
      LayoutCommand::update_board_pane_split_ratio, {OrderLine::Preferences},
      " 盤・ペイン分割比率を更新",
      {param("ratio")}, &layout::update_board_pane_split_ratio);
  family.add(
      LayoutCommand::update_graph_expanded, {OrderLine::Preferences},
      " 評価値グラフの開閉状態を更新",
      {param("expanded")}, &layout::update_graph_expanded);
  family.add(
      LayoutCommand::update_diagram_expanded, {OrderLine::Preferences},
      " ダイアグラム（分岐図）の開閉状態を更新",
      {param("expanded")}, &layout::update_diagram_expanded);
  family.add(
      LayoutCommand::update_diagram_zoom, {OrderLine::Preferences},
      " ダイアグラムのズーム率を更新",
      {param("zoom")}, &layout::update_diagram_zoom);
  family.add(
      LayoutCommand::update_diagram_direction, {OrderLine::Preferences},
      " ダイアグラムのレイアウト方向（縦/横）を更新",
      {param("direction")}, &layout::update_diagram_direction);
  family.add(
      LayoutCommand::update_graph_panel_split_ratio, {OrderLine::Preferences},
      " グラフパネルの上下分割比率を更新",
      {param("ratio")}, &layout::update_graph_panel_split_ratio);
  family.add(
      LayoutCommand::update_diagram_panel_split_ratio, {OrderLine::Preferences},
      " ダイアグラムパネルの上下分割比率を更新",
      {param("ratio")}, &layout::update_diagram_panel_split_ratio);
}

}  // namespace tavum::app::commands::internal
