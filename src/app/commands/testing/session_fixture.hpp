// A fixture for the session commands: the settings fixture's application state with a small record
// loaded (a main line 7六歩 3四歩 2六歩 and the variation 8四歩 after the first move), the session
// kinds entered through `start_session`, the frame's log lines, and the state read back under the
// session lock.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "src/app/commands/testing/settings_fixture.hpp"
#include "src/app/state/app_state.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::testing {

inline constexpr std::string_view kSessionCommandsTarget = "tavum_lib::app::commands::session";

// The record's nodes by name: "root", "m1" (7六歩), "m2" (3四歩), "m3" (2六歩), "v2" (8四歩).
using NodeNames = std::map<std::string, tavum::shogi::kifu::NodeId>;

inline tavum::shogi::kifu::Kifu sample_record(NodeNames& names) {
  using tavum::shogi::kifu::KifuAction;
  using tavum::shogi::kifu::KifuTime;
  using Move = ::shogi::Move;
  using Square = ::shogi::Square;
  tavum::shogi::kifu::Kifu kifu{tavum::shogi::BoardSfen()};
  const auto move = [](const char* from, const char* to) {
    return KifuAction(Move::normal(*Square::from_sfen(from), *Square::from_sfen(to), false));
  };
  names["root"] = kifu.root_id();
  names["m1"] = *kifu.add_action(kifu.root_id(), move("7g", "7f"), KifuTime{});
  names["m2"] = *kifu.add_action(names["m1"], move("3c", "3d"), KifuTime{});
  names["m3"] = *kifu.add_action(names["m2"], move("2g", "2f"), KifuTime{});
  names["v2"] = *kifu.add_action(names["m1"], move("8c", "8d"), KifuTime{});
  return kifu;
}

class SessionCommandsFixture : public SettingsCommandsFixture {
 protected:
  using SessionState = state::session::SessionState;
  using SessionType = state::session::sessions::SessionType;

  void SetUp() override {
    SettingsCommandsFixture::SetUp();
    load_sample();
  }

  void load_sample() {
    names_.clear();
    auto kifu = sample_record(names_);
    auto load = [](std::shared_ptr<state::AppState> app,
                   tavum::shogi::kifu::Kifu record) -> async::Task<void> {
      auto session = co_await app->session->write();
      co_await session->load_kifu(std::move(record));
    };
    (void)runtime_.block_on(load(state_, std::move(kifu)));
    (void)take_updates();
  }

  // Enters the kind through the command, as the interface does; the events are dropped.
  void enter(SessionType type) {
    if (type == SessionType::KifuEdit) return;
    const std::string name = json::debug_text(type);
    ASSERT_EQ(call("start_session", R"({"sessionType":")" + name + R"("})"), Answer::resolved("null"))
        << name;
    (void)take_updates();
  }

  template <class F>
  auto with_session(F f) {
    auto run = [](std::shared_ptr<state::AppState> app,
                  F body) -> async::Task<decltype(f(std::declval<SessionState&>()))> {
      auto session = co_await app->session->write();
      co_return body(*session);
    };
    return *runtime_.block_on(run(state_, std::move(f)));
  }
  SessionType session_type() {
    return with_session([](SessionState& s) { return s.session_type(); });
  }
  tavum::shogi::kifu::Kifu record() {
    return with_session([](SessionState& s) { return s.current_kifu()->kifu; });
  }
  std::optional<state::session::KifuRevision> revision() {
    return with_session([](SessionState& s) { return s.kifu_revision(); });
  }
  state::session::SessionSnapshot snapshot() {
    return with_session([](SessionState& s) { return s.snapshot(); });
  }
  // The active workspace's current node, in the kinds that have one.
  std::optional<tavum::shogi::kifu::NodeId> current_node() {
    return with_session([](SessionState& s) -> std::optional<tavum::shogi::kifu::NodeId> {
      auto& active = *s.active();
      if (auto* kifu_edit = std::get_if<state::session::KifuEditSession>(&active)) {
        return kifu_edit->read_workspace([](const auto& w) { return w.current_node_id(); });
      }
      return std::nullopt;
    });
  }

  // "{m1}" and the other names replaced by the sample record's node ids.
  std::string with_ids(std::string text) const {
    for (const auto& [name, id] : names_) {
      const std::string placeholder = "{" + name + "}";
      for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
        text.replace(at, placeholder.size(), id.text());
      }
    }
    return text;
  }
  const tavum::shogi::kifu::NodeId& id(const std::string& name) const { return names_.at(name); }

  // The frame's lines of the records, as "LEVEL message".
  static std::vector<std::string> frame_lines(const log::ScopedLogCapture& capture) {
    std::vector<std::string> lines;
    for (const log::Record& record : capture.records()) {
      if (record.target != kSessionCommandsTarget) continue;
      lines.push_back(std::string(log::level_label(record.level)) + " " + record.message);
    }
    return lines;
  }

  NodeNames names_;
};

}  // namespace tavum::app::commands::testing
