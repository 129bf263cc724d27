// Which calls are ordered against which. A command that changes a part of the state is on that
// part's line, and on every other line whose state it changes or whose change it must see: a save
// is on the session line, so it writes the record as the edits before it left it and an edit after
// it waits until the file is in place and the changed mark settled. Reads are on no line: they run
// at once, beside everything, and see at least every change that was answered before they came.
// Copying the record or the position to the clipboard is read as the user sees it, after the edits
// sent before it, so those two are on the session line too.
#include "src/app/commands/call_order.hpp"

namespace tavum::app::commands {

OrderLines order_lines(Command command) {
  using enum OrderLine;
  switch (command) {
    // Reads.
    case Command::get_snapshot:
    case Command::get_session_snapshot:
    case Command::get_review_progress_snapshot:
    case Command::get_board_design_snapshot:
    case Command::get_engine_profiles_snapshot:
    case Command::get_file_snapshot:
    case Command::get_explorer_snapshot:
    case Command::count_explorer_hidden_files:
    case Command::get_display_settings:
    case Command::get_advanced_settings:
    case Command::get_bug_report:
    case Command::copy_bug_report_to_clipboard:
    case Command::submit_feedback:
    case Command::get_file_context:
    case Command::kifu_file_exists:
    case Command::get_layout_prefs:
    case Command::get_session_type:
    case Command::is_reviewing:
    case Command::get_display_pvs_for_node:
    case Command::get_game_state:
    // The window commands run at once on the shell's thread.
    case Command::minimize_window:
    case Command::toggle_maximize_window:
    case Command::close_window:
      return {};

    // The board design, display, advanced and layout settings.
    case Command::refresh_board_design_validity:
    case Command::set_piece_source:
    case Command::set_piece_builtin_design:
    case Command::set_piece_custom_path:
    case Command::set_piece_image:
    case Command::set_piece_use_default:
    case Command::set_board_image:
    case Command::set_board_display_mode:
    case Command::set_board_use_default:
    case Command::set_piece_stand_image:
    case Command::set_piece_stand_display_mode:
    case Command::set_piece_stand_use_default:
    case Command::set_background_image:
    case Command::set_background_display_mode:
    case Command::set_background_use_default:
    case Command::set_board_level:
    case Command::set_piece_level:
    case Command::set_stand_level:
    case Command::set_box_level:
    case Command::set_show_board_numbers:
    case Command::set_show_win_rate_bar:
    case Command::set_arrow_display_mode:
    case Command::set_global_animation_enabled:
    case Command::set_animation_duration:
    case Command::set_piece_sound_volume:
    case Command::set_advanced_mode:
    case Command::set_log_level:
    case Command::set_evaluation_thresholds:
    case Command::reset_evaluation_thresholds:
    case Command::set_win_rate_constant:
    case Command::reset_win_rate_constant:
    case Command::update_sidebar_ratio:
    case Command::update_board_pane_split_ratio:
    case Command::update_graph_expanded:
    case Command::update_diagram_expanded:
    case Command::update_diagram_zoom:
    case Command::update_diagram_direction:
    case Command::update_graph_panel_split_ratio:
    case Command::update_diagram_panel_split_ratio:
      return {Preferences};

    case Command::add_engine_profile:
    case Command::remove_engine_profile:
    case Command::rename_engine_profile:
    case Command::copy_engine_profile:
    case Command::reorder_engine_profiles:
    case Command::check_engine_profile_info:
    case Command::retry_engine_profile_info:
    case Command::update_engine_profile_path:
    case Command::update_engine_profile_option_values:
    case Command::reset_engine_profile_option_values:
      return {EngineProfiles};

    case Command::open_working_folder:
    case Command::close_working_folder:
    case Command::restore_explorer_working_folder:
    case Command::set_explorer_display_mode:
    case Command::set_explorer_sort_type:
    case Command::reload_explorer:
    case Command::set_explorer_filter:
    case Command::copy_explorer_items:
    case Command::toggle_explorer_expand:
    case Command::create_explorer_folder:
    case Command::create_explorer_kifu_file:
      return {Explorer};
    // The current file follows a record file that is moved, renamed or deleted.
    case Command::move_explorer_items:
    case Command::delete_explorer_items:
    case Command::rename_explorer_item:
      return {File, Explorer};

    case Command::set_current_file:
    case Command::set_auto_save_enabled:
    case Command::set_confirm_analysis_overwrite:
    case Command::drop_partly_read_mark:
      return {File};

    // The record and the file it belongs to change together.
    case Command::open_kifu_file:
    case Command::save_kifu_file:
    case Command::create_new_kifu:
    case Command::load_kifu_from_clipboard:
      return {Session, File};

    case Command::copy_kifu_to_clipboard:
    case Command::copy_current_sfen_to_clipboard:
    case Command::click_square:
    case Command::click_promotion_dialog:
    case Command::click_outside:
    case Command::navigate:
    case Command::return_to_mainline:
    case Command::return_to_previous_branch:
    case Command::set_comment:
    case Command::remove_node:
    case Command::set_game_info:
    case Command::set_game_rules:
    case Command::set_flipped:
    case Command::set_king_display:
    case Command::start_session:
    case Command::update_session_settings:
    case Command::set_review_analysis:
    case Command::clear_node_analyses:
    case Command::set_child_index:
    case Command::set_turn:
    case Command::apply_handicap:
    case Command::apply_board_preset:
    case Command::finish_start_position_edit:
    case Command::cancel_start_position_edit:
    case Command::rotate_piece:
    case Command::start_review:
    case Command::stop_review:
    case Command::update_review_settings:
    case Command::set_game_config:
    case Command::abort_game:
    case Command::instant_move:
    case Command::resign:
    case Command::declare_win:
    case Command::take_back:
      return {Session};

    // Every part goes back to its default.
    case Command::reset_all_settings:
      return OrderLines::all();
  }
  return OrderLines::all();
}

}  // namespace tavum::app::commands
