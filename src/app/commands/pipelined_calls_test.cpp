// Calls sent together, as a quick hand or the interface's own auto-save sends them: each row hands a
// whole batch to the dispatcher before any call has answered, on a runtime with several workers,
// and checks the record and the file once every call has answered. Each row runs many rounds, so
// that an order left to the scheduler shows.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/commands/testing/call_recorder.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/store/test_support.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands {
namespace {
namespace pipelined_calls_test {

using tavum::shogi::kifu::Kifu;
using tavum::shogi::kifu::NodeId;

// Counts the answers of a batch and waits, with one deadline, until all of them are in.
class BatchAnswers {
 public:
  // Ties an answer to the place of its call in the batch, since answers may come from several
  // workers in whatever order. The callback keeps a pointer to this object, which therefore has to
  // outlive it.
  Responder responder(std::size_t index) {
    return Responder([this, index](Answer answer) {
      std::lock_guard lock(mutex_);
      answers_[index] = std::move(answer);
      ++count_;
      arrived_.notify_all();
    });
  }
  // Has to run before the first call of a batch is sent: it makes the slots the responders write
  // to by index and sets the count back to zero. An answer still due from an earlier batch would
  // be counted in the new one.
  void expect(std::size_t calls) {
    std::lock_guard lock(mutex_);
    answers_.assign(calls, Answer{});
    count_ = 0;
  }
  // False when the deadline passed first.
  bool wait_all() {
    std::unique_lock lock(mutex_);
    // The predicate is checked before the first wait too, so a batch whose answers are already in
    // returns at once, and a spurious wake-up does not end the wait early.
    return arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return count_ == answers_.size(); });
  }
  std::vector<Answer> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Answer> answers_;
  std::size_t count_ = 0;
};

struct Call {
  std::string name;
  std::string arguments;
};

// The result of from_sfen is used without a check, so the text must name a real square, such as
// "7g".
std::string square(std::string_view sfen) {
  return R"({"square":{"Square":{"inner":)" + std::to_string(::shogi::Square::from_sfen(sfen)->inner) + "}}}";
}

// Ten moves of an even game, each as the two clicks that make it (from, to).
const std::vector<std::pair<std::string, std::string>> kTenMoves = {
    {"7g", "7f"}, {"3c", "3d"}, {"2g", "2f"}, {"8c", "8d"}, {"2f", "2e"},
    {"8d", "8e"}, {"6i", "7h"}, {"4a", "3b"}, {"2e", "2d"}, {"2c", "2d"},
};

std::vector<std::string> ten_moves_usi() {
  std::vector<std::string> usi;
  // Joining the two squares gives the USI text, "7g" and "7f" making "7g7f". This is enough
  // because none of the ten moves promotes, which would add a "+".
  for (const auto& [from, to] : kTenMoves) usi.push_back(from + to);
  return usi;
}

class PipelinedCallsTest : public store::testing::StoreFolder {
 protected:
  void SetUp() override {
    StoreFolder::SetUp();
    // The folder fixture owns the plugin; the empty deleter lets it be passed as a shared pointer
    // without being destroyed twice.
    store_ = std::shared_ptr<store::StorePlugin>(&plugin(), [](store::StorePlugin*) {});
    AppHandle handle{store_, std::make_shared<EventBus>(), scratch()};
    // The receiving ends are locals of SetUp and go away when it returns, so these tests have no
    // reader for what is sent on the three channels.
    auto [explorer_tx, explorer_rx] = async::unbounded_channel<state::explorer::ExplorerChanged>();
    auto [profiles_tx, profiles_rx] = async::unbounded_channel<state::engine_profiles::ProfilesChanged>();
    auto [session_tx, session_rx] = async::unbounded_channel<state::session::SessionUpdate>();
    state_ = state::AppState::create(handle, std::move(explorer_tx), std::move(profiles_tx), std::move(session_tx),
                                     {});
    context_ = CommandContext{&runtime_, state_, nullptr};
  }
  void TearDown() override {
    state_.reset();
    StoreFolder::TearDown();
  }

  // Hands every call over before any can answer; then waits for all the answers.
  std::vector<Answer> send_together(const std::vector<Call>& calls) {
    // Comes before the loop because a worker may answer the first call while later ones are still
    // being handed over.
    answers_.expect(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // The calls are handed over from this one thread in the order of the batch. That order is
      // what the tests expect the commands to keep, although no call waits for the one before it.
      EXPECT_TRUE(invoke_handler(
          context_, Invocation{calls[i].name, testing::args(calls[i].arguments), answers_.responder(i)}));
    }
    EXPECT_TRUE(answers_.wait_all()) << "not every call answered";
    return answers_.answers();
  }
  void expect_all_resolved(const std::vector<Call>& calls, const std::vector<Answer>& answers) {
    for (std::size_t i = 0; i < answers.size(); ++i) {
      EXPECT_TRUE(answers[i].ok) << calls[i].name << " " << calls[i].arguments << ": " << answers[i].json;
    }
  }

  template <class F>
  auto with_session(F f) {
    // The state and the function are passed as parameters and not captured, so the coroutine's own
    // frame keeps them alive until it finishes.
    auto run = [](std::shared_ptr<state::AppState> app, F body)
        -> async::Task<decltype(f(std::declval<state::session::SessionState&>()))> {
      // This is only a read lock, and the const_cast below merely fits the callers' signature. A
      // function passed in must not change the session, since other readers may hold the lock at
      // the same time.
      auto session = co_await app->session->read();
      co_return body(const_cast<state::session::SessionState&>(*session));
    };
    return *runtime_.block_on(run(state_, std::move(f)));
  }
  Kifu record() {
    return with_session([](state::session::SessionState& s) { return s.current_kifu()->kifu; });
  }
  bool changed() {
    return with_session([](state::session::SessionState& s) {
      return std::visit([](const auto& kind) { return kind.workspace.changed; }, s.snapshot().active.variant());
    });
  }
  NodeId current_node() {
    return with_session([](state::session::SessionState& s) {
      return std::visit([](const auto& kind) { return kind.workspace.move_list.current_node_id(); },
                        s.snapshot().active.variant());
    });
  }
  static std::vector<std::string> mainline_usi(const Kifu& kifu) {
    std::vector<std::string> usi;
    for (const NodeId& id : kifu.mainline_ids()) {
      const auto& action = kifu.node(id)->last_action;
      // The root has no action and an action need not be a move; both are skipped. A line of
      // eleven nodes therefore gives ten texts.
      if (action && std::holds_alternative<::shogi::Move>(*action)) usi.push_back(std::get<::shogi::Move>(*action).to_usi());
    }
    return usi;
  }
  std::string file_text(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened leaves the text empty, which the search for the expected
    // comment then reports as a failure.
    text << in.rdbuf();
    return text.str();
  }
  static std::vector<Call> ten_move_clicks() {
    std::vector<Call> calls;
    for (const auto& [from, to] : kTenMoves) {
      calls.push_back({"click_square", square(from)});
      calls.push_back({"click_square", square(to)});
    }
    return calls;
  }
  // The text goes into the JSON as it is, so it must hold no quotes, backslashes or control
  // characters. The path below is written by the JSON library instead, because a path may contain
  // such characters.
  static std::string comment_call(const NodeId& node, std::string_view text) {
    return R"({"nodeId":")" + node.text() + R"(","comment":")" + std::string(text) + R"("})";
  }
  static std::string path_argument(const std::filesystem::path& path) {
    return R"({"path":)" + tavum::json::write(tavum::json::JsonValue(path.string())) + "}";
  }

  // Four workers let calls of one batch really run side by side; with a single one, an order the
  // commands fail to keep could go unnoticed.
  async::Runtime runtime_{async::RuntimeOptions{.workers = 4, .blocking_threads = 2}};
  std::shared_ptr<store::StorePlugin> store_;
  std::shared_ptr<state::AppState> state_;
  CommandContext context_;
  BatchAnswers answers_;
};

TEST_F(PipelinedCallsTest, TwentyClicksSentTogetherMakeTheTenMoves) {
  // Starting each round with a new record makes the rounds alike. It is also part of the test: if
  // it took effect after some of the clicks, their moves would be missing from the main line.
  std::vector<Call> batch = {{"create_new_kifu", "{}"}};
  for (Call& click : ten_move_clicks()) batch.push_back(std::move(click));
  for (int round = 0; round < 100; ++round) {
    const std::vector<Answer> answers = send_together(batch);
    expect_all_resolved(batch, answers);
    ASSERT_EQ(mainline_usi(record()), ten_moves_usi()) << "round " << round;
  }
}

TEST_F(PipelinedCallsTest, NavigateCallsSentTogetherEndOnTheLastOne) {
  ASSERT_EQ(send_together(ten_move_clicks()).size(), 20u);
  const std::vector<NodeId> line = record().mainline_ids();
  ASSERT_EQ(line.size(), 11u);
  // As a held key sends them: forward along the line, back, and forward again, each without waiting.
  for (int round = 0; round < 100; ++round) {
    std::vector<Call> batch;
    // The target goes round the eleven nodes: round 0 ends on the root, round 10 on the last move
    // and round 11 on the root again.
    const std::size_t target = static_cast<std::size_t>(round) % line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
      batch.push_back({"navigate", R"({"nodeId":")" + line[i].text() + R"(","animationMode":"None"})"});
    }
    // The test compares before it decrements, so the body sees 10 down to the target itself. With
    // target 3 that is eight calls back after eleven forward; with target 10 it is one. Stopping
    // at the target also keeps the unsigned index from being used after it wraps below zero.
    for (std::size_t i = line.size(); i-- > target;) {
      batch.push_back({"navigate", R"({"nodeId":")" + line[i].text() + R"(","animationMode":"None"})"});
    }
    const std::vector<Answer> answers = send_together(batch);
    expect_all_resolved(batch, answers);
    ASSERT_EQ(current_node(), line[target]) << "round " << round;
  }
}

TEST_F(PipelinedCallsTest, EditsAfterANavigateApplyWhereItWent) {
  ASSERT_EQ(send_together(ten_move_clicks()).size(), 20u);
  const std::vector<NodeId> line = record().mainline_ids();
  for (int round = 0; round < 50; ++round) {
    // At the position after two moves a new variation 6i7h, its comment, then back to the root.
    const std::vector<Call> batch = {
        {"navigate", R"({"nodeId":")" + line[2].text() + R"(","animationMode":"None"})"},
        {"click_square", square("6i")},
        {"click_square", square("7h")},
        {"navigate", R"({"nodeId":")" + line[0].text() + R"(","animationMode":"None"})"},
        {"set_comment", comment_call(line[0], "round " + std::to_string(round))},
    };
    expect_all_resolved(batch, send_together(batch));
    const Kifu kifu = record();
    const std::vector<NodeId>& children = kifu.node(line[2])->children;
    // The count stays at two over the rounds: the first adds 6i7h beside the main line's move, and
    // later ones must find that child again. Clicks that ran before the navigate would play the
    // move from another position and leave it out of this list.
    ASSERT_EQ(children.size(), 2u) << "round " << round;
    EXPECT_EQ(std::get<::shogi::Move>(*kifu.node(children[1])->last_action).to_usi(), "6i7h");
    EXPECT_EQ(kifu.comment_of(line[0]), "round " + std::to_string(round));
    ASSERT_EQ(current_node(), line[0]) << "round " << round;
    EXPECT_EQ(mainline_usi(kifu), ten_moves_usi());
  }
}

TEST_F(PipelinedCallsTest, TheLastSaveAskedForIsOnDiskAndTheMarkTellsTheTruth) {
  const std::filesystem::path path = scratch() / "race.kif";
  const std::filesystem::path other = scratch() / "other.kif";
  const NodeId root = record().root_id();
  struct Row {
    std::string name;
    // The batch of a round; the text that the file at `path` must hold at the end.
    std::function<std::vector<Call>(const std::string& a, const std::string& b)> batch;
    // What changed() must give after the batch: false when a save is the last call, true when a
    // comment follows the last save.
    bool changed_at_end;
  };
  const std::vector<Row> rows = {
      {"comment, save, comment, save",
       [&](const std::string& a, const std::string& b) {
         return std::vector<Call>{{"set_comment", comment_call(root, a)},
                                  {"save_kifu_file", path_argument(path)},
                                  {"set_comment", comment_call(root, b)},
                                  {"save_kifu_file", path_argument(path)}};
       },
       false},
      {"save during save, then an edit",
       [&](const std::string& a, const std::string& b) {
         return std::vector<Call>{{"set_comment", comment_call(root, a)},
                                  {"save_kifu_file", path_argument(path)},
                                  {"save_kifu_file", path_argument(other)},
                                  {"set_comment", comment_call(root, b)},
                                  {"save_kifu_file", path_argument(path)},
                                  {"set_comment", comment_call(root, b + " after")}};
       },
       true},
  };
  for (const Row& row : rows) {
    // The first row, in which two saves go to the same file with an edit between them, gets 1000
    // rounds; the other gets 200.
    const int rounds = row.name == rows.front().name ? 1000 : 200;
    for (int round = 0; round < rounds; ++round) {
      // The round number makes a leftover file fail: after round 4 the file holds "second 4", and
      // round 5 looks for "second 5".
      const std::string a = "first " + std::to_string(round);
      const std::string b = "second " + std::to_string(round);
      const std::vector<Call> batch = row.batch(a, b);
      expect_all_resolved(batch, send_together(batch));
      const std::string on_disk = file_text(path);
      ASSERT_NE(on_disk.find(b), std::string::npos) << row.name << ", round " << round << ": " << on_disk;
      // The first comment may be on disk for a while, but finding it at the end would mean that
      // the older save was written last.
      ASSERT_EQ(on_disk.find(a), std::string::npos) << row.name << ", round " << round;
      ASSERT_EQ(changed(), row.changed_at_end) << row.name << ", round " << round;
    }
  }
}

}  // namespace pipelined_calls_test
}  // namespace
}  // namespace tavum::app::commands
