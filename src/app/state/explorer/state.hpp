// The explorer part of the application state: the working folder (none until the interface asks to
// restore or open one), the cached tree of it and the scan state, each shared with the scan task
// behind a lock of its own, the expanded folders, the viewing settings, and the notifier through which
// background work announces changes.
//
//   ExplorerState explorer(std::move(notifier));                   // no working folder
//   bool opened = co_await explorer.open_working_folder(runtime, "/home/me/kifu");   // under the write lock
//   ExplorerSnapshot snapshot = co_await explorer.snapshot();      // under the part's read lock
//
// One scan at a time: every start of a scan first stops the previous one, which then publishes
// nothing, so of two reloads in a row only the second writes the tree.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <system_error>
#include <string>
#include <unordered_set>
#include <vector>

#include "src/app/state/explorer/confined_files.hpp"
#include "src/app/state/explorer/types.hpp"
#include "src/util/path_components.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/rw_lock.hpp"
#include "tavum_async/task.hpp"

namespace tavum::async {
class Runtime;
}

namespace tavum::app::state::explorer {

struct ExplorerChanged {
  friend bool operator==(ExplorerChanged, ExplorerChanged) = default;
};
using ExplorerNotifier = async::UnboundedSender<ExplorerChanged>;

// The walk of a folder into its tree; `build_tree` but in tests. Runs on the blocking pool.
using TreeWalker =
    std::function<std::expected<ExplorerItem, std::error_code>(const std::filesystem::path&, std::stop_token)>;

// An item a move took from one path to another.
struct MovedItem {
  std::filesystem::path from;
  std::filesystem::path to;
  friend bool operator==(const MovedItem&, const MovedItem&) = default;
};

using ExpandedPaths = std::unordered_set<std::filesystem::path, util::PathHash, util::SamePath>;

class ExplorerState {
 public:
  explicit ExplorerState(ExplorerNotifier notifier, TreeWalker walker = {});

  const std::optional<std::filesystem::path>& working_folder() const { return working_folder_; }
  // The working folder's real path, taken when it was opened; what file operations stay inside.
  const std::optional<std::filesystem::path>& working_folder_real() const { return working_folder_real_; }
  const ExplorerNotifier& notifier() const { return notifier_; }
  // Shared with the scan task: the cached root, then the scan state (taken in this order).
  const std::shared_ptr<async::RwLock<std::optional<ExplorerItem>>>& tree() const { return tree_; }
  const std::shared_ptr<async::RwLock<ExplorerScanState>>& scan_state() const { return scan_state_; }
  const ExpandedPaths& expanded() const { return expanded_; }
  ExplorerDisplayMode display_mode() const { return display_mode_; }
  ExplorerSortType sort_type() const { return sort_type_; }
  PersistedExplorer persisted() const { return {working_folder_, display_mode_, sort_type_}; }

  // A copy of the working folder; none, with a Warn, when no folder is open.
  std::optional<std::filesystem::path> require_working_folder() const;

  // Each notifies; none rescans, saves or emits.
  void toggle_expand(const std::filesystem::path& path);
  void set_display_mode(ExplorerDisplayMode mode);
  void set_sort_type(ExplorerSortType sort);
  void set_filter(const ExplorerFilter& filter);

  // The tree lock, then the scan-state lock. Only the visible part is copied: a collapsed folder is
  // one item however large its subtree.
  async::Task<ExplorerSnapshot> snapshot() const;

  // Under the part's write lock. False, changing nothing, when `path` is not an existing folder;
  // else it is the working folder with only itself expanded, and a scan runs.
  async::Task<bool> open_working_folder(async::Runtime& runtime, std::filesystem::path path);
  // Stops the running scan and starts a new one; a Warn and nothing else without a working folder.
  async::Task<void> begin_reload(async::Runtime& runtime);
  // Asks the running walk to stop, cancels the scan task and waits for its end.
  async::Task<void> stop_scan_task();
  // Back to no working folder; the viewing settings and the filter stay.
  async::Task<void> close_working_folder();

  // The file operations (state_file_operations.cpp), under the part's write lock. Each path must lie
  // in the working folder as text and be reached from its real path without a link; the working folder
  // itself is never changed. Each starts a rescan once past its checks.
  // Copies of the sources pasted into `dest`; how many were copied.
  async::Task<std::size_t> copy_items(async::Runtime& runtime, std::vector<std::filesystem::path> sources,
                                      std::filesystem::path dest);
  // The item's new path, or none when refused or failed.
  async::Task<std::optional<std::filesystem::path>> rename_item(async::Runtime& runtime, std::filesystem::path path,
                                                                std::string new_name);
  // The paths removed, in their order.
  async::Task<std::vector<std::filesystem::path>> delete_items(async::Runtime& runtime,
                                                               std::vector<std::filesystem::path> paths);
  // The items moved into `dest`, in their order.
  async::Task<std::vector<MovedItem>> move_items(async::Runtime& runtime, std::vector<std::filesystem::path> sources,
                                                 std::filesystem::path dest);
  // One new folder, or one new file holding `bytes`, named `name` in `parent`.
  async::Task<bool> create_folder(async::Runtime& runtime, std::filesystem::path parent, std::string name);
  async::Task<bool> create_file(async::Runtime& runtime, std::filesystem::path parent, std::string name,
                                std::string bytes);
  // The system calls the file operations make; tests inject failures and races here.
  void set_file_calls(std::shared_ptr<FileCalls> calls) { file_calls_ = std::move(calls); }

 private:
  struct ScanTask;

  void notify();
  ConfinedFiles confined_files() const;
  // Whether `path` lies in the working folder (`folder`) and is not the folder itself; a Warn when not.
  bool is_changeable(const std::filesystem::path& path, const std::filesystem::path& folder) const;
  // The destination checks shared by copy and move: inside, an existing folder, reached without a link.
  async::Task<bool> create_item(async::Runtime& runtime, std::filesystem::path parent, std::string name,
                                std::optional<std::string> bytes);
  async::Task<bool> accepts_destination(async::Runtime& runtime, const std::filesystem::path& dest,
                                        const std::filesystem::path& folder);

  std::optional<std::filesystem::path> working_folder_;
  std::optional<std::filesystem::path> working_folder_real_;
  std::shared_ptr<async::RwLock<std::optional<ExplorerItem>>> tree_;
  std::shared_ptr<async::RwLock<ExplorerScanState>> scan_state_;
  ExpandedPaths expanded_;
  ExplorerFilter filter_;
  ExplorerDisplayMode display_mode_ = ExplorerDisplayMode::All;
  ExplorerSortType sort_type_ = ExplorerSortType::NameAsc;
  ExplorerNotifier notifier_;
  TreeWalker walker_;
  std::shared_ptr<FileCalls> file_calls_ = system_file_calls();
  std::shared_ptr<ScanTask> scan_task_;
};

// Whether `path` names an existing folder (through links); a Warn when not. On the blocking pool.
async::Task<bool> check_destination_dir(async::Runtime& runtime, std::filesystem::path path);

}  // namespace tavum::app::state::explorer
