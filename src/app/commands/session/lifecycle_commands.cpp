// The commands that start sessions, tell the session's kind and state, and change the stored session
// settings.
#include <utility>
#include <variant>

#include "src/app/commands/internal/settings_change.hpp"
#include "src/app/commands/session/session_commands.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/state/session/sessions/game/task.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands::session {

namespace {

// The session was replaced although the start failed: the old one ended and record editing over its
// record took its place. An interruption that failed left the old session as it was.
bool replaced_before_failing(const SessionError& error) {
  return std::holds_alternative<SessionError::StartFailed>(error.variant());
}

}  // namespace

async::Task<Outcome<void>> start_session(CallContext call, SessionType session_type) {
  if (!call.state) co_return std::unexpected(no_state(call));
  write_entry(call, shown({{"session_type", json::debug_text(session_type)}}));
  const bool game = session_type == SessionType::Game;
  {
    auto session = co_await call.state->session->write();
    // The engines the new session runs are the registered profiles its settings name; the profile
    // part is read under the session lock, in the state's lock order. The services are handed over
    // outside the co_await: g++ 12 destroys an argument built inside it twice.
    state::session::SessionStartServices services{*call.runtime, std::nullopt, {}};
    if (session_type == SessionType::Analysis) {
      auto profiles = co_await call.state->engine_profiles->read();
      services.analysis_engine =
          co_await profiles->find_registered_engine(session->settings().analysis.engine_path);
    } else if (game) {
      state::session::sessions::game::RegisteredGameEngines engines;
      {
        auto profiles = co_await call.state->engine_profiles->read();
        engines =
            co_await state::session::sessions::game::find_game_engines(*profiles, session->settings().game);
      }
      services.game_launcher =
          state::session::sessions::game::game_task_launcher(*call.runtime, std::move(engines));
    }
    async::Task<SessionDone> starting = session->start_session(session_type, std::move(services));
    SessionDone started = co_await std::move(starting);
    if (!started) {
      write_error(call, started.error());
      if (replaced_before_failing(started.error())) (void)announce_session(call);
      co_return std::unexpected(AppError(std::move(started.error())));
    }
    write_success(call);
    // A new game's record has no file of its own. The file changes before the session lock goes, so
    // that no save sees the game's record together with the previous record's file.
    if (game) {
      auto file = co_await call.state->file->write();
      file->set_current_file(std::nullopt);
    }
  }
  if (game) co_return internal::emit(call, {StateUpdateKind::Session, StateUpdateKind::File});
  co_return internal::emit(call, {StateUpdateKind::Session});
}

async::Task<Outcome<std::string>> get_session_type(CallContext call) {
  if (!call.state) co_return std::unexpected(no_state(call));
  write_entry(call);
  auto session = co_await call.state->session->read();
  std::string name = json::debug_text(session->session_type());
  write_success(call);
  co_return name;
}

async::Task<Outcome<bool>> is_reviewing(CallContext call) {
  if (!call.state) co_return std::unexpected(no_state(call));
  write_entry(call);
  auto session = co_await call.state->session->read();
  co_return session->is_reviewing();
}

async::Task<Outcome<void>> update_session_settings(CallContext call,
                                                   state::session::SessionSettings settings) {
  if (!call.state) co_return std::unexpected(no_state(call));
  write_entry(call, shown({{"settings", json::debug_text(settings)}}));
  auto session = co_await call.state->session->write();
  session->update_session_settings(std::move(settings));
  write_success(call);
  co_return announce_session(call);
}

// The next game starts with it; the interface sees it when it next reads the session.
async::Task<Outcome<void>> set_game_config(CallContext call, GameConfig config) {
  if (!call.state) co_return std::unexpected(no_state(call));
  write_entry(call);
  auto session = co_await call.state->session->write();
  session->set_game_config(std::move(config));
  co_return Outcome<void>{};
}

async::Task<Outcome<void>> set_game_rules(CallContext call, kifu::GameRules rules) {
  std::string arguments = shown({{"rules", json::debug_text(rules)}});
  return change_session(std::move(call), Frame{std::move(arguments)},
                        [rules = std::move(rules)](SessionState& session) mutable {
                          return session.set_game_rules(std::move(rules));
                        });
}

async::Task<Outcome<std::optional<GameSessionSnapshot>>> get_game_state(CallContext call) {
  if (!call.state) co_return std::unexpected(no_state(call));
  write_entry(call);
  std::optional<GameSessionSnapshot> snapshot;
  {
    auto session = co_await call.state->session->read();
    if (const auto& active = session->active()) {
      if (const auto* game = std::get_if<state::session::GameSession>(&*active)) snapshot = game->snapshot();
    }
  }
  co_return snapshot;
}

}  // namespace tavum::app::commands::session
