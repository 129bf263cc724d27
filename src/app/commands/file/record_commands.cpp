// The commands that put another record into the editor or write the active one out: opening a file,
// a new record, a record from the clipboard, saving, and copying the record or the position.
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <utility>

#include "src/app/clipboard/clipboard_text.hpp"
#include "src/app/commands/file/file_commands.hpp"
#include "src/app/commands/file/clipboard_record.hpp"
#include "src/app/commands/file/record_save.hpp"
#include "src/app/commands/file/record_size.hpp"
#include "src/app/commands/file/record_text.hpp"
#include "src/app/commands/internal/settings_change.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/settings_files.hpp"
#include "src/record/converter/import.hpp"
#include "src/record/converter/kif.hpp"
#include "src/util/path_components.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::file {

namespace {

namespace fs = std::filesystem;
using shogi::converter::KifuFormat;
using state::session::sessions::SessionType;

constexpr std::string_view kStateTarget = "tavum_lib::app::state";
constexpr std::string_view kNoSession = "アクティブなセッションがありません";
constexpr std::string_view kClipboardWriteFailed = "クリップボードへの書き込みに失敗しました";

AppError no_session() { return AppError(AppError::InvalidState{std::string(kNoSession)}); }

// Frees the replaced record on the blocking pool, where it delays neither the answer nor the next
// command: freeing a long record's hundred thousand nodes was an eighth of its open. Nothing else
// holds the workspace by then (the snapshots that share its tree hold their own references).
async::Task<void> free_replaced_record(async::Runtime& runtime,
                                       std::unique_ptr<state::workspace::LegalWorkspace> replaced) {
  // Named, not a temporary inside the co_await (see open_kifu_file).
  auto free_it = [replaced = std::move(replaced)]() mutable { replaced.reset(); };
  co_await runtime.run_blocking(std::move(free_it));
}

// The record replaces the edited one and the current file changes with it, under both locks (session,
// then file): no save in between sees the new record with the old record's file.
async::Task<void> switch_record(const CallContext& call, state::workspace::LegalWorkspace workspace,
                                std::optional<fs::path> current, bool save_recent,
                                std::optional<state::file::PartlyRead> partly_read = std::nullopt) {
  auto session = co_await call.state->session->write();
  std::optional<state::workspace::LegalWorkspace> replaced =
      co_await session->load_workspace(std::move(workspace));
  if (replaced && call.runtime != nullptr) {
    auto owned = std::make_unique<state::workspace::LegalWorkspace>(std::move(*replaced));
    (void)call.runtime->spawn(free_replaced_record(*call.runtime, std::move(owned)));
  }
  auto file = co_await call.state->file->write();
  file->set_current_file(current);
  file->partly_read = std::move(partly_read);
  if (save_recent) {
    // A failed save is the store's to log; the list in memory stays.
    (void)store::save_settings(internal::plugin_of(call), state::file::storable_recent_files(file->recent));
  }
}

state::file::UnreadPlace unread_place(const kifu_convert::UnreadPart& part) { return {part.line, part.move}; }

// The mark a record read only in part carries; none for a record read whole.
std::optional<state::file::PartlyRead> partly_read_mark(const kifu_convert::ReadReport& report) {
  if (report.complete()) return std::nullopt;
  state::file::PartlyRead mark;
  if (report.stopped) mark.stopped = unread_place(*report.stopped);
  for (const kifu_convert::UnreadPart& part : report.unplaced_variations)
    mark.unplaced_variations.push_back(unread_place(part));
  return mark;
}

// Refuses to write over the file a record was read from in part: the file holds more than the
// record, and the save would lose it.
async::Task<Outcome<void>> check_not_partly_read(const CallContext& call, const fs::path& path) {
  auto file = co_await call.state->file->read();
  if (file->partly_read && file->current && state::file::same_path(*file->current, path)) {
    log::warn(kFileCommands, "save_kifu_file: {} was read only in part; not written over without the user's word",
              json::debug_text(path));
    co_return std::unexpected(AppError(AppError::InvalidState{
        "このファイルは一部しか読み込めなかったため、上書きすると読み込めなかった部分が失われます"}));
  }
  co_return Outcome<void>{};
}

// Whether a file or folder is there now.
bool something_at(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

// Leaves a start-position edit unapplied; true when there was one.
async::Task<bool> cancel_start_position_edit(const CallContext& call) {
  auto session = co_await call.state->session->write();
  if (session->session_type() != SessionType::StartPositionEdit) co_return false;
  log::info(kFileCommands, "save_kifu_file: cancelling start position edit before saving");
  session->cancel_start_position_edit();
  co_return true;
}

// After the write: the unsaved mark goes when the record is as it was read, and the file becomes the
// current one while the record saved is still the one edited (another record opened meanwhile keeps
// its own file).
async::Task<void> settle_saved_record(const CallContext& call, const fs::path& path,
                                      std::optional<state::session::KifuRevision> saved) {
  auto session = co_await call.state->session->write();
  session->clear_kifu_changed_if_unchanged(saved);
  const std::optional<state::session::KifuRevision> now = session->kifu_revision();
  const bool same_record = saved && now && now->identity == saved->identity;
  auto file = co_await call.state->file->write();
  if (!same_record) {
    log::warn(kFileCommands, "save_kifu_file: another record came in while {} was written; the current file stays",
              json::debug_text(path));
    co_return;
  }
  file->set_current_file(path);
  (void)store::save_settings(internal::plugin_of(call), state::file::storable_recent_files(file->recent));
}

// A reload for a new file inside the open working folder; true when one started.
async::Task<bool> reload_for_new_file(const CallContext& call, const fs::path& path) {
  auto explorer = co_await call.state->explorer->write();
  const std::optional<fs::path>& folder = explorer->working_folder();
  if (!folder || !util::starts_with_path(path, *folder)) co_return false;
  co_await explorer->begin_reload(*call.runtime);
  co_return true;
}

}  // namespace

async::Task<Outcome<void>> save_kifu_file(CallContext call, std::string path_text) {
  const fs::path path(path_text);
  log::info(kFileCommands, "Command: save_kifu_file - path: {}", json::debug_text(path));
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  // Refused before anything changes: a record written as another format would never open again.
  if (auto checked = check_record_save_path(path); !checked) co_return std::unexpected(std::move(checked.error()));
  if (auto whole = co_await check_not_partly_read(call, path); !whole) co_return whole;

  if (co_await cancel_start_position_edit(call)) {
    if (auto emitted = internal::emit(call, {StateUpdateKind::Session}); !emitted) co_return emitted;
  }
  std::optional<state::session::CurrentKifu> current;
  {
    auto session = co_await call.state->session->read();
    current = session->current_kifu();
  }
  if (!current) co_return std::unexpected(no_session());
  auto bytes = record_file_bytes(current->kifu, path);
  if (!bytes) co_return std::unexpected(std::move(bytes.error()));
  if (bytes->utf8_fallback) log::warn(kFileCommands, "save_kifu_file: Shift-JISで表せない文字があるためUTF-8で保存しました");
  const bool existed = something_at(path);
  if (auto written = write_record_file(path, bytes->bytes); !written) co_return written;

  co_await settle_saved_record(call, path, current->revision);
  const bool reloaded = !existed && co_await reload_for_new_file(call, path);
  log::info(kFileCommands, "Command: save_kifu_file - success");
  std::vector<StateUpdateKind> kinds = {StateUpdateKind::Session, StateUpdateKind::File};
  if (reloaded) kinds.push_back(StateUpdateKind::Explorer);
  co_return internal::emit(call, kinds);
}

async::Task<Outcome<void>> drop_partly_read_mark(CallContext call) {
  log::info(kFileCommands, "Command: drop_partly_read_mark");
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  {
    auto file = co_await call.state->file->write();
    file->partly_read.reset();
  }
  co_return internal::emit(call, {StateUpdateKind::File});
}

async::Task<Outcome<void>> open_kifu_file(CallContext call, std::string path_text) {
  const fs::path path(path_text);
  log::info(kFileCommands, "Command: open_kifu_file - path: {}", json::debug_text(path));
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  auto format = kifu_format_from_path(path);
  if (!format) co_return std::unexpected(std::move(format.error()));
  auto text = read_kifu_text(path, *format);
  if (!text) co_return std::unexpected(std::move(text.error()));
  if (auto checked = check_kifu_text(*text, *format); !checked) co_return checked;
  kifu_convert::ReadReport unread;
  auto kifu = shogi::converter::import_kifu(*text, *format, &unread);
  if (!kifu) {
    log::error(kFileCommands, "Failed to parse kifu file: {}", kifu.error().debug());
    co_return std::unexpected(AppError(AppError::Parse{"棋譜として読み取れませんでした: " + kifu.error().display_text()}));
  }
  auto workspace = workspace_to_show(std::move(*kifu), text->size(), record_file_subject(path));
  if (!workspace) co_return std::unexpected(std::move(workspace.error()));
  // Only a KIF file is saved back where it came from; any other record is untitled.
  const bool titled = *format == KifuFormat::Kif;
  // Named, not a conditional temporary inside the co_await: g++ 12 destroys such a temporary
  // without having built it.
  std::optional<fs::path> current;
  if (titled) current = path;
  co_await switch_record(call, std::move(*workspace), std::move(current), titled, partly_read_mark(unread));
  log::info(kFileCommands, "Command: open_kifu_file - success (format: {})",
            shogi::converter::kifu_format_display_text(*format));
  co_return internal::emit(call, {StateUpdateKind::Session, StateUpdateKind::File});
}

async::Task<Outcome<void>> create_new_kifu(CallContext call) {
  log::info(kFileCommands, "Command: create_new_kifu");
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  auto workspace = state::workspace::LegalWorkspace::create(shogi::kifu::Kifu(shogi::BoardSfen()), false);
  co_await switch_record(call, std::move(workspace), std::nullopt, false);
  log::info(kFileCommands, "Command: create_new_kifu - success");
  co_return internal::emit(call, {StateUpdateKind::Session, StateUpdateKind::File});
}

async::Task<Outcome<KifuFormat>> load_kifu_from_clipboard(CallContext call) {
  log::trace(kFileCommands, "Command: load_kifu_from_clipboard");
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  log::info(kStateTarget, "AppState: load_kifu_from_clipboard");
  auto text = co_await clipboard::read_clipboard_text(call.clipboard);
  if (!text) co_return std::unexpected(AppError(PasteError::ClipboardReadFailed));
  auto read = read_clipboard_record(*text, import_with_converter);
  if (!read) co_return std::unexpected(AppError(read.error()));
  log::info(kStateTarget, "AppState: load_kifu_from_clipboard - parsed as format: {}",
            shogi::converter::kifu_format_display_text(read->format));
  // Measured against the bound as an opened file is: a pasted record too large to show is refused
  // before the one being edited is replaced.
  auto workspace = workspace_to_show(std::move(read->kifu), text->size(), kClipboardRecordSubject);
  if (!workspace) co_return std::unexpected(std::move(workspace.error()));
  co_await switch_record(call, std::move(*workspace), std::nullopt, false, partly_read_mark(read->unread));
  log::info(kStateTarget, "AppState: load_kifu_from_clipboard - success");
  if (auto emitted = internal::emit(call, {StateUpdateKind::Session, StateUpdateKind::File}); !emitted) {
    co_return std::unexpected(std::move(emitted.error()));
  }
  co_return read->format;
}

async::Task<Outcome<void>> copy_kifu_to_clipboard(CallContext call) {
  log::trace(kFileCommands, "Command: copy_kifu_to_clipboard");
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  std::optional<state::session::CurrentKifu> current;
  {
    auto session = co_await call.state->session->read();
    current = session->current_kifu();
  }
  if (!current) co_return std::unexpected(no_session());
  auto text = shogi::converter::export_kif(current->kifu);
  if (!text) {
    log::error(kFileCommands, "Failed to convert to KIF: JkfConversion({})", json::debug_text(text.error().detail));
    co_return std::unexpected(AppError(AppError::Export{"KIF形式への変換に失敗しました"}));
  }
  // The text as exported: the "#KIF" line belongs to a file's encoding, not to the clipboard.
  auto written = co_await clipboard::write_clipboard_text(call.clipboard, std::move(*text));
  if (!written) co_return std::unexpected(AppError(AppError::Io{std::string(kClipboardWriteFailed)}));
  log::info(kFileCommands, "Command: copy_kifu_to_clipboard - success");
  co_return Outcome<void>{};
}

async::Task<Outcome<void>> copy_current_sfen_to_clipboard(CallContext call) {
  log::trace(kFileCommands, "Command: copy_current_sfen_to_clipboard");
  if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
  std::optional<std::string> sfen;
  {
    auto session = co_await call.state->session->read();
    sfen = session->current_sfen();
  }
  if (!sfen) co_return std::unexpected(no_session());
  auto written = co_await clipboard::write_clipboard_text(call.clipboard, std::move(*sfen));
  if (!written) co_return std::unexpected(AppError(AppError::Io{std::string(kClipboardWriteFailed)}));
  log::info(kFileCommands, "Command: copy_current_sfen_to_clipboard - success");
  co_return Outcome<void>{};
}

}  // namespace tavum::app::commands::file
