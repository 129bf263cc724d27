// The seven snapshot getters: each copies its part under the part's read lock, releases it, logs at
// Trace and returns the copy; the JSON is written after every lock is released.
#include "src/app/commands/snapshot/snapshot_commands.hpp"

#include <variant>

#include "src/app/commands/internal/command_entry.hpp"
#include "src/app/state/app_state.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::internal {

namespace snapshot_bodies {

namespace session = state::session;
using Text = std::string;

// The failure is plain text here, not the AppError that the settings reset answers with.
template <class T>
using Outcome = std::expected<Shown<T>, Text>;

void entered(const CallContext& call) { log::trace(kCommandsModule, "Command: {}", call.name); }
void succeeded(const CallContext& call) { log::trace(kCommandsModule, "Command: {} - success", call.name); }

// Returns a bare std::unexpected and not an Outcome, so one helper serves getters of different T:
// it converts to any Outcome<T>, because they share the error type Text.
std::unexpected<Text> no_state(const CallContext& call) {
  return std::unexpected(fmt::format("Command {} needs the application state, which is not ready yet", call.name));
}

// Takes no lock itself: AppState's own snapshot() is awaited and gathers the whole answer.
async::Task<Outcome<state::AppSnapshot>> get_snapshot(CallContext call) {
  entered(call);
  if (!call.state) co_return no_state(call);
  state::AppSnapshot snapshot = co_await call.state->snapshot();
  succeeded(call);
  co_return Shown<state::AppSnapshot>{std::move(snapshot)};
}

async::Task<Outcome<session::SessionSnapshot>> get_session_snapshot(CallContext call) {
  entered(call);
  if (!call.state) co_return no_state(call);
  // Declared outside the block so that the copy outlives the lock, which is released where `part`
  // goes out of scope. The optional lets it start empty without a default-built snapshot; the
  // block fills it on its one path, so the dereference below always finds a value.
  std::optional<session::SessionSnapshot> snapshot;
  {
    auto part = co_await call.state->session->read();
    snapshot = part->snapshot();
  }
  succeeded(call);
  co_return Shown<session::SessionSnapshot>{std::move(*snapshot)};
}

// Having no review progress is a success here: with no active session, or with one that is not a
// KifuEditSession, the answer is an empty optional. Unlike the other six getters it logs the entry
// line alone, so success lines in the log do not account for these calls.
async::Task<Outcome<std::optional<session::ReviewProgressSnapshot>>> get_review_progress_snapshot(
    CallContext call) {
  entered(call);
  if (!call.state) co_return no_state(call);
  std::optional<session::ReviewProgressSnapshot> progress;
  {
    auto part = co_await call.state->session->read();
    if (const auto& active = part->active()) {
      // get_if wants a pointer to the variant, hence &*active. The pointer it gives leads into the
      // session, so it is used only inside this block, while the read lock is held.
      if (const auto* kifu_edit = std::get_if<session::KifuEditSession>(&*active)) {
        progress = kifu_edit->review_progress_snapshot();
      }
    }
  }
  co_return Shown<std::optional<session::ReviewProgressSnapshot>>{std::move(progress)};
}

async::Task<Outcome<state::design_profiles::BoardDesignSettings>> get_board_design_snapshot(CallContext call) {
  entered(call);
  if (!call.state) co_return no_state(call);
  std::optional<state::design_profiles::BoardDesignSettings> copy;
  {
    auto part = co_await call.state->board_design->read();
    // Copies the settings whole: this part's own type is also the type of the answer, so no
    // separate snapshot is built.
    copy = *part;
  }
  succeeded(call);
  co_return Shown<state::design_profiles::BoardDesignSettings>{std::move(*copy)};
}

async::Task<Outcome<state::engine_profiles::EngineProfilesSnapshot>> get_engine_profiles_snapshot(
    CallContext call) {
  entered(call);
  if (!call.state) co_return no_state(call);
  std::optional<state::engine_profiles::EngineProfilesSnapshot> snapshot;
  {
    auto part = co_await call.state->engine_profiles->read();
    // The part's snapshot is itself a task, so the read lock stays held across this await. Moving
    // the call out of the block would let a writer change the profiles while they are being
    // copied.
    snapshot = co_await part->snapshot();
  }
  succeeded(call);
  co_return Shown<state::engine_profiles::EngineProfilesSnapshot>{std::move(*snapshot)};
}

async::Task<Outcome<state::file::FileState>> get_file_snapshot(CallContext call) {
  entered(call);
  if (!call.state) co_return no_state(call);
  std::optional<state::file::FileState> copy;
  {
    auto part = co_await call.state->file->read();
    // The whole FileState is answered, so a field added to that type goes out with this command
    // too.
    copy = *part;
  }
  succeeded(call);
  co_return Shown<state::file::FileState>{std::move(*copy)};
}

async::Task<Outcome<state::explorer::ExplorerSnapshot>> get_explorer_snapshot(CallContext call) {
  entered(call);
  if (!call.state) co_return no_state(call);
  std::optional<state::explorer::ExplorerSnapshot> snapshot;
  {
    auto part = co_await call.state->explorer->read();
    // Awaited under the lock for the same reason as the engine profiles' snapshot.
    snapshot = co_await part->snapshot();
  }
  succeeded(call);
  co_return Shown<state::explorer::ExplorerSnapshot>{std::move(*snapshot)};
}

}  // namespace snapshot_bodies

// Adds one entry per getter to the shared table, each pairing a SnapshotCommand member with its
// description and its body.
void add_snapshot_commands(std::vector<CommandEntry>& table) {
  using namespace snapshot_bodies;  // NOLINT(google-build-using-namespace): the family's bodies
  CommandFamily<SnapshotCommand> family(table, kCommandsModule);
  // The first empty braces stand where the settings reset passes its order lines, and the last
  // where it names its parameters. The getters take nothing but the CallContext, so there is no
  // parameter to name.
  family.add(SnapshotCommand::get_snapshot, {},
             " バックエンドの現在のsnapshotを取得\n\n"
             " フロントエンドが保持する状態とバックエンドの状態が一致しているかを確かめるときにも使う。",
             {}, &get_snapshot);
  family.add(SnapshotCommand::get_session_snapshot, {}, " セッションのスナップショットを取得", {}, &get_session_snapshot);
  family.add(SnapshotCommand::get_review_progress_snapshot, {}, " 検討進捗の軽量スナップショットを取得", {}, &get_review_progress_snapshot);
  family.add(SnapshotCommand::get_board_design_snapshot, {}, " 盤駒デザイン設定のスナップショットを取得", {}, &get_board_design_snapshot);
  family.add(SnapshotCommand::get_engine_profiles_snapshot, {}, " エンジンプロファイルのスナップショットを取得", {}, &get_engine_profiles_snapshot);
  family.add(SnapshotCommand::get_file_snapshot, {}, " ファイルコンテキストのスナップショットを取得", {}, &get_file_snapshot);
  family.add(SnapshotCommand::get_explorer_snapshot, {}, " エクスプローラーのスナップショットを取得", {}, &get_explorer_snapshot);
}

}  // namespace tavum::app::commands::internal
