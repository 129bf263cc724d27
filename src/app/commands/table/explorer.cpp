// The working-folder explorer commands of the command list; their bodies are in src/app/commands/explorer/.
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/commands/explorer/bodies.hpp"
#include "src/app/commands/explorer/types.hpp"
#include "src/app/state/explorer/types.hpp"

namespace tavum::app::commands::internal {

// Here the types are written out: the result first, then the error, then one type for each
// argument. The names in braces follow the same order as those argument types, so adding an
// argument means changing both lists and the body together.
void add_explorer_commands(std::vector<CommandSpec>& table) {
  // void as the result means that success carries no data; the caller learns just that the folder
  // was opened or why it was not.
  table.push_back(async_command<void, AppError, std::string>(
      Command::open_working_folder, "tavum_lib::app::commands::explorer",
      " 作業フォルダを開く",
      {path_param("path")},
      &commands::explorer::open_working_folder));
  table.push_back(async_command<void, AppError>(
      Command::close_working_folder, "tavum_lib::app::commands::explorer",
      " 作業フォルダを閉じる",
      {},
      &commands::explorer::close_working_folder));
  // Returns a result with three outcomes, so a missing folder is not reported as an error. No
  // saved path gives restored false and no failed_path; an existing folder gives restored true; a
  // path that is gone or is not a folder comes back in failed_path, and the saved one is cleared.
  table.push_back(async_command<commands::explorer::RestoreWorkingFolderResult, AppError>(
      Command::restore_explorer_working_folder, "tavum_lib::app::commands::explorer",
      " 永続化された作業フォルダを復元する\n"
      "\n"
      " 起動時にフロントエンドから呼ばれる。\n"
      " - 保存されたパスが無い: `restored` は false、`failed_path` は無し\n"
      " - 保存されたパスがフォルダとして存在する: 復元して `restored` は true\n"
      " - 保存されたパスが存在しないかフォルダでない: `failed_path` にそのパスを返し、保存状態を消去する",
      {},
      &commands::explorer::restore_explorer_working_folder));
  table.push_back(async_command<void, AppError, state::explorer::ExplorerDisplayMode>(
      Command::set_explorer_display_mode, "tavum_lib::app::commands::explorer",
      " 表示モードを設定",
      {param("mode")},
      &commands::explorer::set_explorer_display_mode));
  table.push_back(async_command<void, AppError, state::explorer::ExplorerSortType>(
      Command::set_explorer_sort_type, "tavum_lib::app::commands::explorer",
      " ソート種別を設定",
      {param("sort")},
      &commands::explorer::set_explorer_sort_type));
  // Counts hidden files that are not game records among the given paths and returns the number.
  // path_param is used for a whole list of paths as well as for a single one.
  table.push_back(async_command<std::uint64_t, AppError, std::vector<std::string>>(
      Command::count_explorer_hidden_files, "tavum_lib::app::commands::explorer",
      " 指定パス群に含まれる、棋譜以外の隠れファイル数をカウントする",
      {path_param("paths")},
      &commands::explorer::count_explorer_hidden_files));
  table.push_back(async_command<void, AppError>(
      Command::reload_explorer, "tavum_lib::app::commands::explorer",
      " ファイルツリーを再読み込み",
      {},
      &commands::explorer::reload_explorer));
  table.push_back(async_command<void, AppError, state::explorer::ExplorerFilter>(
      Command::set_explorer_filter, "tavum_lib::app::commands::explorer",
      " ファイルフィルタを設定",
      {param("filter")},
      &commands::explorer::set_explorer_filter));
  // The sources are a list and the destination is one string, so several items go to one place in
  // a single call. Moving takes the same arguments in the same order.
  table.push_back(async_command<void, AppError, std::vector<std::string>, std::string>(
      Command::copy_explorer_items, "tavum_lib::app::commands::explorer",
      " ファイル/フォルダをコピー",
      {path_param("sources"), path_param("dest")},
      &commands::explorer::copy_explorer_items));
  table.push_back(async_command<void, AppError, std::vector<std::string>, std::string>(
      Command::move_explorer_items, "tavum_lib::app::commands::explorer",
      " ファイル/フォルダを移動",
      {path_param("sources"), path_param("dest")},
      &commands::explorer::move_explorer_items));
  table.push_back(async_command<void, AppError, std::vector<std::string>>(
      Command::delete_explorer_items, "tavum_lib::app::commands::explorer",
      " ファイル/フォルダを削除",
      {path_param("paths")},
      &commands::explorer::delete_explorer_items));
  // The new name goes through name_param, not path_param: it is the name of an item, while path
  // says where the item is now.
  table.push_back(async_command<void, AppError, std::string, std::string>(
      Command::rename_explorer_item, "tavum_lib::app::commands::explorer",
      " ファイル/フォルダを名前変更",
      {path_param("path"), name_param("new_name")},
      &commands::explorer::rename_explorer_item));
  // Switches the folder's expanded state and takes no target value, so calling it twice is not the
  // same as calling it once.
  table.push_back(async_command<void, AppError, std::string>(
      Command::toggle_explorer_expand, "tavum_lib::app::commands::explorer",
      " ディレクトリの展開状態を切り替え",
      {path_param("path")},
      &commands::explorer::toggle_explorer_expand));
  // Both arguments are strings, so the compiler cannot tell them apart. Parent path first and name
  // second must hold in the braces and in the body alike.
  table.push_back(async_command<void, AppError, std::string, std::string>(
      Command::create_explorer_folder, "tavum_lib::app::commands::explorer",
      " 新規フォルダを作成",
      {path_param("parent_path"), name_param("name")},
      &commands::explorer::create_explorer_folder));
  // Has the same arguments as the folder command above; the kind of item created depends on the
  // body alone.
  table.push_back(async_command<void, AppError, std::string, std::string>(
      Command::create_explorer_kifu_file, "tavum_lib::app::commands::explorer",
      " 新規棋譜ファイルを作成",
      {path_param("parent_path"), name_param("name")},
      &commands::explorer::create_explorer_kifu_file));
}

}  // namespace tavum::app::commands::internal
