// The children not reaped yet, by process id, so that the application's exit can kill their groups.
// A child leaves the set in the same critical section that reaps it: a process id in the set is
// never one the system could have given to another process.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <set>

namespace tavum::process::internal {

struct LiveChildren {
  std::mutex mutex;
  std::set<pid_t> pids;
};

// Never destroyed, so that children dropped during static destruction still find it.
LiveChildren& live_children();

}  // namespace tavum::process::internal
