#include "src/app/state/explorer/state.hpp"

#include <utility>
#include <vector>

#include "tavum_log/log.hpp"

namespace tavum::app::state::explorer {

ExplorerState::ExplorerState(ExplorerNotifier notifier)
    : tree_(std::make_shared<async::RwLock<std::optional<ExplorerItem>>>(std::nullopt)),
      scan_state_(std::make_shared<async::RwLock<ExplorerScanState>>(ExplorerScanState::Idle)),
      notifier_(std::move(notifier)) {
  log::debug("tavum_lib::app::state::explorer", "ExplorerState::new");
}

async::Task<ExplorerSnapshot> ExplorerState::snapshot() const {
  auto tree = co_await tree_->read();
  auto scan = co_await scan_state_->read();
  ExplorerSnapshot snapshot{working_folder_, ExplorerTree{*tree}, filter_, *scan, display_mode_, sort_type_};
  // A work list, not recursion: a deep folder tree must not exhaust the stack.
  if (snapshot.tree.root) {
    std::vector<ExplorerItem*> pending{&*snapshot.tree.root};
    while (!pending.empty()) {
      ExplorerItem* item = pending.back();
      pending.pop_back();
      item->is_expanded = item->is_dir && expanded_.contains(item->path);
      for (ExplorerItem& child : item->children) pending.push_back(&child);
    }
  }
  co_return snapshot;
}

}  // namespace tavum::app::state::explorer
