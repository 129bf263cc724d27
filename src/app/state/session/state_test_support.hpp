// A session state for tests: the even game (or a given record) in record editing, a test runtime
// for the switches, and readers of what every kind of session shows.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <variant>

#include "src/app/state/session/state.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/runtime.hpp"

namespace tavum::app::state::session::test_support {

inline tavum::shogi::kifu::Kifu kifu_of(const char* sfen) {
  return tavum::shogi::kifu::Kifu(*tavum::shogi::BoardSfen::create(sfen));
}

// The workspace snapshot of whatever kind is active.
inline const workspace::WorkspaceSnapshot& workspace_of(const ActiveSessionSnapshot& active) {
  return std::visit(
      [](const auto& kind) -> const workspace::WorkspaceSnapshot& { return kind.workspace; }, active.variant());
}

struct StateRig {
  explicit StateRig(tavum::shogi::kifu::Kifu kifu = tavum::shogi::kifu::Kifu(tavum::shogi::BoardSfen()),
                    bool flipped = false) {
    auto [sender, receiver] = async::unbounded_channel<SessionUpdate>();
    updates.emplace(std::move(receiver));
    state.emplace(SessionSettings{}, KifuEditSession(workspace::LegalWorkspace::create(std::move(kifu), flipped)),
                  std::move(sender));
  }

  std::expected<void, SessionError> start(sessions::SessionType target,
                                          sessions::game::GameTaskLauncher launcher = {}) {
    auto done = runtime.block_on(
        state->start_session(target, SessionStartServices{runtime, std::nullopt, std::move(launcher)}));
    EXPECT_TRUE(done) << "the switch did not finish";
    return done ? *done : std::expected<void, SessionError>{};
  }
  void load(tavum::shogi::kifu::Kifu kifu) { EXPECT_TRUE(runtime.block_on(state->load_kifu(std::move(kifu)))); }

  sessions::SessionType type() const { return state->session_type(); }
  workspace::WorkspaceSnapshot shown() const { return workspace_of(state->snapshot().active); }
  bool changed() const { return shown().changed; }
  // Without an active session there is no record: any id then serves to be refused.
  tavum::shogi::kifu::NodeId root() const {
    const auto current = state->current_kifu();
    return current ? current->kifu.root_id() : tavum::shogi::kifu::NodeId{};
  }
  // A record edit in whatever kind edits records (the start-position edit edits its record too).
  void edit(const std::string& comment) { ASSERT_TRUE(state->set_comment(editing_root(), comment)); }
  tavum::shogi::kifu::NodeId editing_root() const {
    if (const auto* editing = std::get_if<StartPositionEditSession>(&*state->active())) {
      return editing->workspace().editing_root_id();
    }
    return root();
  }
  template <class Kind>
  Kind& active_as() {
    return std::get<Kind>(*state->active());
  }

  async::TestRuntime runtime;
  std::optional<async::Receiver<SessionUpdate>> updates;
  std::optional<SessionState> state;
};

}  // namespace tavum::app::state::session::test_support
