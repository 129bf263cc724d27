// Zeroing a big table (the transposition table) with every search thread at once, each on its own
// slice, between two notices:
//   info string USI_Hash : Start clearing with 4 threads , size =  1024[MB]
//   info string USI_Hash : Finish clearing.
// The threads must be idle; they are idle again when it returns.
//
//   clear_in_parallel(pool, table, bytes);
#pragma once

#include <cstddef>
#include <utility>

#include "misc/output_line.hpp"
#include "thread/thread_pool.hpp"

namespace engine {

// Bytes [first, last) of slice i out of n: size / n bytes each, the last slice also the remainder.
std::pair<size_t, size_t> clear_slice(size_t size, size_t slice_count, size_t i);

// A pool without threads clears on the calling thread, announced as one thread.
void clear_in_parallel(ThreadPool& pool, void* table, size_t size, const LineSink& out = write_line);

}  // namespace engine
