/*
 * Keeps the cached tree of the working folder, rescans it in the background and hands out copies
 * of its visible part. Opening or reloading first stops the running scan, marks the state as
 * scanning and spawns a task that walks the folder on the blocking pool. That task and the state
 * object share the tree and the scan state, each behind its own lock; the other members belong to
 * the callers' side. Changes are announced through the notifier without content, and a listener
 * gets the content from a snapshot.
 */
#include "src/app/state/explorer/state.hpp"

#include <sys/stat.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "src/app/state/explorer/file_helpers.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::state::explorer {

namespace fs = std::filesystem;

// The handle is optional because the task needs a token from `stop` before it can be spawned; it
// is filled right after. The stop source reaches the walk on the blocking pool, the handle the
// coroutine waiting for it.
struct ExplorerState::ScanTask {
  std::stop_source stop;
  std::optional<async::JoinHandle<void>> handle;
};

namespace {

using SharedTree = std::shared_ptr<async::RwLock<std::optional<ExplorerItem>>>;
using SharedScanState = std::shared_ptr<async::RwLock<ExplorerScanState>>;

// The result of the send is dropped on purpose: a change that nobody receives is no error here.
void send_change(ExplorerNotifier& notifier) { (void)notifier.send(ExplorerChanged{}); }

// `stat` follows links, so a link to a folder counts as one; any failure, such as a missing path,
// gives false.
bool names_folder(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

ExplorerItem without_children(const ExplorerItem& item) {
  return {item.name, item.path, item.is_dir, false, item.modified_at, {}};
}

// The scan task. Stopped, it publishes nothing: an abort ends it at its next wait, and a walk that
// ended anyway is dropped by the stop check.
async::Task<void> scan_working_folder(async::Runtime& runtime, fs::path root, SharedTree tree,
                                      SharedScanState scan_state, ExplorerNotifier notifier, TreeWalker walker,
                                      std::stop_token stop) {
  // A placeholder until the walk returns. If the blocking call throws, it stays in place and
  // `failure` holds the reason, which is why an empty `failure` below means the walk itself
  // reported the error.
  std::expected<ExplorerItem, std::error_code> walked = std::unexpected(std::error_code());
  std::string failure;
  try {
    // Named, not a temporary: g++ 12 destroys a temporary lambda of a co_await expression twice.
    auto walk = [walker, root, stop] { return walker(root, stop); };
    walked = co_await runtime.run_blocking(std::move(walk));
  } catch (const std::exception& error) {
    failure = fmt::format("join error: {}", error.what());
  }
  if (stop.stop_requested()) co_return;
  if (walked) {
    auto guard = co_await tree->write();
    // Checked again because the stop may have come while this task waited for the lock; the tree
    // may then no longer belong to the open folder.
    if (stop.stop_requested()) co_return;
    *guard = std::move(*walked);
  } else {
    if (failure.empty()) failure = walked.error().message();
    log::error(kExplorerModule, "ExplorerState::begin_reload: scan failed for {}: {}", json::debug_text(root),
               failure);
    auto probe = [root] {
      struct stat info {};
      return ::stat(root.c_str(), &info) != 0;
    };
    // While the folder can still be reached, a failed scan leaves the previously cached tree in
    // place; only a vanished folder clears it.
    const bool gone = co_await runtime.run_blocking(std::move(probe));
    if (gone) {
      log::warn(kExplorerModule, "ExplorerState::begin_reload: working folder is gone: {}", json::debug_text(root));
      auto guard = co_await tree->write();
      if (stop.stop_requested()) co_return;
      guard->reset();
    }
  }
  {
    // Written after the tree: a snapshot holds the tree lock while it reads the state, so it
    // cannot pair the old tree with the Idle of a successful scan. The inner block releases the
    // lock before the change is sent.
    auto guard = co_await scan_state->write();
    if (stop.stop_requested()) co_return;
    *guard = ExplorerScanState::Idle;
  }
  send_change(notifier);
}

}  // namespace

// An empty `walker` falls back to `build_tree`. The lambda is wrapped in TreeWalker so that both
// branches of the conditional have the same type.
ExplorerState::ExplorerState(ExplorerNotifier notifier, TreeWalker walker)
    : tree_(std::make_shared<async::RwLock<std::optional<ExplorerItem>>>(std::nullopt)),
      scan_state_(std::make_shared<async::RwLock<ExplorerScanState>>(ExplorerScanState::Idle)),
      notifier_(std::move(notifier)),
      walker_(walker ? std::move(walker) : TreeWalker([](const fs::path& root, std::stop_token stop) {
        return build_tree(root, std::move(stop));
      })) {
  log::debug(kExplorerModule, "ExplorerState::new");
}

void ExplorerState::notify() { send_change(notifier_); }

std::optional<fs::path> ExplorerState::require_working_folder() const {
  if (!working_folder_) log::warn(kExplorerModule, "ExplorerState: no working folder open");
  return working_folder_;
}

// `erase` returns 0 when the path was not expanded, and only then is it added. Expansion is kept
// apart from the cached tree, so it outlasts a rescan.
void ExplorerState::toggle_expand(const fs::path& path) {
  log::debug(kExplorerModule, "ExplorerState::toggle_expand: path={}", json::debug_text(path));
  if (expanded_.erase(path) == 0) expanded_.insert(path);
  notify();
}

// The mode, like the sort type and the filter, is only stored and passed on in the snapshot; the
// children copied there are neither filtered nor sorted by it.
void ExplorerState::set_display_mode(ExplorerDisplayMode mode) {
  log::debug(kExplorerModule, "ExplorerState::set_display_mode: {}", json::debug_text(mode));
  display_mode_ = mode;
  notify();
}

void ExplorerState::set_sort_type(ExplorerSortType sort) {
  log::debug(kExplorerModule, "ExplorerState::set_sort_type: {}", json::debug_text(sort));
  sort_type_ = sort;
  notify();
}

void ExplorerState::set_filter(const ExplorerFilter& filter) {
  log::trace(kExplorerModule, "ExplorerState::set_filter: enabled={}", filter.enabled);
  filter_ = filter;
  notify();
}

// Holds the tree's read lock to the end, since the work list points into the cached tree.
async::Task<ExplorerSnapshot> ExplorerState::snapshot() const {
  auto tree = co_await tree_->read();
  ExplorerSnapshot snapshot{working_folder_, ExplorerTree{}, filter_, ExplorerScanState::Idle, display_mode_,
                            sort_type_};
  if (*tree) {
    snapshot.tree.root = without_children(**tree);
    // A work list, not recursion: a deep folder tree must not exhaust the stack.
    std::vector<std::pair<const ExplorerItem*, ExplorerItem*>> pending{{&**tree, &*snapshot.tree.root}};
    while (!pending.empty()) {
      auto [cached, copy] = pending.back();
      pending.pop_back();
      copy->is_expanded = !expanded_.empty() && expanded_.contains(cached->path);
      // A collapsed folder keeps `is_dir` but gets no children, so in a snapshot an empty list
      // does not mean an empty folder.
      if (!cached->is_dir || !copy->is_expanded) continue;
      copy->children.reserve(cached->children.size());
      for (const ExplorerItem& child : cached->children) copy->children.push_back(without_children(child));
      // A second loop, run once `copy->children` is complete: the pointers stored here would
      // dangle if the vector still grew and moved its items.
      for (std::size_t i = 0; i < cached->children.size(); ++i) {
        pending.emplace_back(&cached->children[i], &copy->children[i]);
      }
    }
  }
  snapshot.scan_state = *co_await scan_state_->read();
  co_return snapshot;
}

async::Task<bool> ExplorerState::open_working_folder(async::Runtime& runtime, fs::path path) {
  log::debug(kExplorerModule, "ExplorerState::open_working_folder: path={}", json::debug_text(path));
  std::optional<fs::path> real;
  try {
    // Runs on the blocking pool with a copy of the path. No member is touched until the real path
    // is known, so a refused folder leaves the open one as it was.
    auto resolve = [path]() -> std::optional<fs::path> {
      if (!names_folder(path)) return std::nullopt;
      std::error_code error;
      fs::path resolved = fs::canonical(path, error);
      if (error) return std::nullopt;
      return resolved;
    };
    real = co_await runtime.run_blocking(std::move(resolve));
  } catch (const std::exception&) {
    real.reset();
  }
  if (!real) {
    log::warn(kExplorerModule, "ExplorerState::open_working_folder: invalid directory {}", json::debug_text(path));
    co_return false;
  }
  // Has to come before the members change, or the old scan could still write its tree into the
  // newly opened folder.
  co_await stop_scan_task();
  working_folder_ = path;
  working_folder_real_ = std::move(real);
  (co_await tree_->write())->reset();
  expanded_.clear();
  expanded_.insert(path);
  notify();
  co_await begin_reload(runtime);
  co_return true;
}

async::Task<void> ExplorerState::begin_reload(async::Runtime& runtime) {
  if (!working_folder_) {
    log::warn(kExplorerModule, "ExplorerState::begin_reload: no working folder open");
    co_return;
  }
  fs::path root = *working_folder_;
  log::debug(kExplorerModule, "ExplorerState::begin_reload: root={}", json::debug_text(root));
  co_await stop_scan_task();
  *co_await scan_state_->write() = ExplorerScanState::Scanning;
  notify();
  // Created before the spawn, which takes its token, and stored in `scan_task_` only once the
  // handle is set, as `stop_scan_task` uses the handle unchecked.
  auto task = std::make_shared<ScanTask>();
  task->handle.emplace(runtime.spawn(
      scan_working_folder(runtime, std::move(root), tree_, scan_state_, notifier_, walker_, task->stop.get_token())));
  scan_task_ = std::move(task);
}

// Does nothing without a task. The scan state is left as it was, so a caller has to set it:
// `begin_reload` to Scanning, `close_working_folder` to Idle.
async::Task<void> ExplorerState::stop_scan_task() {
  std::shared_ptr<ScanTask> task = std::exchange(scan_task_, nullptr);
  if (!task) co_return;
  log::debug(kExplorerModule, "ExplorerState::stop_scan_task: aborting previous scan task");
  // The stop comes before the abort so that a walk already running on the pool is told to end.
  // After the join the old task can publish nothing more.
  task->stop.request_stop();
  task->handle->abort();
  (void)co_await task->handle->join();
}

async::Task<void> ExplorerState::close_working_folder() {
  log::debug(kExplorerModule, "ExplorerState::close_working_folder");
  // First of all, since a scan still running could fill the tree again after it is cleared.
  co_await stop_scan_task();
  working_folder_.reset();
  working_folder_real_.reset();
  (co_await tree_->write())->reset();
  // A scan cancelled here never reaches its end, so nothing else would say it is over.
  *co_await scan_state_->write() = ExplorerScanState::Idle;
  expanded_.clear();
  notify();
}

// An exception from the pool counts as "not a folder". The answer holds for the moment of the
// check only; the folder can disappear afterwards.
async::Task<bool> check_destination_dir(async::Runtime& runtime, fs::path path) {
  bool is_folder = false;
  try {
    auto probe = [path] { return names_folder(path); };
    is_folder = co_await runtime.run_blocking(std::move(probe));
  } catch (const std::exception&) {
    is_folder = false;
  }
  if (!is_folder) {
    log::warn(kExplorerModule, "ExplorerState: destination {} is not a directory", json::debug_text(path));
  }
  co_return is_folder;
}

}  // namespace tavum::app::state::explorer
