/*
 * Checks ExplorerState from outside: the tests open, reload and close temporary folders and
 * compare the snapshots and log lines that result. Most share a fixture with a small tree on disk
 * and a TestRuntime, where a scan is expected to be finished by the next snapshot. The last test
 * uses a full Runtime and a walk it can hold back, so that it can look at the state in the middle
 * of a scan and cancel one. Trees are compared as indented text lines, which show order, depth and
 * expansion at once.
 */
#include "src/app/state/explorer/state.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::state::explorer {
namespace {
namespace state_test {

namespace fs = std::filesystem;
using tavum::testing::TempFolder;

// The visible tree as lines: one per item, indented by depth, "+" for an expanded item.
void outline_into(const ExplorerItem& item, int depth, std::vector<std::string>& lines) {
  // Two spaces for each level: an expanded folder "deep" at depth 2 becomes "    deep +".
  lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + item.name + (item.is_expanded ? " +" : ""));
  for (const ExplorerItem& child : item.children) outline_into(child, depth + 1, lines);
}
std::vector<std::string> outline(const ExplorerSnapshot& snapshot) {
  std::vector<std::string> lines;
  // Without a root the outline is empty, so a missing tree differs from a root without children,
  // which gives one line.
  if (snapshot.tree.root) outline_into(*snapshot.tree.root, 0, lines);
  return lines;
}

// The order of the members matters: state_ is built from channel_.first, so channel_ must be
// declared before it. Members are destroyed in reverse, so the state goes first, while the
// channel, the runtime and the folder still exist.
class ExplorerStateTest : public ::testing::Test {
 protected:
  ExplorerStateTest() {
    work_.file("a.kif");
    work_.file("sub/b.kif");
    work_.file("sub/deep/c.kif");
  }
  ExplorerSnapshot snapshot() { return *runtime_.block_on(state_.snapshot()); }
  bool open(const fs::path& path) { return *runtime_.block_on(state_.open_working_folder(runtime_, path)); }
  void reload() { (void)runtime_.block_on(state_.begin_reload(runtime_)); }
  std::string name() const { return work_.path().filename().string(); }

  // The helper from tavum_testing, not the class of the same name in explorer::testing.
  TempFolder work_;
  async::TestRuntime runtime_;
  std::pair<ExplorerNotifier, async::Receiver<ExplorerChanged>> channel_ = async::unbounded_channel<ExplorerChanged>();
  ExplorerState state_{channel_.first};
};

TEST_F(ExplorerStateTest, AFreshStateShowsNothing) {
  // Compares the whole JSON text, so it also pins the field order, the enum names and null for
  // absent values.
  EXPECT_EQ(json::serialize(snapshot()).value(),
            R"({"root":null,"tree":{"root":null},"filter":{"enabled":false,"date_start":null,"date_end":null},)"
            R"("scan_state":"Idle","display_mode":"All","sort_type":"NameAsc"})");
}

TEST_F(ExplorerStateTest, OpeningShowsTheRootExpandedAndKeepsExpansionAcrossReloads) {
  ASSERT_TRUE(open(work_.path()));
  // The one entry is the working folder itself, which opening expands.
  EXPECT_EQ(state_.expanded().size(), 1u);
  EXPECT_EQ(state_.working_folder(), work_.path());
  EXPECT_EQ(snapshot().scan_state, ExplorerScanState::Idle);
  EXPECT_EQ(outline(snapshot()), (std::vector<std::string>{name() + " +", "  a.kif", "  sub"}));

  // An expanded folder inside a collapsed one stays hidden until its parent opens.
  state_.toggle_expand(work_ / "sub/deep/");
  EXPECT_EQ(outline(snapshot()), (std::vector<std::string>{name() + " +", "  a.kif", "  sub"}));
  // The doubled separator here and the trailing one above are deliberate: expansion must match
  // folders by their components and not by the text of the path.
  state_.toggle_expand(work_.path().string() + "//sub");
  const std::vector<std::string> expanded = {name() + " +", "  a.kif", "  sub +", "    b.kif", "    deep +",
                                             "      c.kif"};
  EXPECT_EQ(outline(snapshot()), expanded);

  // Added after the scan, so the reload has to pick it up and at the same time keep sub and deep
  // expanded. Folders are sorted in among the files: deep stands between b.kif and new.kif.
  work_.file("sub/new.kif");
  reload();
  EXPECT_EQ(outline(snapshot()), (std::vector<std::string>{name() + " +", "  a.kif", "  sub +", "    b.kif",
                                                           "    deep +", "      c.kif", "    new.kif"}));
  // Case counts; toggling twice leaves the set as it was; a file in the set shows expanded, childless.
  state_.toggle_expand(work_ / "SUB");
  state_.toggle_expand(work_ / "SUB");
  state_.toggle_expand(work_ / "a.kif");
  const ExplorerSnapshot shown = snapshot();
  // children[0] is a.kif and children[1] is sub, whose three children are b.kif, deep and new.kif.
  EXPECT_TRUE(shown.tree.root->children[0].is_expanded);
  EXPECT_TRUE(shown.tree.root->children[0].children.empty());
  EXPECT_EQ(shown.tree.root->children[1].children.size(), 3u);
}

TEST_F(ExplorerStateTest, SettersChangeNeitherTreeNorExpansion) {
  ASSERT_TRUE(open(work_.path()));
  const ExplorerSnapshot before = snapshot();
  state_.set_display_mode(ExplorerDisplayMode::KifuOnly);
  state_.set_sort_type(ExplorerSortType::DateDesc);
  // The start, 20, lies after the end, 10: the setter must store the range as given, without
  // swapping or refusing it.
  state_.set_filter(ExplorerFilter{true, util::time::UnixTime(20), util::time::UnixTime(10)});
  const ExplorerSnapshot after = snapshot();
  // The settings are only kept and reported; the tree in the snapshot is neither filtered nor
  // sorted by them.
  EXPECT_EQ(after.tree, before.tree);
  EXPECT_EQ(after.display_mode, ExplorerDisplayMode::KifuOnly);
  EXPECT_EQ(after.sort_type, ExplorerSortType::DateDesc);
  EXPECT_EQ(after.filter, (ExplorerFilter{true, util::time::UnixTime(20), util::time::UnixTime(10)}));
}

TEST_F(ExplorerStateTest, AFilePathIsNoWorkingFolderAndChangesNothing) {
  ASSERT_TRUE(open(work_.path()));
  const ExplorerSnapshot before = snapshot();
  // Begun after the successful open, so it captures only what the refused opens log.
  log::ScopedLogCapture capture;
  EXPECT_FALSE(open(work_ / "a.kif"));
  EXPECT_FALSE(open(work_ / "missing"));
  // Compares the whole snapshot: a refused open must leave the root, tree, settings and scan state
  // of the folder opened before.
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(capture.contains(log::Level::Warn, "ExplorerState::open_working_folder: invalid directory " +
                                                     json::debug_text(work_ / "a.kif")));
}

TEST_F(ExplorerStateTest, AVanishedWorkingFolderEmptiesTheTreeButStaysNamed) {
  ASSERT_TRUE(open(work_ / "sub"));
  // Deleted behind the state's back, so the reload is the first to notice.
  fs::remove_all(work_ / "sub");
  log::ScopedLogCapture capture;
  reload();
  const ExplorerSnapshot after = snapshot();
  EXPECT_EQ(after.tree.root, std::nullopt);
  EXPECT_EQ(after.root, work_ / "sub");
  EXPECT_EQ(after.scan_state, ExplorerScanState::Idle);
  const std::string quoted = json::debug_text(work_ / "sub");
  // The expected text stops at the colon, since the system's error message would follow it.
  EXPECT_TRUE(capture.contains(log::Level::Error, "ExplorerState::begin_reload: scan failed for " + quoted + ": "));
  EXPECT_TRUE(capture.contains(log::Level::Warn, "ExplorerState::begin_reload: working folder is gone: " + quoted));
}

TEST_F(ExplorerStateTest, ReloadWithoutAFolderWarnsAndCloseForgetsTheFolder) {
  log::ScopedLogCapture capture;
  reload();
  EXPECT_TRUE(capture.contains(log::Level::Warn, "ExplorerState::begin_reload: no working folder open"));
  // A reload that has nothing to scan must not leave the state at Scanning.
  EXPECT_EQ(snapshot().scan_state, ExplorerScanState::Idle);

  ASSERT_TRUE(open(work_.path()));
  // Set to something other than the default, so the check after closing can tell a kept setting
  // from a reset one.
  state_.set_sort_type(ExplorerSortType::NameDesc);
  (void)runtime_.block_on(state_.close_working_folder());
  const ExplorerSnapshot closed = snapshot();
  EXPECT_EQ(closed.root, std::nullopt);
  EXPECT_EQ(closed.tree.root, std::nullopt);
  EXPECT_EQ(closed.sort_type, ExplorerSortType::NameDesc);
  EXPECT_TRUE(state_.expanded().empty());
}

// Takes the paths by value, so they live in the coroutine's frame across both awaits; references
// to the caller's temporaries would be less robust. Both opens run in one task, with no snapshot
// between them.
async::Task<void> open_both(ExplorerState& state, async::Runtime& runtime, fs::path first, fs::path second) {
  co_await state.open_working_folder(runtime, std::move(first));
  co_await state.open_working_folder(runtime, std::move(second));
}

TEST_F(ExplorerStateTest, OpeningOneFolderAndAtOnceAnotherShowsTheSecond) {
  (void)runtime_.block_on(open_both(state_, runtime_, work_.path(), work_ / "sub"));
  const ExplorerSnapshot shown = snapshot();
  EXPECT_EQ(shown.root, work_ / "sub");
  ASSERT_TRUE(shown.tree.root.has_value());
  EXPECT_EQ(shown.tree.root->path, work_ / "sub");
  EXPECT_EQ(shown.scan_state, ExplorerScanState::Idle);
}

// A walk that the test lets through: the first waits until it is told to stop and then answers
// anyway (a walk that ignores its stop), the others wait for the gate.
class GatedWalk {
 public:
  std::expected<ExplorerItem, std::error_code> operator()(const fs::path& root, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // Counted under the lock, so each walk gets its own number, starting at 1, and the
    // notification wakes wait_started.
    const int index = ++started_;
    changed_.notify_all();
    if (index == 1) {
      // The predicate never holds, so only a stop request ends this wait. The lock is released
      // meanwhile, which lets the second walk in. If the scan were never cancelled, this walk
      // would not return.
      changed_.wait(lock, stop, [] { return false; });
      return ExplorerItem{"stale", root, true, false, std::nullopt, {}};
    }
    // Waits on the flag and not on the notification alone, so a gate opened before the walk gets
    // here is not missed.
    changed_.wait(lock, [&] { return open_; });
    return ExplorerItem{"fresh", root, true, false, std::nullopt, {}};
  }
  void wait_started(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_ >= count; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  // The _any variant is needed for the wait that takes a stop token; std::condition_variable has
  // none.
  std::condition_variable_any changed_;
  int started_ = 0;
  bool open_ = false;
};

TEST(ExplorerScanTest, ACancelledScanNeverPublishesAndIdleComesWhenTheSecondEnds) {
  TempFolder work;
  async::Runtime runtime(async::RuntimeOptions{2, 2});
  auto [notifier, signals] = async::unbounded_channel<ExplorerChanged>();
  // Shared with the function given to the state, so the walk lives as long as either of them needs
  // it.
  auto walk = std::make_shared<GatedWalk>();
  ExplorerState state(notifier, [walk](const fs::path& root, std::stop_token stop) { return (*walk)(root, stop); });
  auto shown = [&] { return *runtime.block_on(state.snapshot()); };

  ASSERT_TRUE(*runtime.block_on(state.open_working_folder(runtime, work.path())));
  // Without this wait the reload could come before the first walk has begun, and the second scan
  // might then be given number 1 and the stale answer.
  walk->wait_started(1);
  EXPECT_EQ(shown().scan_state, ExplorerScanState::Scanning);

  (void)runtime.block_on(state.begin_reload(runtime));
  // Now the second walk is held at the closed gate, so the state cannot become Idle before the
  // snapshot below is taken.
  walk->wait_started(2);
  ExplorerSnapshot during = shown();
  // The first walk answers with a tree despite its stop; that tree must not show up here.
  EXPECT_EQ(during.tree.root, std::nullopt);
  EXPECT_EQ(during.scan_state, ExplorerScanState::Scanning);

  // Lets the second walk finish. The loop then sleeps until a change is signalled and reads the
  // state again; a closed channel yields no value and fails the test instead of looping on.
  walk->open();
  while (shown().scan_state != ExplorerScanState::Idle) ASSERT_TRUE(runtime.block_on(signals.receive()).has_value());
  const ExplorerSnapshot after = shown();
  ASSERT_TRUE(after.tree.root.has_value());
  // The name tells which walk was published: "stale" would mean that the cancelled one got
  // through.
  EXPECT_EQ(after.tree.root->name, "fresh");
}

}  // namespace state_test
}  // namespace
}  // namespace tavum::app::state::explorer
