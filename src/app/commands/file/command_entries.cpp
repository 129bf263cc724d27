// The record-file and clipboard commands of the command list, added beside their bodies (file_commands.hpp).
#include "src/app/commands/file/file_commands.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/state/file/file_state.hpp"
#include "src/record/converter/kifu_format.hpp"

namespace tavum::app::commands::internal {

void add_file_commands(std::vector<CommandEntry>& table) {
  CommandFamily<FileCommand> family(table, file::kFileCommands);
  family.add<Shown<state::file::FileState>, AppError>(
      FileCommand::get_file_context, {},
      " ファイルコンテキストを取得",
      {}, &commands::file::get_file_context);
  // The optional path makes the argument one that may be null or left out; both clear the current
  // file.
  family.add<void, AppError, std::optional<std::string>>(
      FileCommand::set_current_file, {OrderLine::File},
      " 現在のファイルパスを設定",
      {path_param("path")}, &commands::file::set_current_file);
  // The record and the file it belongs to change together.
  family.add<void, AppError, std::string>(
      FileCommand::open_kifu_file, {OrderLine::Session, OrderLine::File},
      " 棋譜ファイルを開く",
      {path_param("path")}, &commands::file::open_kifu_file);
  // Both lines, because the body reads the record from the session and afterwards updates the
  // session's unsaved mark as well as the current file.
  family.add<void, AppError, std::string>(
      FileCommand::save_kifu_file, {OrderLine::Session, OrderLine::File},
      " 棋譜ファイルを保存",
      {path_param("path")}, &commands::file::save_kifu_file);
  family.add<void, AppError>(
      FileCommand::drop_partly_read_mark, {OrderLine::File},
      " 一部しか読み込めなかった棋譜の印を外す\n"
      "\n"
      " 印がある間、元のファイルへの上書き保存は断られる。上書きしてよいと\n"
      " ユーザーが答えたあとに呼ぶ。",
      {}, &commands::file::drop_partly_read_mark);
  // No order line: the body only asks the file system about the path and touches neither session
  // nor file state.
  family.add<bool, AppError, std::string>(
      FileCommand::kifu_file_exists, {},
      " ファイルが既に存在するか\n"
      "\n"
      " 「名前を付けて保存」でドットを含む名前（例: 2026.8.19対局）を入れると、\n"
      " 保存ダイアログは拡張子を補わずに返し、OS の上書き確認もその名前に対して行われる。\n"
      " こちらで .kif を補った結果が既存ファイルと重なると、確認を経ないまま\n"
      " 上書きしてしまうため、補完後のパスで確認し直すのに使う。",
      {path_param("path")}, &commands::file::kifu_file_exists);
  family.add<void, AppError>(
      FileCommand::create_new_kifu, {OrderLine::Session, OrderLine::File},
      " 新規棋譜を作成",
      {}, &commands::file::create_new_kifu);
  family.add<void, AppError, bool>(
      FileCommand::set_auto_save_enabled, {OrderLine::File},
      " 自動保存の有効/無効を設定",
      {param("enabled")}, &commands::file::set_auto_save_enabled);
  family.add<void, AppError, bool>(
      FileCommand::set_confirm_analysis_overwrite, {OrderLine::File},
      " 解析結果の上書き確認の有効/無効を設定",
      {param("enabled")}, &commands::file::set_confirm_analysis_overwrite);
  // The answer is the format whose reader took the text, so the caller learns what was pasted.
  family.add<tavum::shogi::converter::KifuFormat, AppError>(
      FileCommand::load_kifu_from_clipboard, {OrderLine::Session, OrderLine::File},
      " クリップボードから棋譜を読み込む",
      {}, &commands::file::load_kifu_from_clipboard);
  // Copied as the user sees it, after the edits sent before.
  family.add<void, AppError>(
      FileCommand::copy_kifu_to_clipboard, {OrderLine::Session},
      " 棋譜をKIF形式でクリップボードにコピー",
      {}, &commands::file::copy_kifu_to_clipboard);
  family.add<void, AppError>(
      FileCommand::copy_current_sfen_to_clipboard, {OrderLine::Session},
      " 現在局面のSFENをクリップボードにコピー",
      {}, &commands::file::copy_current_sfen_to_clipboard);
}

}  // namespace tavum::app::commands::internal
