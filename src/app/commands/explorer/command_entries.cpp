// The working-folder explorer commands of the command list, added beside their bodies (explorer_commands.hpp).
#include "src/app/commands/explorer/explorer_commands.hpp"
#include "src/app/commands/explorer/restore_result.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/state/explorer/types.hpp"

namespace tavum::app::commands::internal {

// Adds the entries in the order of TAVUM_EXPLORER_COMMANDS. In each, the first two template types
// are the answer and the error; the rest are the body's parameters after the CallContext, with one
// param entry for each in the same order. A new parameter therefore has to be added to the body,
// the type list and the param list together.
void add_explorer_commands(std::vector<CommandEntry>& table) {
  CommandFamily<ExplorerCommand> family(table, explorer::kExplorerCommands);
  // A void answer reaches the caller as the JSON text null.
  family.add<void, AppError, std::string>(
      ExplorerCommand::open_working_folder, {OrderLine::Explorer},
      " 作業フォルダを開く",
      {path_param("path")},
      &commands::explorer::open_working_folder);
  family.add<void, AppError>(
      ExplorerCommand::close_working_folder, {OrderLine::Explorer},
      " 作業フォルダを閉じる",
      {},
      &commands::explorer::close_working_folder);
  // The answer is a struct and not void: by the text below, a saved folder that no longer exists
  // is reported in failed_path, as part of a normal answer and not as an AppError.
  family.add<commands::explorer::RestoreWorkingFolderResult, AppError>(
      ExplorerCommand::restore_explorer_working_folder, {OrderLine::Explorer},
      " 永続化された作業フォルダを復元する\n"
      "\n"
      " 起動時にフロントエンドから呼ばれる。\n"
      " - 保存されたパスが無い: `restored` は false、`failed_path` は無し\n"
      " - 保存されたパスがフォルダとして存在する: 復元して `restored` は true\n"
      " - 保存されたパスが存在しないかフォルダでない: `failed_path` にそのパスを返し、保存状態を消去する",
      {},
      &commands::explorer::restore_explorer_working_folder);
  family.add<void, AppError, state::explorer::ExplorerDisplayMode>(
      ExplorerCommand::set_explorer_display_mode, {OrderLine::Explorer},
      " 表示モードを設定",
      {param("mode")},
      &commands::explorer::set_explorer_display_mode);
  family.add<void, AppError, state::explorer::ExplorerSortType>(
      ExplorerCommand::set_explorer_sort_type, {OrderLine::Explorer},
      " ソート種別を設定",
      {param("sort")},
      &commands::explorer::set_explorer_sort_type);
  // The one entry here without an order line, and the one that answers a number.
  family.add<std::uint64_t, AppError, std::vector<std::string>>(
      ExplorerCommand::count_explorer_hidden_files, {},
      " 指定パス群に含まれる、棋譜以外の隠れファイル数をカウントする",
      {path_param("paths")},
      &commands::explorer::count_explorer_hidden_files);
  family.add<void, AppError>(
      ExplorerCommand::reload_explorer, {OrderLine::Explorer},
      " ファイルツリーを再読み込み",
      {},
      &commands::explorer::reload_explorer);
  family.add<void, AppError, state::explorer::ExplorerFilter>(
      ExplorerCommand::set_explorer_filter, {OrderLine::Explorer},
      " ファイルフィルタを設定",
      {param("filter")},
      &commands::explorer::set_explorer_filter);
  // On the Explorer line alone: a paste leaves its sources where they are, so its body never has
  // to follow the current file.
  family.add<void, AppError, std::vector<std::string>, std::string>(
      ExplorerCommand::copy_explorer_items, {OrderLine::Explorer},
      " ファイル/フォルダをコピー",
      {path_param("sources"), path_param("dest")},
      &commands::explorer::copy_explorer_items);
  // The current file follows a record file that is moved, renamed or deleted: these are on its line too.
  family.add<void, AppError, std::vector<std::string>, std::string>(
      ExplorerCommand::move_explorer_items, {OrderLine::File, OrderLine::Explorer},
      " ファイル/フォルダを移動",
      {path_param("sources"), path_param("dest")},
      &commands::explorer::move_explorer_items);
  // Deleting the current file, or a folder above it, clears the current file, so the File line is
  // needed as well.
  family.add<void, AppError, std::vector<std::string>>(
      ExplorerCommand::delete_explorer_items, {OrderLine::File, OrderLine::Explorer},
      " ファイル/フォルダを削除",
      {path_param("paths")},
      &commands::explorer::delete_explorer_items);
  // Parameters are named in snake case here, but the caller sends camel case: new_name arrives as
  // newName, and parent_path below as parentPath. The two strings are told apart by position only,
  // so their order must match the body's.
  family.add<void, AppError, std::string, std::string>(
      ExplorerCommand::rename_explorer_item, {OrderLine::File, OrderLine::Explorer},
      " ファイル/フォルダを名前変更",
      {path_param("path"), name_param("new_name")},
      &commands::explorer::rename_explorer_item);
  family.add<void, AppError, std::string>(
      ExplorerCommand::toggle_explorer_expand, {OrderLine::Explorer},
      " ディレクトリの展開状態を切り替え",
      {path_param("path")},
      &commands::explorer::toggle_explorer_expand);
  family.add<void, AppError, std::string, std::string>(
      ExplorerCommand::create_explorer_folder, {OrderLine::Explorer},
      " 新規フォルダを作成",
      {path_param("parent_path"), name_param("name")},
      &commands::explorer::create_explorer_folder);
  // Explorer alone is enough, since the new record is written to disk but does not become the
  // current file.
  family.add<void, AppError, std::string, std::string>(
      ExplorerCommand::create_explorer_kifu_file, {OrderLine::Explorer},
      " 新規棋譜ファイルを作成",
      {path_param("parent_path"), name_param("name")},
      &commands::explorer::create_explorer_kifu_file);
}

}  // namespace tavum::app::commands::internal
