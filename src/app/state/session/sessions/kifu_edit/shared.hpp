// What the record-editing session shares with its review task: the workspace and the review state
// behind one lock. Every holder takes the lock for a short synchronous stretch, never across a wait.
#pragma once

#include <optional>
#include <shared_mutex>
#include <utility>

#include "src/app/state/session/types/kifu_edit_review.hpp"
#include "src/app/state/workspace/legal/legal_workspace.hpp"

namespace tavum::app::state::session::sessions::kifu_edit {

struct KifuEditShared {
  explicit KifuEditShared(workspace::LegalWorkspace w) : workspace(std::move(w)) {}

  mutable std::shared_mutex mutex;
  workspace::LegalWorkspace workspace;
  ReviewState review;
  // The registered profile whose engine the running review started; what its progress names.
  std::optional<tavum::shogi::kifu::EngineProfileName> running_profile;
};

}  // namespace tavum::app::state::session::sessions::kifu_edit
