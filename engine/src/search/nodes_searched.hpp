// The nodes of the current search over every search thread, for the node limit and the reports. Each
// worker counts only its own; the sum reads them without stopping anyone, so it may lag by the nodes
// being counted at that moment.
//
//   if (limits.nodes != 0 && nodes_searched(threads) >= limits.nodes) ...
#pragma once

#include <cstdint>

namespace engine {

class ThreadPool;

uint64_t nodes_searched(const ThreadPool& threads);

}  // namespace engine
