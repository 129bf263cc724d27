// The commands that change the working folder's files: paste, move, delete, rename and the two
// creations. Each emits Explorer, refusals included, and File when the current file moved with an item.
#include <filesystem>
#include <string>
#include <vector>

#include "src/app/commands/explorer/explorer_commands.hpp"
#include "src/app/commands/explorer/follow_current_file.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/explorer/file_helpers.hpp"
#include "src/record/converter/kif.hpp"
#include "src/record/core/board_sfen.hpp"
#include "src/record/kifu/kifu.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::explorer {

namespace fs = std::filesystem;
namespace file_state = state::file;

namespace {

std::vector<fs::path> paths_of(const std::vector<std::string>& texts) { return {texts.begin(), texts.end()}; }

AppError io_error(std::string_view text) { return AppError::Io{std::string(text)}; }

// The answer once the event is out: the operation's own failure first, then a failed recent-files save.
Outcome<void> settled(std::string_view command, bool complete, std::string_view failure, const Outcome<void>& saved) {
  // Both failures can occur together, as when one of two items was moved and the recent list could
  // not be saved. The answer is then the text about the items. The command name serves the trace
  // line only.
  if (!complete) return std::unexpected(io_error(failure));
  if (!saved) return saved;
  log::trace(kExplorerCommands, "Command: {} - success", command);
  return {};
}

// These texts are the Io answers the caller receives. The tests hold their own copies, so a change
// of wording has to be made in both places.
constexpr std::string_view kPasteFailed = "貼り付けできませんでした";
constexpr std::string_view kMoveFailed = "移動できませんでした";
constexpr std::string_view kDeleteFailed = "削除できませんでした";
// One text names both causes, because the operation reports only that it did not happen, not why.
// The two creation texts below do the same.
constexpr std::string_view kRenameFailed = "名前を変更できませんでした（名前に使えない文字が含まれているか、同名のものがあります）";
constexpr std::string_view kCreateFolderFailed =
    "フォルダを作成できませんでした（名前に使えない文字が含まれているか、同名のものがあります）";
constexpr std::string_view kCreateKifuFailed =
    "棋譜を作成できませんでした（名前に使えない文字が含まれているか、同名のものがあります）";

}  // namespace

// Reduces the sources to top-level items, copies them under the explorer's write lock, announces,
// and only then judges the count. move and delete follow the same pattern, with a step for the
// current file in between.
async::Task<Outcome<void>> copy_explorer_items(CallContext call, std::vector<std::string> source_texts,
                                               std::string dest_text) {
  const std::vector<fs::path> sources = paths_of(source_texts);
  const fs::path dest(dest_text);
  log::trace(kExplorerCommands, "Command: copy_explorer_items - sources: {}, dest: {}", json::debug_text(sources),
             json::debug_text(dest));
  if (!call.state) co_return std::unexpected(no_state(call));
  // Drops items that lie beneath another given one, since the folder brings them along: a, a/x.kif
  // and c.kif leave a and c.kif.
  std::vector<fs::path> kept = state::explorer::top_level_paths(sources);
  // Counted here because kept is moved away in the call below.
  const std::size_t expected = kept.size();
  std::size_t copied = 0;
  {
    // The block ends the write lock before the event goes out, so whoever reads the explorer on
    // that event need not wait for this command.
    auto explorer = co_await call.state->explorer->write();
    copied = co_await explorer->copy_items(*call.runtime, std::move(kept), dest);
  }
  // Announced before the count is judged: a paste that fails halfway has still changed the folder.
  if (auto emitted = emit_explorer(call); !emitted) co_return emitted;
  // Every kept item must have arrived. With one of two copied the answer is the failure, though
  // the first copy stays; with no sources, 0 >= 0 is a success.
  co_return settled("copy_explorer_items", copied >= expected, kPasteFailed, {});
}

// Works as the paste does, but keeps the pairs of old and new path, because an item may land under
// another name: a.kif moved to a folder that already has one becomes "a (copy 1).kif".
async::Task<Outcome<void>> move_explorer_items(CallContext call, std::vector<std::string> source_texts,
                                               std::string dest_text) {
  const std::vector<fs::path> sources = paths_of(source_texts);
  const fs::path dest(dest_text);
  log::trace(kExplorerCommands, "Command: move_explorer_items - sources: {}, dest: {}", json::debug_text(sources),
             json::debug_text(dest));
  if (!call.state) co_return std::unexpected(no_state(call));
  std::vector<fs::path> kept = state::explorer::top_level_paths(sources);
  const std::size_t expected = kept.size();
  std::vector<state::explorer::MovedItem> moved;
  {
    auto explorer = co_await call.state->explorer->write();
    moved = co_await explorer->move_items(*call.runtime, std::move(kept), dest);
  }
  std::vector<file_state::PathChange> changes;
  for (const auto& item : moved) changes.push_back({item.from, item.to});
  // Runs after the move, with the places the items really went to, and also after a partial move.
  // Otherwise the current file could point to a path that has just been vacated.
  const FollowedFile followed = co_await follow_current_file(call, std::move(changes));
  // If the announcement fails, that error is the answer, and neither the move's result nor that of
  // the save is reported.
  if (auto emitted = emit_explorer(call, followed.moved); !emitted) co_return emitted;
  co_return settled("move_explorer_items", moved.size() >= expected, kMoveFailed, followed.saved);
}

async::Task<Outcome<void>> delete_explorer_items(CallContext call, std::vector<std::string> path_texts) {
  const std::vector<fs::path> paths = paths_of(path_texts);
  log::trace(kExplorerCommands, "Command: delete_explorer_items - paths: {}", json::debug_text(paths));
  if (!call.state) co_return std::unexpected(no_state(call));
  std::vector<fs::path> kept = state::explorer::top_level_paths(paths);
  const std::size_t expected = kept.size();
  std::vector<fs::path> removed;
  {
    auto explorer = co_await call.state->explorer->write();
    removed = co_await explorer->delete_items(*call.runtime, std::move(kept));
  }
  std::vector<file_state::PathChange> changes;
  // No new place means the item is gone. Only paths that were really removed are listed, so a
  // current file whose deletion failed stays current.
  for (const fs::path& path : removed) changes.push_back({path, std::nullopt});
  const FollowedFile followed = co_await follow_current_file(call, std::move(changes));
  if (auto emitted = emit_explorer(call, followed.moved); !emitted) co_return emitted;
  // A path given twice counts twice. The second removal finds nothing, so 1 >= 2 fails although
  // the file is deleted.
  co_return settled("delete_explorer_items", removed.size() >= expected, kDeleteFailed, followed.saved);
}

// Handles a single item, so an optional path takes the place of a count. Unlike a move, a taken
// name is refused and not replaced by a numbered one.
async::Task<Outcome<void>> rename_explorer_item(CallContext call, std::string path_text, std::string new_name) {
  const fs::path path(path_text);
  log::trace(kExplorerCommands, "Command: rename_explorer_item - path: {}, new_name: {}", json::debug_text(path),
             json::debug_text(new_name));
  if (!call.state) co_return std::unexpected(no_state(call));
  std::optional<fs::path> renamed;
  {
    auto explorer = co_await call.state->explorer->write();
    renamed = co_await explorer->rename_item(*call.runtime, path, new_name);
  }
  std::vector<file_state::PathChange> changes;
  // After a refusal the list stays empty, followed.moved is false and the event names Explorer
  // alone.
  if (renamed) changes.push_back({path, *renamed});
  const FollowedFile followed = co_await follow_current_file(call, std::move(changes));
  if (auto emitted = emit_explorer(call, followed.moved); !emitted) co_return emitted;
  co_return settled("rename_explorer_item", renamed.has_value(), kRenameFailed, followed.saved);
}

// A new folder cannot be the current file nor hold it, so there is nothing to follow and no save
// to report.
async::Task<Outcome<void>> create_explorer_folder(CallContext call, std::string parent_text, std::string name) {
  const fs::path parent(parent_text);
  log::trace(kExplorerCommands, "Command: create_explorer_folder - parent: {}, name: {}", json::debug_text(parent),
             json::debug_text(name));
  if (!call.state) co_return std::unexpected(no_state(call));
  bool created = false;
  {
    auto explorer = co_await call.state->explorer->write();
    created = co_await explorer->create_folder(*call.runtime, parent, name);
  }
  if (auto emitted = emit_explorer(call); !emitted) co_return emitted;
  co_return settled("create_explorer_folder", created, kCreateFolderFailed, {});
}

async::Task<Outcome<void>> create_explorer_kifu_file(CallContext call, std::string parent_text, std::string name) {
  const fs::path parent(parent_text);
  log::trace(kExplorerCommands, "Command: create_explorer_kifu_file - parent: {}, name: {}",
             json::debug_text(parent), json::debug_text(name));
  if (!call.state) co_return std::unexpected(no_state(call));
  const shogi::kifu::Kifu record{shogi::BoardSfen()};
  const auto text = shogi::converter::export_kif(record);
  // The text is made before the lock is taken and before anything is on disk, so a failed
  // conversion leaves no half-made file behind.
  if (!text) {
    log::error(kExplorerCommands, "Failed to convert to KIF: JkfConversion({})",
               json::debug_text(text.error().detail));
    co_return std::unexpected(AppError::Export{"KIF形式への変換に失敗しました"});
  }
  // Serves only to find the extension; create_file below gets parent and name separately and
  // judges them itself.
  const fs::path target = parent / name;
  // extension() includes the dot, so ".kif" becomes "kif". The string needs a name of its own
  // because the optional below holds only a view of it. A name without an extension passes
  // nullopt, not an empty text.
  const std::string extension = target.has_extension() ? target.extension().string().substr(1) : std::string();
  // The extension picks the encoding: game.kif and GAME.KIF are written as Shift-JIS, game.kifu
  // and game as UTF-8.
  const shogi::converter::EncodedKif encoded = shogi::converter::encode_kif_for_file(
      *text, target.has_extension() ? std::optional<std::string_view>(extension) : std::nullopt);
  // The fallback is no failure: the file is still created, and only the log tells of the other
  // encoding.
  if (encoded.utf8_fallback) {
    log::warn(kExplorerCommands, "create_kifu_file: Shift-JISで表せない文字があるためUTF-8で保存しました");
  }
  bool created = false;
  {
    auto explorer = co_await call.state->explorer->write();
    // Gives false for a name that is already taken; the existing file keeps its contents.
    created = co_await explorer->create_file(*call.runtime, parent, name, encoded.bytes);
  }
  if (auto emitted = emit_explorer(call); !emitted) co_return emitted;
  co_return settled("create_explorer_kifu_file", created, kCreateKifuFailed, {});
}

}  // namespace tavum::app::commands::explorer
