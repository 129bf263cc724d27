// The explorer part of the application state: the working folder (none until the interface asks to
// restore or open one), the cached tree of it and the scan state, each shared with the scan task
// behind a lock of its own, the viewing settings, and the notifier through which background work
// announces changes.
//
//   ExplorerState explorer(std::move(notifier));                   // no working folder
//   ExplorerSnapshot snapshot = co_await explorer.snapshot();      // under the part's read lock
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "src/app/state/explorer/types.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/rw_lock.hpp"
#include "tavum_async/task.hpp"

namespace tavum::app::state::explorer {

struct ExplorerChanged {
  friend bool operator==(ExplorerChanged, ExplorerChanged) = default;
};
using ExplorerNotifier = async::UnboundedSender<ExplorerChanged>;

class ExplorerState {
 public:
  explicit ExplorerState(ExplorerNotifier notifier);

  const std::optional<std::filesystem::path>& working_folder() const { return working_folder_; }
  const ExplorerNotifier& notifier() const { return notifier_; }
  // Shared with the scan task: the cached root, then the scan state (taken in this order).
  const std::shared_ptr<async::RwLock<std::optional<ExplorerItem>>>& tree() const { return tree_; }
  const std::shared_ptr<async::RwLock<ExplorerScanState>>& scan_state() const { return scan_state_; }

  // The tree lock, then the scan-state lock; each item's `is_expanded` from the expanded set.
  async::Task<ExplorerSnapshot> snapshot() const;

 private:
  std::optional<std::filesystem::path> working_folder_;
  std::shared_ptr<async::RwLock<std::optional<ExplorerItem>>> tree_;
  std::shared_ptr<async::RwLock<ExplorerScanState>> scan_state_;
  std::set<std::filesystem::path> expanded_;
  ExplorerFilter filter_;
  ExplorerDisplayMode display_mode_ = ExplorerDisplayMode::All;
  ExplorerSortType sort_type_ = ExplorerSortType::NameAsc;
  ExplorerNotifier notifier_;
};

}  // namespace tavum::app::state::explorer
