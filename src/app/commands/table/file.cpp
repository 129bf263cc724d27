// The record-file and clipboard commands of the command list; their bodies are in src/app/commands/file/.
#include "src/app/commands/internal/command_spec.hpp"
#include "src/app/commands/file/bodies.hpp"
#include "src/app/state/file/mod.hpp"
#include "src/shogi/converter/kifu_format.hpp"

namespace tavum::app::commands::internal {

// Besides opening and saving, these entries cover the steps around an overwrite: checking that a
// file exists, and dropping the mark that blocks one.
void add_file_commands(std::vector<CommandSpec>& table) {
  // The result type is Shown<FileState>, not the bare FileState, so the body has to return the
  // wrapped form.
  table.push_back(async_command<Shown<state::file::FileState>, AppError>(
      Command::get_file_context, "tavum_lib::app::commands::file",
      " ファイルコンテキストを取得",
      {}, &commands::file::get_file_context));
  // The one path in this table that may be absent, which is why its type is optional while opening
  // and saving require a string.
  table.push_back(async_command<void, AppError, std::optional<std::string>>(
      Command::set_current_file, "tavum_lib::app::commands::file",
      " 現在のファイルパスを設定",
      {path_param("path")}, &commands::file::set_current_file));
  table.push_back(async_command<void, AppError, std::string>(
      Command::open_kifu_file, "tavum_lib::app::commands::file",
      " 棋譜ファイルを開く",
      {path_param("path")}, &commands::file::open_kifu_file));
  table.push_back(async_command<void, AppError, std::string>(
      Command::save_kifu_file, "tavum_lib::app::commands::file",
      " 棋譜ファイルを保存",
      {path_param("path")}, &commands::file::save_kifu_file));
  // While the mark is set, saving over the original file is refused. The order is therefore: ask
  // the user, drop the mark, then save; saving first would be turned down.
  table.push_back(async_command<void, AppError>(
      Command::drop_partly_read_mark, "tavum_lib::app::commands::file",
      " 一部しか読み込めなかった棋譜の印を外す\n"
      "\n"
      " 印がある間、元のファイルへの上書き保存は断られる。上書きしてよいと\n"
      " ユーザーが答えたあとに呼ぶ。",
      {}, &commands::file::drop_partly_read_mark));
  // A name that contains dots comes back from the save dialog without an extension, and the
  // system's overwrite question was asked about that name. The caller adds .kif and asks here
  // about the completed path, for instance game.v2.kif after the user typed game.v2, so an
  // existing file is not replaced unasked.
  table.push_back(async_command<bool, AppError, std::string>(
      Command::kifu_file_exists, "tavum_lib::app::commands::file",
      " ファイルが既に存在するか\n"
      "\n"
      " 「名前を付けて保存」でドットを含む名前（例: 2026.8.19対局）を入れると、\n"
      " 保存ダイアログは拡張子を補わずに返し、OS の上書き確認もその名前に対して行われる。\n"
      " こちらで .kif を補った結果が既存ファイルと重なると、確認を経ないまま\n"
      " 上書きしてしまうため、補完後のパスで確認し直すのに使う。",
      {path_param("path")}, &commands::file::kifu_file_exists));
  table.push_back(async_command<void, AppError>(
      Command::create_new_kifu, "tavum_lib::app::commands::file",
      " 新規棋譜を作成",
      {}, &commands::file::create_new_kifu));
  // This setting and the next are plain booleans that carry the wanted value, so repeating a call
  // asks for the same setting again.
  table.push_back(async_command<void, AppError, bool>(
      Command::set_auto_save_enabled, "tavum_lib::app::commands::file",
      " 自動保存の有効/無効を設定",
      {param("enabled")}, &commands::file::set_auto_save_enabled));
  table.push_back(async_command<void, AppError, bool>(
      Command::set_confirm_analysis_overwrite, "tavum_lib::app::commands::file",
      " 解析結果の上書き確認の有効/無効を設定",
      {param("enabled")}, &commands::file::set_confirm_analysis_overwrite));
  // On success the answer is the record format, so the caller learns which kind of text the
  // clipboard held.
  table.push_back(async_command<tavum::shogi::converter::KifuFormat, AppError>(
      Command::load_kifu_from_clipboard, "tavum_lib::app::commands::file",
      " クリップボードから棋譜を読み込む",
      {}, &commands::file::load_kifu_from_clipboard));
  table.push_back(async_command<void, AppError>(
      Command::copy_kifu_to_clipboard, "tavum_lib::app::commands::file",
      " 棋譜をKIF形式でクリップボードにコピー",
      {}, &commands::file::copy_kifu_to_clipboard));
  // SFEN describes a single position, so this copies the current one, while the KIF command above
  // copies the game record.
  table.push_back(async_command<void, AppError>(
      Command::copy_current_sfen_to_clipboard, "tavum_lib::app::commands::file",
      " 現在局面のSFENをクリップボードにコピー",
      {}, &commands::file::copy_current_sfen_to_clipboard));
}

}  // namespace tavum::app::commands::internal
