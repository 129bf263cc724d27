// The engine profile commands of the command list, added beside their bodies (engine_profile_commands.hpp).
#include "src/app/commands/engine_profiles/engine_profile_commands.hpp"
#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/state/engine_profiles/types.hpp"
#include "src/engine_client/options.hpp"
#include "src/record/kifu/types.hpp"

namespace tavum::app::commands::internal {

namespace kifu = tavum::shogi::kifu;

// The template arguments of each `add` are the success type, the error type and then the body's
// arguments after the call context. All ten commands take the EngineProfiles line, so they take
// effect one after another in the order they were handed over.
void add_engine_profiles_commands(std::vector<CommandEntry>& table) {
  CommandFamily<EngineProfilesCommand> family(table, engine_profiles::kEngineProfileCommandsModule);
  family.add<state::engine_profiles::EngineProfileId, AppError>(
      EngineProfilesCommand::add_engine_profile, {OrderLine::EngineProfiles},
      " エンジンプロファイルを追加\n"
      "\n"
      " 新しい id とユニークな表示名を採番して末尾に追加し、新しい id を返す。",
      {},
      &engine_profiles::add_engine_profile);
  // Remove, check, retry and reset share this signature, so the compiler would accept the wrong
  // body beside a name. The enumerator and the function pointer have to be kept in step by hand.
  family.add<void, AppError, state::engine_profiles::EngineProfileId>(
      EngineProfilesCommand::remove_engine_profile, {OrderLine::EngineProfiles},
      " エンジンプロファイルを削除",
      {param("id")},
      &engine_profiles::remove_engine_profile);
  // Keys and types are matched by position: `id` is read as an `EngineProfileId`, `new_name` as an
  // `EngineProfileName`. Changing the order of one list means changing the other and the body's
  // parameters as well.
  family.add<void, AppError, state::engine_profiles::EngineProfileId, kifu::EngineProfileName>(
      EngineProfilesCommand::rename_engine_profile, {OrderLine::EngineProfiles},
      " エンジンプロファイルを名前変更",
      {param("id"), path_param("new_name")},
      &engine_profiles::rename_engine_profile);
  // Unlike add, which answers with a plain id, the success type is optional: a caller has to be
  // ready for a resolved answer without an id.
  family.add<std::optional<state::engine_profiles::EngineProfileId>, AppError, state::engine_profiles::EngineProfileId>(
      EngineProfilesCommand::copy_engine_profile, {OrderLine::EngineProfiles},
      " エンジンプロファイルをコピー\n"
      "\n"
      " src の内容を複製し、新しい id を発行して末尾に追加。新規 id を返す。",
      {param("id")},
      &engine_profiles::copy_engine_profile);
  // The ids arrive as one list in one call, so the new order is a single step on the order line,
  // and no add or remove can slip in between as it could with a series of moves.
  family.add<void, AppError, std::vector<state::engine_profiles::EngineProfileId>>(
      EngineProfilesCommand::reorder_engine_profiles, {OrderLine::EngineProfiles},
      " エンジンプロファイルの並び順を変更\n"
      "\n"
      " 与えられた id 列の順序で並び替える。集合不一致や重複ありなら何もしない(false)。",
      {param("ids")},
      &engine_profiles::reorder_engine_profiles);
  // It takes a turn like the changes do, since it can start a fetch and move the profile to
  // another state. A check handed over after a path update therefore runs once that update is done
  // and sees the new path.
  family.add<void, AppError, state::engine_profiles::EngineProfileId>(
      EngineProfilesCommand::check_engine_profile_info, {OrderLine::EngineProfiles},
      " エンジン情報を確認\n"
      "\n"
      " 取得処理が実際に開始された場合のみ Fetching 状態への遷移を即時通知する。\n"
      " PathNotSet / Fetching / Fetched / FailedToFetch などでスキップされた場合は、\n"
      " 状態が変わらないため StateUpdatedEvent を発火しない（再帰イベントループ防止）。",
      {param("id")},
      &engine_profiles::check_engine_profile_info);
  family.add<void, AppError, state::engine_profiles::EngineProfileId>(
      EngineProfilesCommand::retry_engine_profile_info, {OrderLine::EngineProfiles},
      " エンジン情報の取得をやり直す\n"
      "\n"
      " 失敗したままだと自動では再取得しないため、明示的にやり直す口を用意する。",
      {param("id")},
      &engine_profiles::retry_engine_profile_info);
  // The path is bound as a plain `std::string`, so the types say nothing about whether it names an
  // engine; a bad path passes the reading of arguments and is left to the body.
  family.add<void, AppError, state::engine_profiles::EngineProfileId, std::string>(
      EngineProfilesCommand::update_engine_profile_path, {OrderLine::EngineProfiles},
      " エンジンパスを更新",
      {param("id"), path_param("path")},
      &engine_profiles::update_engine_profile_path);
  family.add<void, AppError, state::engine_profiles::EngineProfileId, tavum::shogi::usi::OptionValues>(
      EngineProfilesCommand::update_engine_profile_option_values, {OrderLine::EngineProfiles},
      " USIオプション値を更新",
      {param("id"), param("option_values")},
      &engine_profiles::update_engine_profile_option_values);
  // Needs just the id, as the defaults are not sent by the interface. Because it shares the line
  // with the update above, a reset handed over after an update is applied last and is not
  // overwritten by it.
  family.add<void, AppError, state::engine_profiles::EngineProfileId>(
      EngineProfilesCommand::reset_engine_profile_option_values, {OrderLine::EngineProfiles},
      " USIオプション値を既定に戻す\n"
      "\n"
      " 標準搭載エンジンは推奨既定（Threads / USI_Hash / USI_OwnBook）へ、外部エンジンは\n"
      " 各オプションが USI の default 値に戻る（option_values を空にする）。",
      {param("id")},
      &engine_profiles::reset_engine_profile_option_values);
}

}  // namespace tavum::app::commands::internal
