// Keeps the current file on the file it names after the explorer moved, renamed or removed items:
// set to the new path (first in the recent files, which are saved) or cleared when it was removed.
//
//   auto followed = co_await follow_current_file(call, {{"/w/a.kif", "/w/b.kif"}});
//   if (followed.moved) ...   // announce File too
#pragma once

#include <vector>

#include "src/app/commands/explorer/command_support.hpp"
#include "src/app/state/file/follow.hpp"

namespace tavum::app::commands::explorer {

struct FollowedFile {
  bool moved = false;                 // the current file changed
  Outcome<void> saved;                // the save of "recent_files.json", when it changed
};

// Takes the file part's locks itself; the caller holds no part's lock.
async::Task<FollowedFile> follow_current_file(const CallContext& call, std::vector<state::file::PathChange> changes);

}  // namespace tavum::app::commands::explorer
