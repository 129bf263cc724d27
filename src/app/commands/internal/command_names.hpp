// The 128 command names, in the order of the command list, written once: the list below gives both
// the `Command` constant each command table entry is made with and the text the dispatcher matches a
// request's name against, so a table entry cannot name a command the list lacks. The table
// (command_spec.hpp) holds one entry per name in this order, which building it checks.
//
//   async_command(Command::get_snapshot, ...)   // the table entry of "get_snapshot"
//   command_name(Command::get_snapshot)         // "get_snapshot"
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// X(name) for each command, in list order.
#define TAVUM_COMMAND_LIST(X)              \
  X(get_snapshot)                          \
  X(get_session_snapshot)                  \
  X(get_review_progress_snapshot)          \
  X(get_board_design_snapshot)             \
  X(get_engine_profiles_snapshot)          \
  X(get_file_snapshot)                     \
  X(get_explorer_snapshot)                 \
  X(refresh_board_design_validity)         \
  X(set_piece_source)                      \
  X(set_piece_builtin_design)              \
  X(set_piece_custom_path)                 \
  X(set_piece_image)                       \
  X(set_piece_use_default)                 \
  X(set_board_image)                       \
  X(set_board_display_mode)                \
  X(set_board_use_default)                 \
  X(set_piece_stand_image)                 \
  X(set_piece_stand_display_mode)          \
  X(set_piece_stand_use_default)           \
  X(set_background_image)                  \
  X(set_background_display_mode)           \
  X(set_background_use_default)            \
  X(set_board_level)                       \
  X(set_piece_level)                       \
  X(set_stand_level)                       \
  X(set_box_level)                         \
  X(set_show_board_numbers)                \
  X(set_show_win_rate_bar)                 \
  X(set_arrow_display_mode)                \
  X(add_engine_profile)                    \
  X(remove_engine_profile)                 \
  X(rename_engine_profile)                 \
  X(copy_engine_profile)                   \
  X(reorder_engine_profiles)               \
  X(check_engine_profile_info)             \
  X(retry_engine_profile_info)             \
  X(update_engine_profile_path)            \
  X(update_engine_profile_option_values)   \
  X(reset_engine_profile_option_values)    \
  X(open_working_folder)                   \
  X(close_working_folder)                  \
  X(restore_explorer_working_folder)       \
  X(set_explorer_display_mode)             \
  X(set_explorer_sort_type)                \
  X(count_explorer_hidden_files)           \
  X(reload_explorer)                       \
  X(set_explorer_filter)                   \
  X(copy_explorer_items)                   \
  X(move_explorer_items)                   \
  X(delete_explorer_items)                 \
  X(rename_explorer_item)                  \
  X(toggle_explorer_expand)                \
  X(create_explorer_folder)                \
  X(create_explorer_kifu_file)             \
  X(get_display_settings)                  \
  X(set_global_animation_enabled)          \
  X(set_animation_duration)                \
  X(set_piece_sound_volume)                \
  X(get_advanced_settings)                 \
  X(set_advanced_mode)                     \
  X(set_log_level)                         \
  X(set_evaluation_thresholds)             \
  X(reset_evaluation_thresholds)           \
  X(set_win_rate_constant)                 \
  X(reset_win_rate_constant)               \
  X(get_bug_report)                        \
  X(copy_bug_report_to_clipboard)          \
  X(submit_feedback)                       \
  X(reset_all_settings)                    \
  X(get_file_context)                      \
  X(set_current_file)                      \
  X(open_kifu_file)                        \
  X(save_kifu_file)                        \
  X(drop_partly_read_mark)                 \
  X(kifu_file_exists)                      \
  X(create_new_kifu)                       \
  X(set_auto_save_enabled)                 \
  X(set_confirm_analysis_overwrite)        \
  X(load_kifu_from_clipboard)              \
  X(copy_kifu_to_clipboard)                \
  X(copy_current_sfen_to_clipboard)        \
  X(get_layout_prefs)                      \
  X(update_sidebar_ratio)                  \
  X(update_board_pane_split_ratio)         \
  X(update_graph_expanded)                 \
  X(update_diagram_expanded)               \
  X(update_diagram_zoom)                   \
  X(update_diagram_direction)              \
  X(update_graph_panel_split_ratio)        \
  X(update_diagram_panel_split_ratio)      \
  X(get_session_type)                      \
  X(click_square)                          \
  X(click_promotion_dialog)                \
  X(click_outside)                         \
  X(navigate)                              \
  X(return_to_mainline)                    \
  X(return_to_previous_branch)             \
  X(set_comment)                           \
  X(remove_node)                           \
  X(set_game_info)                         \
  X(set_game_rules)                        \
  X(set_flipped)                           \
  X(set_king_display)                      \
  X(start_session)                         \
  X(update_session_settings)               \
  X(set_review_analysis)                   \
  X(clear_node_analyses)                   \
  X(set_child_index)                       \
  X(set_turn)                              \
  X(apply_handicap)                        \
  X(apply_board_preset)                    \
  X(finish_start_position_edit)            \
  X(cancel_start_position_edit)            \
  X(rotate_piece)                          \
  X(start_review)                          \
  X(stop_review)                           \
  X(update_review_settings)                \
  X(is_reviewing)                          \
  X(get_display_pvs_for_node)              \
  X(set_game_config)                       \
  X(abort_game)                            \
  X(instant_move)                          \
  X(resign)                                \
  X(declare_win)                           \
  X(take_back)                             \
  X(get_game_state)                        \
  X(minimize_window)                       \
  X(toggle_maximize_window)                \
  X(close_window)

namespace tavum::app::commands {

enum class Command : std::uint8_t {
#define TAVUM_COMMAND_CONSTANT(name) name,
  TAVUM_COMMAND_LIST(TAVUM_COMMAND_CONSTANT)
#undef TAVUM_COMMAND_CONSTANT
};

inline constexpr std::array kCommandNames = {
#define TAVUM_COMMAND_TEXT(name) std::string_view(#name),
    TAVUM_COMMAND_LIST(TAVUM_COMMAND_TEXT)
#undef TAVUM_COMMAND_TEXT
};

constexpr std::string_view command_name(Command command) {
  return kCommandNames[static_cast<std::size_t>(command)];
}

}  // namespace tavum::app::commands
