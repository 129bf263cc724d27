// `LayoutPrefs`: the window size and the layout of the interface's panels as the interface reports
// them, kept in "layout_prefs.json" so that the layout comes back at the next start. Every member is
// absent until it is first set; the record checks no range.
//
//   LayoutPrefs prefs;  // every member absent
//   prefs.diagram_direction = DiagramDirection::Horizontal;
//   tavum::json::serialize(prefs.diagram_direction);  // "horizontal"
//   tavum::json::debug_text(prefs.diagram_direction); // Some(Horizontal)
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tavum_json/describe.hpp"

namespace tavum::app::state::layout_prefs {

inline constexpr std::string_view kLayoutPrefsModule = "tavum_lib::app::state::layout_prefs";

// Its JSON names are lower-case, as the interface's own type of this name spells them.
enum class DiagramDirection : std::uint8_t { Vertical, Horizontal };

inline auto describe(tavum::json::type_tag<DiagramDirection>) {
  return tavum::json::unit_enum<DiagramDirection>(
      {"DiagramDirection", kLayoutPrefsModule,
       " ダイアグラム（分岐図）のレイアウト方向\n\n フロントの DiagramDirection（'vertical' | "
       "'horizontal'）と一致させる。"},
      "vertical", "horizontal");
}

struct LayoutPrefs {
  // The size of a maximised window is never stored: maximising is not restored, and the next start
  // would open a normal window that large.
  std::optional<double> window_width;
  std::optional<double> window_height;
  std::optional<float> sidebar_ratio;
  std::optional<float> board_pane_split_ratio;
  std::optional<bool> graph_expanded;
  std::optional<bool> diagram_expanded;
  std::optional<double> diagram_zoom;
  std::optional<DiagramDirection> diagram_direction;
  std::optional<float> graph_panel_split_ratio;
  std::optional<float> diagram_panel_split_ratio;

  friend bool operator==(const LayoutPrefs&, const LayoutPrefs&) = default;
};

inline auto describe(tavum::json::type_tag<LayoutPrefs>) {
  namespace json = tavum::json;
  using L = LayoutPrefs;
  return json::record<L>(
      {"LayoutPrefs", kLayoutPrefsModule, " ウィンドウ/レイアウトの設定（フロントから受け取って保持）"},
      json::field("window_width", &L::window_width)
          .documented(
              " ウィンドウの幅（論理px）\n\n 最大化中のサイズは保存しない（最大化状態は復元しないため、\n"
              " 保存すると次回「最大化したときの大きさの窓」で開いてしまう）。"),
      json::field("window_height", &L::window_height).documented(" ウィンドウの高さ（論理px）"),
      json::field("sidebar_ratio", &L::sidebar_ratio).documented(" 右サイドバーの幅（比率: 0.0〜1.0）"),
      json::field("board_pane_split_ratio", &L::board_pane_split_ratio)
          .documented(" 将棋盤と機能ペインの垂直分割（比率: 0.0〜1.0, 上=盤）"),
      json::field("graph_expanded", &L::graph_expanded).documented(" サイドバーの評価値グラフを開いているか"),
      json::field("diagram_expanded", &L::diagram_expanded)
          .documented(" サイドバーのダイアグラム（分岐図）を開いているか"),
      json::field("diagram_zoom", &L::diagram_zoom).documented(" ダイアグラムのズーム率"),
      json::field("diagram_direction", &L::diagram_direction)
          .documented(" ダイアグラムのレイアウト方向（縦/横）"),
      json::field("graph_panel_split_ratio", &L::graph_panel_split_ratio)
          .documented(" グラフパネル展開時の上下分割（比率: 0.0〜1.0, 上=タブ側）"),
      json::field("diagram_panel_split_ratio", &L::diagram_panel_split_ratio)
          .documented(" ダイアグラムパネル展開時の上下分割（比率: 0.0〜1.0, 上=指し手リスト）"));
}

}  // namespace tavum::app::state::layout_prefs

// The log shows the variant's own name, "Vertical" or "Horizontal", not its JSON name.
template <>
struct tavum::json::DebugText<tavum::app::state::layout_prefs::DiagramDirection> {
  static void append(std::string& out, tavum::app::state::layout_prefs::DiagramDirection direction) {
    out +=
        direction == tavum::app::state::layout_prefs::DiagramDirection::Vertical ? "Vertical" : "Horizontal";
  }
};

// Converters compiled once, in layout_prefs_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::layout_prefs::LayoutPrefs);
